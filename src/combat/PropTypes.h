#pragma once

namespace cb {
// Registers the world props: the sliding door, the scenery mover, the wheel, the timed removal and the
// animation buttons.
void registerPropTypes();
}  // namespace cb
