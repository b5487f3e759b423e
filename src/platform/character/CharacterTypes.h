#pragma once
namespace cb {
// Registers the character pack's components and records, once. The order is the late-frame order:
// motors move before the camera follows them.
void registerCharacterTypes();
}  // namespace cb
