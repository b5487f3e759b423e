#pragma once

namespace cb {
// Registers Animator, Animation, WrapMode and the loaders of clips and animator controllers, once.
void registerAnimTypes();
}  // namespace cb
