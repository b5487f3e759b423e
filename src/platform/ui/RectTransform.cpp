/*
 * Names the rectangle's fields for scene data and offers a shortcut that fills the parent.
 */
#include "platform/ui/RectTransform.h"

namespace cb {

void RectTransform::describe(Type<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

// The pivot stays as it was, so scaling still happens about the same point.
void RectTransform::stretch() {
    anchorMin = {0, 0, 0};
    anchorMax = {1, 1, 0};
    anchoredPosition = {};
    sizeDelta = {};
}

}  // namespace cb
