/*
 * Gathers the foes fighting the player, tests by raycast which of them have a line to its eyes,
 * and searches rings of navigation mesh spots for one hidden from them all. The list from
 * fighting() is what seenBy() and find() take. Both rest on sees(), which find() gives the eye
 * position the player would have at each candidate spot. Nothing is kept between calls, so an
 * answer holds only for the moment it was asked.
 */
#include "autoplay/BotCover.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "autoplay/BotGunner.h"
#include "autoplay/BotWalker.h"
#include "combat/Turret.h"
#include "platform/character/AIController.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"

namespace cb {
namespace {

// Rings of spots around the player, nearest first, and how many spots on each.
constexpr float kRings[] = {3, 5, 8, 11, 14};
constexpr int kSpotsPerRing = 16;
// A spot is taken only when the way there is not much longer than the ring's radius.
constexpr float kDetour = 2.0f;

bool partOf(const Object* o, const Object& whole) {
    return o && (o == &whole || o->isChildOf(&whole));
}

}  // namespace

float feetOf(const Object& c) {
    if (const auto* cc = c.getComponent<CharacterController>()) {
        // The capsule is in local units, so the scale applies; its absolute value keeps the foot
        // below the middle on a mirrored object. With centre 0, height 2 and scale 1.5 the feet
        // are 1.5 under the position.
        const float sy = std::fabs(c.lossyScale().y);
        return c.position().y + (cc->center.y - cc->height / 2) * sy;
    }
    return c.position().y;
}

Vec3 eyesOf(const Object& c) {
    if (const auto* cc = c.getComponent<CharacterController>()) {
        const float sy = std::fabs(c.lossyScale().y);
        return {c.position().x, feetOf(c) + 0.8f * cc->height * sy, c.position().z};
    }
    return c.position() + Vec3{0, 1, 0};
}

std::vector<Object*> BotCover::fighting(const Object& player, float range) const {
    std::vector<Object*> out;
    for (AIController* ai : engine_.findObjectsOfType<AIController>()) {
        Object& s = ai->object();
        if (!ai->isAware() || !BotGunner::fighting(s)) continue;
        if (distance(s.position(), player.position()) <= range) out.push_back(&s);
    }
    for (Turret* t : engine_.findObjectsOfType<Turret>()) {
        // A turret with a body stands in the list as that body, so the sight test counts
        // everything under it as the foe's own parts.
        Object& s = t->body.get() ? *t->body.get() : t->object();
        if (!t->engaged() || !BotGunner::fighting(s)) continue;
        if (distance(s.position(), player.position()) <= range) out.push_back(&s);
    }
    std::stable_sort(out.begin(), out.end(), [&](const Object* a, const Object* b) {
        return distance(a->position(), player.position()) < distance(b->position(), player.position());
    });
    return out;
}

bool BotCover::sees(const Object& soldier, Vec3 eyes, const Object& player) const {
    auto* world = engine_.subsystem<PhysicsWorld>();
    // Without physics every spot counts as seen, so find() offers no cover from a non-empty list.
    if (!world) return true;
    // A gun looks from its head; a soldier from his eyes.
    Vec3 from = eyesOf(soldier);
    if (const Turret* gun = BotGunner::gunOf(soldier)) {
        const Object* head = gun->head.get() ? gun->head.get() : &gun->object();
        from = head->position();
    }
    const Vec3 d = eyes - from;
    const float length = d.length();
    if (length < 1e-3f) return true;
    std::array<RaycastHit, 16> hits;
    // The player's own colliders are passed by because find() tests spots while it still stands
    // elsewhere; living foes are passed by too, as they may move away.
    auto passedBy = [&](const Object* o) {
        return partOf(o, soldier) || partOf(o, player) || BotGunner::fighting(*o);
    };
    // The first hit the line does not pass by decides; the ray looks no farther.
    auto blocks = [&](const RaycastHit& h) { return !passedBy(h.object.get()); };
    const int n = world->raycastUntil(from, d / length, hits.data(), static_cast<int>(hits.size()), blocks,
                                      length, PhysicsWorld::defaultRaycastLayers, QueryTriggers::Ignore);
    for (int i = 0; i < n; ++i) {
        if (passedBy(hits[static_cast<std::size_t>(i)].object.get())) continue;
        return false;
    }
    return true;
}

int BotCover::seenBy(const Object& player, const std::vector<Object*>& soldiers) const {
    const Vec3 eyes = eyesOf(player);
    int n = 0;
    for (const Object* s : soldiers) n += sees(*s, eyes, player) ? 1 : 0;
    return n;
}

std::optional<Vec3> BotCover::find(const Object& player, const std::vector<Object*>& soldiers,
                                   float range) const {
    NavWorld& nav = NavWorld::of(engine_);
    if (!nav.ready()) return std::nullopt;
    const Vec3 at = player.position();
    const float feet = feetOf(player);
    const float eyesUp = eyesOf(player).y - feet;
    // The first ring with a usable spot ends the search, even if a wider ring had a shorter way. A
    // range of 10 tries the radii 3, 5 and 8.
    for (const float r : kRings) {
        if (r > range) break;
        std::optional<Vec3> best;
        float bestLength = 0;
        for (int k = 0; k < kSpotsPerRing; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / kSpotsPerRing;
            const Vec3 want = at + Vec3{std::cos(a) * r, 0, std::sin(a) * r};
            Vec3 spot;
            // A point snapped too far sideways no longer belongs to this ring, and one too far up
            // or down may be on another floor.
            if (!nav.nearest(want, &spot) || flatDistance(spot, want) > 1.5f ||
                std::fabs(spot.y - feet) > 1.5f)
                continue;
            // With no soldiers this stays true, and the nearest spot by path is taken.
            bool hidden = true;
            for (const Object* s : soldiers) {
                if (sees(*s, spot + Vec3{0, eyesUp, 0}, player)) {
                    hidden = false;
                    break;
                }
            }
            if (!hidden) continue;
            const NavPath way = nav.path(at, spot);
            if (!way.complete()) continue;
            const float length = way.length();
            // The ring of 3 allows a way of 8, the ring of 14 one of 30; the added 2 matters most
            // on the small rings.
            if (length > r * kDetour + 2) continue;
            if (!best || length < bestLength) {
                best = spot;
                bestLength = length;
            }
        }
        if (best) return best;
    }
    return std::nullopt;
}

}  // namespace cb
