/*
 * Describes the sprite renderer's fields to the type system and, while a renderer is enabled,
 * keeps it in its engine's roster, which holds bare pointers.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/render/Roster.h"

namespace cb {

void SpriteRenderer::describe(Type<SpriteRenderer>& t) {
    t.field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY)
        .field("sortingOrder", &SpriteRenderer::sortingOrder);
}

void SpriteRenderer::onEnable() {
    Roster<SpriteRenderer>::add(this);
}
void SpriteRenderer::onDisable() {
    Roster<SpriteRenderer>::remove(this);
}

}  // namespace cb
