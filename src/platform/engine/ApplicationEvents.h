#pragma once
// What happened to the application (focus, background, a controller pulled out) as messages to the
// components that care: "OnApplicationFocus" with false or true, "OnApplicationPause" with true when
// the application went to the background and false when it came back, "OnControllerLost". The engine
// sends them at the start of the frame that reads them from the input (Input::appEvent).
#include "platform/engine/Engine.h"

namespace cb {

// Returns how many components answered.
int sendApplicationEvent(Engine& engine, AppEvent event);

}  // namespace cb
