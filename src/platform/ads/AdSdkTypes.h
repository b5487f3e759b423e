#pragma once

namespace cb {
// Registers the ad networks' component types and enumerations, once.
void registerAdSdkTypes();
}  // namespace cb
