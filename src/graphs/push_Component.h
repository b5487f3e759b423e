#pragma once
// Carries a push graph on a character with a character controller: what it runs into that is tagged
// "push" gets shoved.
#include "graphs/GraphWrapper.h"
#include "graphs/push.h"

namespace cb {

class push_Component : public GraphWrapper<push> {};

}  // namespace cb
