#pragma once
// Something the minimap shows: a soldier, an objective. Its marker is a picture in the map's panel at
// the item's place seen from above; HideItem() takes it off the map (a dead soldier), ShowItem() puts
// it back. A disabled item or an inactive object shows nothing either.
#include "platform/engine/Engine.h"
#include "platform/render/Texture.h"

namespace cb {

class MinimapItem : public Component {
  public:
    AssetRef<Sprite> icon;  // unset: a plain square of the colour
    Color color{0.9f, 0.15f, 0.1f, 1};
    float size = 12;  // panel units
    // Far items stay on the rim pointing their way (objectives), instead of leaving the map.
    bool clampToEdge = false;
    bool hidden = false;

    static void describe(Type<MinimapItem>& t);
    void onEnable() override;
    void onDisable() override;
    void HideItem() { hidden = true; }
    void ShowItem() { hidden = false; }
};

}  // namespace cb
