#pragma once

namespace cb {
// Registers the options screen and the settings' records.
void registerOptionsTypes();
}  // namespace cb
