#pragma once
// Dresses the prison: when it starts it picks one of the environment variants at random and writes its
// textures and colours into the environment's shared materials. Next and previous only step a stored
// index; the pick never reads it.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace cb {

class EnvirementTextureSelection : public Component {
  public:
    AssetRef<Material> Ground;
    AssetRef<Material> Wall;
    AssetRef<Material> Ceiling;
    AssetRef<Material> Door;
    AssetRef<Material> Neutral;
    AssetRef<Material> Door1;
    AssetRef<Material> Door2;
    AssetRef<Material> Marble;
    // One entry per variant in each list.
    std::vector<AssetRef<Texture>> GroundTexture;
    std::vector<AssetRef<Texture>> GroundNormal;
    std::vector<AssetRef<Texture>> WallTexture;
    std::vector<AssetRef<Texture>> WallNormal;
    std::vector<AssetRef<Texture>> CeilingTexture;
    std::vector<AssetRef<Texture>> CeilingNormal;
    std::vector<AssetRef<Texture>> DoorTexture;
    std::vector<AssetRef<Texture>> DoorNormal;
    std::vector<AssetRef<Texture>> NeutralTexture;
    std::vector<AssetRef<Texture>> MarbleTexture;
    std::vector<Color> GroundColor;
    std::vector<Color> GroundEmissionColor;
    std::vector<Color> WallColor;
    std::vector<Color> WallEmissionColor;
    std::vector<Color> CeilingColor;
    std::vector<Color> CeilingEmissionColor;
    std::vector<Color> DoorColor;
    std::vector<Color> DoorEmissionColor;
    std::vector<Color> NeutralColor;
    std::vector<Color> MarbleColor;

    static void describe(Type<EnvirementTextureSelection>& t);
    void onStart() override;

    void Next();
    void Prev();
    void OnComplete();

  private:
    void dress(int variant);
    // The stored index, checked against the variants.
    std::int32_t stored() const;
};

}  // namespace cb
