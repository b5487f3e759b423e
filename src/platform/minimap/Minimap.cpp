#include "platform/minimap/Minimap.h"

namespace cb {

void Minimap::describe(Type<Minimap>& t) {
    t.field("target", &Minimap::target);
}

void Minimap::onLateFrame() {
    Object* followed = target.get();
    if (!followed) return;
    const Vec3 at = followed->position();
    object().setPosition({at.x, object().position().y, at.z});
}

}  // namespace cb
