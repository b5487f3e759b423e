#pragma once

namespace cb {
// Registers the node library's components: the graph component base, the runtime master and the
// trigger-event and controller-collision components, once.
void registerVisualScriptTypes();
}  // namespace cb
