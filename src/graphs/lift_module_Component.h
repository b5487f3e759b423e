#pragma once
// Carries a lift_module graph: a two-level lift ridden with the primary pointer button.
#include "graphs/GraphWrapper.h"
#include "graphs/lift_module.h"

namespace cb {

class lift_module_Component : public GraphWrapper<lift_module> {};

}  // namespace cb
