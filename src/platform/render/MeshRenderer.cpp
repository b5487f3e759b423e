/*
 * Lists a renderer's data fields and keeps it in the MeshRenderer roster from onEnable() until
 * onDisable() takes it out.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/Roster.h"

namespace cb {

void MeshRenderer::describe(Type<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh).field("material", &MeshRenderer::material);
}

void MeshRenderer::onEnable() {
    Roster<MeshRenderer>::add(this);
}
void MeshRenderer::onDisable() {
    Roster<MeshRenderer>::remove(this);
}

}  // namespace cb
