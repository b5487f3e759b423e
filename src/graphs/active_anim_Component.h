#pragma once
// Carries an active_anim graph on an object with a trigger volume and a clip animation.
#include "graphs/GraphWrapper.h"
#include "graphs/active_anim.h"

namespace cb {

class active_anim_Component : public GraphWrapper<active_anim> {};

}  // namespace cb
