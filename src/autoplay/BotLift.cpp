/*
 * Rides a lift as a small state machine advanced by one step() a frame. Fetch walks to a call zone
 * until the car is level with the player's feet, Board walks to the car's middle, Press sends the
 * key, and Travel watches the car's height until it rests. A car that rests at the wrong height
 * sends the ride back to Board or Fetch for another press. begin() must come first, and the caller
 * applies the stride that step() fills in.
 */
#include "autoplay/BotLift.h"

#include <cmath>

#include "autoplay/BotCover.h"
#include "autoplay/BotInput.h"
#include "autoplay/BotText.h"
#include "graphs/lift_make_your_lift_Component.h"
#include "graphs/lift_module_Component.h"
#include "platform/physics/Collider.h"

namespace cb {
namespace {

constexpr const char* kCar = "lift_active";
// A car this close in height to the floor the player stands on is at that floor.
constexpr float kSameFloor = 0.5f;
// A car stopped this close in height to where the ride should end has arrived (floors are 3.2 apart).
constexpr float kArrival = 1.2f;
// Steady this long, the car has stopped; unmoved this long after a press, the press was missed.
constexpr double kStill = 0.4;
constexpr double kFetchSeconds = 8;
constexpr double kBoardSeconds = 8;
constexpr int kPressesAllowed = 12;
// The flat distance from the car's middle within which the player counts as standing on it.
constexpr float kOnBoard = 0.35f;

bool isLiftRoot(const Object& o) {
    return o.getComponent<lift_make_your_lift_Component>() || o.getComponent<lift_module_Component>();
}

// Looks among the direct children only; null when none bears the car's name.
Object* carOf(const Object& root) {
    for (Object* c : root.children()) {
        if (c->name() == kCar) return c;
    }
    return nullptr;
}

// The height of the top of the object's first solid collider (its position without one).
float topOf(const Object& o) {
    // For a box centred 0.1 above an object at height 3 with a half height of 0.2, the top is 3.3.
    // The half height is added along the world's up, whatever the object's rotation; other shapes
    // use their radius.
    for (Collider* c : o.getComponents<Collider>()) {
        if (c->trigger()) continue;
        const ColliderShape s = c->shape(o.lossyScale());
        const float half = s.kind == ColliderShape::Kind::Box ? s.halfExtents.y : s.radius;
        return (o.position() + o.rotation() * s.center).y + half;
    }
    return o.position().y;
}

// Where a trigger volume's middle is in the world.
bool triggerCenter(const Object& o, Vec3* at) {
    for (Collider* c : o.getComponents<Collider>()) {
        if (!c->trigger() || !c->isActiveAndEnabled()) continue;
        *at = o.position() + o.rotation() * c->shape(o.lossyScale()).center;
        return true;
    }
    return false;
}

// Walks the whole tree below the object, but an inactive child is skipped together with what hangs
// under it.
void collectCallZones(const Object& o, std::vector<const Object*>* out) {
    for (const Object* c : o.children()) {
        if (!c->activeInHierarchy()) continue;
        const std::string& n = c->name();
        if (n == "detect_floor" || n == "detect_01" || n == "detect_02") out->push_back(c);
        collectCallZones(*c, out);
    }
}

}  // namespace

// Accepts the car itself or something at or below a lift root; the climb through the parents stops
// at the first root, even when that root has no car.
Object* liftCarFor(const Object& object) {
    if (object.name() == kCar && object.parent() && isLiftRoot(*object.parent()))
        return const_cast<Object*>(&object);
    for (const Object* o = &object; o; o = o->parent()) {
        if (isLiftRoot(*o)) return carOf(*o);
    }
    return nullptr;
}

// The car is held through a Ref and looked up again each frame, so step() can tell when it is
// gone.
void BotLift::begin(Object& car, Vec3 to, Key key) {
    car_ = &car;
    to_ = to;
    key_ = key;
    phase_ = Phase::Fetch;
    phaseSince_ = engine_.time().time;
    presses_ = 0;
    problem_.clear();
}

// A key given to begin() overrides the lift's own. For a tower the direction picks between its two
// keys, while a two-level lift uses the same button both ways.
Key BotLift::keyFor(bool up) const {
    if (key_ != Key::None) return key_;
    const Object* car = car_.get();
    const Object* root = car ? car->parent() : nullptr;
    if (!root) return Key::None;
    if (const auto* tower = root->getComponent<lift_make_your_lift_Component>())
        return up ? tower->TOP() : tower->BOTTOM();
    if (root->getComponent<lift_module_Component>()) return Key::Mouse0;
    return Key::None;
}

// Picks the zone with the lowest score. One straight overhead by 3.2 scores 12.8 and loses to one
// on the player's floor 10 away, which scores 10.
Object* BotLift::callZone(const Object& player) const {
    const Object* car = car_.get();
    if (!car || !car->parent()) return nullptr;
    std::vector<const Object*> zones;
    collectCallZones(*car->parent(), &zones);
    const Object* best = nullptr;
    float bestScore = 0;
    const Vec3 at = player.position();
    for (const Object* z : zones) {
        Vec3 c;
        if (!triggerCenter(*z, &c)) continue;
        // The floor the player is on counts far more than how far across the zone lies.
        const float score = std::fabs(c.y - at.y) * 4 + flatDistance(c, at);
        if (!best || score < bestScore) {
            best = z;
            bestScore = score;
        }
    }
    return const_cast<Object*>(best);
}

// Compares heights only, so the flat position of the ride's end does not matter. The tolerance of
// 1.2 is under half the 3.2 between floors, so one height cannot match two floors.
bool BotLift::arrived() const {
    const Object* car = car_.get();
    return car && std::fabs(topOf(*car) - to_.y) <= kArrival;
}

// Dropping the car makes active() false; the reason stays in problem_ until the next begin().
BotLift::State BotLift::fail(std::string why) {
    problem_ = std::move(why);
    car_ = nullptr;
    return State::Failed;
}

BotLift::State BotLift::step(const Object& player, BotInput& hands, Stride* out) {
    *out = {};
    Object* car = car_.get();
    if (!car || !car->activeInHierarchy()) return fail("the lift's car is gone");
    const double now = engine_.time().time;
    const Vec3 at = player.position();
    const Vec3 carAt = car->position();
    const bool carHere = std::fabs(topOf(*car) - feetOf(player)) <= kSameFloor;
    // Changing phase restarts the phase's clock, so the Fetch and Board limits count from the
    // latest entry and not from the start of the ride.
    const auto enter = [&](Phase p) {
        phase_ = p;
        phaseSince_ = now;
    };

    switch (phase_) {
        case Phase::Fetch: {
            if (carHere) {
                enter(Phase::Board);
                break;
            }
            // The limit covers both the walk to the zone and the wait for the car.
            if (now - phaseSince_ > kFetchSeconds)
                return fail("the car of " + car->parent()->path() + " did not come to the floor at " +
                            showPoint(at));
            Object* zone = callZone(player);
            Vec3 c;
            if (!zone || !triggerCenter(*zone, &c)) return fail("no call zone for " + car->parent()->path());
            if (flatDistance(at, c) > 0.3f) {
                out->direction = Vec3{c.x - at.x, 0, c.z - at.z}.normalized();
                // Slows down near the zone: at 0.9 away the push is 0.6, and below 0.45 it stays
                // at 0.3 so the player does not stall short of it.
                out->magnitude = std::clamp(flatDistance(at, c) / 1.5f, 0.3f, 1.0f);
            }
            break;
        }
        case Phase::Board: {
            // The car can leave while the player is still walking to it, so it has to be fetched
            // again.
            if (!carHere) {
                enter(Phase::Fetch);
                break;
            }
            if (now - phaseSince_ > kBoardSeconds)
                return fail("could not step onto the car of " + car->parent()->path() + " from " +
                            showPoint(at));
            const float off = flatDistance(at, carAt);
            if (off > kOnBoard) {
                out->direction = Vec3{carAt.x - at.x, 0, carAt.z - at.z}.normalized();
                // Capped at 0.6, lower than on the way to a call zone, since overshooting here
                // would carry the player past the car's middle.
                out->magnitude = std::clamp(off / 1.5f, 0.3f, 0.6f);
                break;
            }
            // Checked before pressing: a car that already stands where the ride ends needs no key,
            // and a press could send it away again.
            if (arrived()) return State::Arrived;
            enter(Phase::Press);
            [[fallthrough]];
        }
        case Phase::Press: {
            // presses_ counts over the whole ride and is reset by begin() alone, so going round
            // through Board and Fetch cannot go on for ever.
            if (presses_ >= kPressesAllowed)
                return fail("the car of " + car->parent()->path() + " is not where the ride ends after " +
                            std::to_string(presses_) + " presses");
            const Key key = keyFor(to_.y > topOf(*car));
            if (key == Key::None) return fail("no key rides " + car->parent()->path());
            hands.press(key);
            ++presses_;
            botSays(engine_,
                    "presses " + keyName(key) + " on " + car->parent()->path() + " at " + showPoint(at));
            // The height and time at the press are the baseline for Travel; a car that does not
            // move at all is then judged still 0.4 seconds after the press.
            lastCarY_ = carAt.y;
            lastMove_ = now;
            enter(Phase::Travel);
            break;
        }
        case Phase::Travel: {
            // Movement is measured against the last recorded height, so slow steps below 0.01 add
            // up until they count.
            if (std::fabs(carAt.y - lastCarY_) > 0.01f) {
                lastCarY_ = carAt.y;
                lastMove_ = now;
            }
            // Knocked off the car on the way: back on at whatever floor it is.
            if (flatDistance(at, carAt) > 1.2f && carHere) {
                enter(Phase::Board);
                break;
            }
            // Arrival is judged once the car rests; otherwise passing near the right floor on the
            // way would end the ride early.
            if (now - lastMove_ < kStill) break;
            if (arrived()) return State::Arrived;
            // A missed press or a floor short of the end: on board again (it may have drifted) and press.
            enter(carHere ? Phase::Board : Phase::Fetch);
            break;
        }
    }
    return State::Riding;
}

}  // namespace cb
