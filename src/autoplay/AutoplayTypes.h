#pragma once

namespace cb {
// Registers the autoplay bot's data: AutoplayGoal and AutoplayAction, once.
void registerAutoplayTypes();
}  // namespace cb
