#pragma once
// The minimap pack's map: it stays over its followed target, at its own height, and draws a top-down
// map of what is around it into a UI panel: north (+Z) up, `range` metres from the middle to the rim,
// an arrow in the middle turned to the target's heading, and a marker for every MinimapItem in play.
// The markers are plain UI images under the panel, so the map needs nothing of the renderer, and a
// headless run places them just the same; each is named after its item's object, the arrow "Heading".
// The panel's size is its sizeDelta (anchor it at a point).
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Texture.h"

namespace cb {

class MinimapItem;
class RectTransform;

class Minimap : public Component {
  public:
    Ref<Object> target;
    Ref<RectTransform> panel;  // unset: nothing is drawn (the markers are still worked out)
    float range = 40;
    // A sheet of square arrow pictures of headingFrameSize pixels, one per heading, read row by row,
    // starting at north and turning clockwise.
    AssetRef<Sprite> heading;
    float headingFrameSize = 32;
    float headingSize = 22;
    Color headingColor = Color::white();

    static void describe(Type<Minimap>& t);
    void onLateFrame() override;
    void onDestroy() override;

    // The point the map is centred on: the target's position, or the map's own without one.
    Vec3 centre() const;
    // The target's heading in degrees, clockwise from north (+Z) seen from above; 0 without a target.
    float headingDegrees() const;
    // Where an item's marker sits, in panel units from the middle (x right, y up); false when it shows
    // nowhere (hidden, disabled, off the map, or the target's own).
    bool markerPosition(const MinimapItem& item, Vec3* at) const;
    // The marker object drawn for an item, once the map has placed it.
    Object* markerOf(const MinimapItem& item) const;
    Object* arrow() const { return arrow_.get(); }
    // Which picture of the strip the arrow shows.
    int headingFrame() const { return frame_; }

  private:
    struct Marker {
        Ref<MinimapItem> item;
        Ref<Object> object;
        bool seen = false;
    };
    float rimRadius(float markerSize) const;
    void placeMarkers();
    void placeArrow();

    std::vector<Marker> markers_;
    Ref<Object> arrow_;
    std::vector<std::shared_ptr<Sprite>> frames_;
    const Sprite* framesOf_ = nullptr;
    int frame_ = 0;
};

}  // namespace cb
