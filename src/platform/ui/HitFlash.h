#pragma once
// A flash over the view when the player is hurt. It watches the bars that show the player's health
// (fill images); when one of them goes down, the Image on its own object shows at `strength` of its
// alpha and fades to nothing over `fadeTime` seconds of real time, so it fades while the game stands
// still too. Between hits the image is switched off and costs nothing to draw.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"

namespace cb {

class HitFlash : public Component {
  public:
    std::vector<Ref<Image>> bars;
    float strength = 0.6f;
    float fadeTime = 0.45f;

    static void describe(Type<HitFlash>& t);
    void onEnable() override;
    void onLateFrame() override;

    // 1 just after a hit, down to 0 as the flash fades.
    float level() const { return level_; }

  private:
    Ref<Image> image_;
    float alpha_ = 1;  // the image's own alpha, which `strength` scales
    std::vector<float> last_;
    float level_ = 0;
};

}  // namespace cb
