#pragma once
// The last word before the application ends: every component of an active object that has an
// "OnApplicationQuit" operation runs it once, so it can save what must outlive the run.
#include "platform/engine/Engine.h"

namespace cb {

// Returns how many components answered. The run loop calls it once, before the store is saved.
int sendApplicationQuit(Engine& engine);

}  // namespace cb
