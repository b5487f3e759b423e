#pragma once
// Draws a sprite in the world as a flat picture facing -Z, sized by the sprite's pixels per unit,
// tinted and faded by its colour.
#include "platform/engine/Engine.h"
#include "platform/render/Texture.h"

namespace cb {

class SpriteRenderer : public Component {
  public:
    AssetRef<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false, flipY = false;
    int sortingOrder = 0;  // among sprites at the same distance, higher draws later

    static void describe(Type<SpriteRenderer>& t);
    void onEnable() override;
    void onDisable() override;
};

}  // namespace cb
