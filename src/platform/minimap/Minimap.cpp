/*
 * Draws a round map on a UI panel: a marker for each listed item in range and an arrow for the
 * followed object's heading. Late in the frame the map's own object moves over the target, then
 * markers are matched to the items in the roster and placed, and last the arrow is turned by
 * picking a frame from a strip of images. The markers and the arrow are children of the panel's
 * object, kept from frame to frame and switched on or off as needed.
 */
#include "platform/minimap/Minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/minimap/MinimapItem.h"
#include "platform/render/Roster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace cb {

void Minimap::describe(Type<Minimap>& t) {
    t.field("target", &Minimap::target)
        .field("panel", &Minimap::panel)
        .field("range", &Minimap::range)
        .field("heading", &Minimap::heading)
        .field("headingFrameSize", &Minimap::headingFrameSize)
        .field("headingSize", &Minimap::headingSize)
        .field("headingColor", &Minimap::headingColor);
}

Vec3 Minimap::centre() const {
    const Object* followed = target.get();
    return followed ? followed->position() : object().position();
}

// Degrees from +z towards +x, brought up from atan2's signed result: facing +x gives 90, and
// facing -x gives -90, which becomes 270.
float Minimap::headingDegrees() const {
    const Object* followed = target.get();
    if (!followed) return 0;
    const Vec3 f = followed->forward();
    // Looking straight up or down leaves no direction on the ground, so the heading reads 0.
    if (f.x * f.x + f.z * f.z < 1e-10f) return 0;
    const float deg = std::atan2(f.x, f.z) * kRad2Deg;
    return deg < 0 ? deg + 360 : deg;
}

// How far a marker's centre may lie from the panel's centre with the whole marker inside and 2
// units to spare. A 200 by 160 panel and a marker of 16 give 80 - 8 - 2 = 70.
float Minimap::rimRadius(float markerSize) const {
    const RectTransform* p = panel.get();
    const float half = p ? std::min(p->sizeDelta.x, p->sizeDelta.y) * 0.5f : 100.0f;
    return std::max(0.0f, half - markerSize * 0.5f - 2);
}

// World x and z become panel x and y, scaled so that an item at distance range lands on the rim;
// height is ignored. With a rim of 70 and a range of 50, an item 25 away sits 35 from the centre.
// On false, *at is left untouched.
bool Minimap::markerPosition(const MinimapItem& item, Vec3* at) const {
    // Written as !(range > 0) so that NaN is refused along with zero, before the division below.
    if (item.hidden || !item.isActiveAndEnabled() || !(range > 0)) return false;
    if (&item.object() == target.get()) return false;
    const Vec3 c = centre(), p = item.object().position();
    const float rim = rimRadius(item.size);
    Vec3 spot{(p.x - c.x) * rim / range, (p.z - c.z) * rim / range, 0};
    const float d = spot.length();
    if (d > rim) {
        if (!item.clampToEdge) return false;
        // Pulls the marker back to the rim in the same direction: at 140 with a rim of 70 it is
        // halved.
        spot = spot * (rim / d);
    }
    if (at) *at = spot;
    return true;
}

Object* Minimap::markerOf(const MinimapItem& item) const {
    for (const Marker& m : markers_) {
        if (m.item.get() == &item) return m.object.get();
    }
    return nullptr;
}

void Minimap::onLateFrame() {
    if (Object* followed = target.get()) {
        const Vec3 at = followed->position();
        // Keeps the map object's own height and follows only across the ground.
        object().setPosition({at.x, object().position().y, at.z});
    }
    if (!panel) return;
    placeMarkers();
    placeArrow();
}

namespace {
Object* makeMarker(Object& parent, const std::string& name, float size) {
    Object* o = parent.engine().createObject(name, &parent);
    auto* rt = o->addComponent<RectTransform>();
    // Anchors and pivot at the centre make anchoredPosition an offset from the panel's centre,
    // which is what markerPosition returns.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f, 0};
    rt->sizeDelta = {size, size, 0};
    o->addComponent<Image>()->raycastTarget = false;
    return o;
}
}  // namespace

