#pragma once
// The character-appearance screen: nine looks over four character models, browsed with next and
// previous. The look is saved under "SelectedTexture"; the gameplay scene picks the model from it.
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/engine/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace cb {

class TextureSelection : public Component {
  public:
    bool UseAnimator = false;
    AssetRef<AnimatorController> AnimC;
    std::string TriggerOnChange;
    // The character models; one is shown at a time.
    std::vector<Ref<Object>> Players;
    // Body and head of model 1, and the single materials of models 2 to 4.
    AssetRef<Material> Player1Skin;
    AssetRef<Material> Player1Head;
    AssetRef<Material> Player2;
    AssetRef<Material> Player3;
    AssetRef<Material> Player4;
    // Looks 0-3 (body and head), 4-6, 7 and 8.
    std::vector<AssetRef<Texture>> Player1SkinTex;
    std::vector<AssetRef<Texture>> Player1HeadTex;
    std::vector<AssetRef<Texture>> Player2Tex;
    std::vector<AssetRef<Texture>> Player3Tex;
    std::vector<AssetRef<Texture>> Player4Tex;

    static void describe(Type<TextureSelection>& t);
    void onCreate() override;

    void Next();
    void Prev();
    void OnComplete();

  private:
    void apply(int look);
    void show(std::size_t model);
};

}  // namespace cb
