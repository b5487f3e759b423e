#pragma once

namespace cb {
// Registers AudioSource, AudioListener and the sound clip loader, once.
void registerAudioTypes();
}  // namespace cb
