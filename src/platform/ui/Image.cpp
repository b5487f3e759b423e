/*
 * Lists the fields of an image under the names that scene data uses, among them the colour and tap
 * flag it inherits from Graphic.
 */
#include "platform/ui/Image.h"

namespace cb {

void Image::describe(Type<Image>& t) {
    t.field("color", &Image::color)
        .field("raycastTarget", &Image::raycastTarget)
        .field("sprite", &Image::sprite)
        .field("imageType", &Image::imageType)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillAmount", &Image::fillAmount)
        .field("fillClockwise", &Image::fillClockwise);
}

}  // namespace cb
