#pragma once
// A UI picture: a sprite (or plain colour) filling its rectangle, optionally only partly: filled
// horizontally (origin 0 left, 1 right), vertically (0 bottom, 1 top) or radially over 360 degrees
// (origin 0 bottom, 1 right, 2 top, 3 left; clockwise or not), by fillAmount 0..1.
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace cb {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
  public:
    AssetRef<Sprite> sprite;
    ImageType imageType = ImageType::Simple;  // "type" names the component in scene files
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;

    static void describe(Type<Image>& t);
};

}  // namespace cb