void Minimap::placeMarkers() {
    Object& host = panel->object();
    // Drops entries that lost their item or their object, so the passes below can use m.object
    // without a check.
    std::erase_if(markers_, [&](Marker& m) {
        if (m.item && m.object) return false;
        if (Object* o = m.object.get()) engine().destroy(o);
        return true;
    });
    for (Marker& m : markers_) m.seen = false;
    for (MinimapItem* item : Roster<MinimapItem>::of(engine())) {
        auto it = std::find_if(markers_.begin(), markers_.end(),
                               [&](const Marker& m) { return m.item.get() == item; });
        if (it == markers_.end()) {
            // Named after its item, so a scenario can find it: /UICanvas/MapPanel/Soldier.
            markers_.push_back({item, makeMarker(host, item->object().name(), item->size), false});
            // Taken afresh, since push_back may have moved the vector's storage.
            it = markers_.end() - 1;
            // The arrow stays on top of the markers.
            if (Object* a = arrow_.get()) a->setAsLastSibling();
        }
        it->seen = true;
        Object* o = it->object.get();
        Vec3 at;
        const bool shown = markerPosition(*item, &at);
        if (shown) {
            auto* rt = o->getComponent<RectTransform>();
            rt->anchoredPosition = at;
            rt->sizeDelta = {item->size, item->size, 0};
            auto* img = o->getComponent<Image>();
            img->sprite = item->icon;
            img->color = item->color;
        }
        if (o->activeSelf() != shown) o->setActive(shown);
    }
    for (Marker& m : markers_) {
        // An item that has left the roster keeps its marker, hidden, and gets it back if it is
        // listed again.
        if (!m.seen && m.object->activeSelf()) m.object->setActive(false);
    }
}

void Minimap::placeArrow() {
    if (!arrow_) {
        arrow_ = makeMarker(panel->object(), "Heading", headingSize);
    }
    Object* a = arrow_.get();
    const Sprite* strip = heading.get();
    // Frames are cut once and kept until heading points to a different sprite.
    if (strip != framesOf_) {
        framesOf_ = strip;
        frames_.clear();
        const float size = headingFrameSize;
        // Only whole frames count: a strip 100 wide with frames of 32 gives 3 across. Frames are
        // numbered row by row.
        const int across = strip && size > 0 ? static_cast<int>(strip->width / size) : 0;
        const int down = strip && size > 0 ? static_cast<int>(strip->height / size) : 0;
        for (int row = 0; row < down; ++row) {
            for (int col = 0; col < across; ++col) {
                auto f = std::make_shared<Sprite>(*strip);
                f->x = strip->x + size * static_cast<float>(col);
                f->y = strip->y + size * static_cast<float>(row);
                f->width = f->height = size;
                frames_.push_back(std::move(f));
            }
        }
    }
    auto* img = a->getComponent<Image>();
    img->color = headingColor;
    a->getComponent<RectTransform>()->sizeDelta = {headingSize, headingSize, 0};
    const int n = static_cast<int>(frames_.size());
    // Rounds to the nearest frame and wraps: with 8 frames of 45 degrees, 350 rounds to 8, which
    // becomes frame 0.
    frame_ =
        n > 0 ? static_cast<int>(std::lround(headingDegrees() / (360.0f / static_cast<float>(n)))) % n : 0;
    img->sprite.ptr = n > 0 ? frames_[static_cast<std::size_t>(frame_)] : nullptr;
    if (a->activeSelf() != static_cast<bool>(target)) a->setActive(static_cast<bool>(target));
}

// Markers and arrow hang under the panel, not under this object, so they are destroyed here by
// hand.
void Minimap::onDestroy() {
    for (Marker& m : markers_) {
        if (Object* o = m.object.get()) engine().destroy(o);
    }
    markers_.clear();
    if (Object* a = arrow_.get()) engine().destroy(a);
}

}  // namespace cb
