#pragma once
// A camera stop of a mission intro: the node the intro camera follows, and how long it stays there.
#include "platform/engine/Registry.h"

namespace cb {

struct CamDummyDelay {
    Ref<Object> CamDummy;
    float delay = 0;

    static void describe(Type<CamDummyDelay>& t);
};

// The same stop for the intros that leave the camera's motion to the scene.
struct CamDummyDelay1 {
    Ref<Object> CamDummy;
    float delay = 0;

    static void describe(Type<CamDummyDelay1>& t);
};

}  // namespace cb
