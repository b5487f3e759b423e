/*
 * Plays a mission's objectives by working through the scene's AutoplayGoal objects. Each frame
 * step() calls play(), which reloads the goals when the handler's mission or progress changes,
 * checks the time limit, lets the fight take cover first, and then has run() carry out the current
 * goal. Walking goes through goTo(), which hands over to the lift while riding_ is set, and move()
 * turns the resulting stride into stick input. A goal that is done advances goal_ and clears the
 * per-goal state; a false result leaves the reason in problem_.
 */
#include "autoplay/BotPlay.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "autoplay/BotInput.h"
#include "autoplay/BotText.h"
#include "missions/ObjectiveHandler.h"
#include "platform/character/AIController.h"
#include "platform/character/CharacterHealth.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/PlayerController.h"
#include "platform/character/ThirdPersonCamera.h"
#include "platform/character/TouchLookPad.h"
#include "platform/nav/NavMeshLink.h"
#include "platform/physics/Collider.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiLayout.h"

namespace cb {
namespace {

// Soldiers and targets in sight this near are shot at from where the player stands; a KillAll goal hunts
// the farther ones down.
constexpr float kShootRange = 45;
// Every goal done and the objective still in force: it is given this long to end by itself.
constexpr double kAfterLastGoal = 20;
// No soldier left to fight and the Kill objective still wanting kills: this long, then give up.
constexpr double kNobodyLeft = 10;

const char* objectiveName(ObjectiveTypes t) {
    switch (t) {
        case ObjectiveTypes::Secure:
            return "Secure";
        case ObjectiveTypes::Kill:
            return "Kill";
        case ObjectiveTypes::Rescue:
            return "Rescue";
    }
    return "?";
}

// Both indices come from the handler and can lie outside the lists, for example once Progress has
// passed the last objective; null then means that none is in force.
const Objective* inForce(const ObjectiveHandler& h) {
    if (h.currentLevel < 0 || h.currentLevel >= static_cast<std::int32_t>(h.AllObjectives.size()))
        return nullptr;
    const std::vector<Objective>& all = h.AllObjectives[static_cast<std::size_t>(h.currentLevel)].All;
    if (h.Progress < 0 || h.Progress >= static_cast<std::int32_t>(all.size())) return nullptr;
    return &all[static_cast<std::size_t>(h.Progress)];
}

std::size_t objectiveCount(const ObjectiveHandler& h) {
    if (h.currentLevel < 0 || h.currentLevel >= static_cast<std::int32_t>(h.AllObjectives.size())) return 0;
    return h.AllObjectives[static_cast<std::size_t>(h.currentLevel)].All.size();
}

// How close the player must come to touch the object when it is solid (a marker that reacts to being
// run into); `radius` when it is not.
float reachOf(const Object* target, float radius) {
    if (!target) return radius;
    for (Collider* c : target->getComponents<Collider>()) {
        if (c->trigger() || !c->isActiveAndEnabled()) continue;
        const ColliderShape s = c->shape(target->lossyScale());
        // A box uses its narrower side, so the reach is short enough whichever side the player
        // comes from.
        const float half =
            s.kind == ColliderShape::Kind::Box ? std::min(s.halfExtents.x, s.halfExtents.z) : s.radius;
        // A solid box with half sides of 0.5 and 0.8 and a goal radius of 2 gives 0.95: close
        // enough to run into it. The goal's radius stays the upper bound, and the first solid,
        // enabled collider decides.
        return std::min(radius, half + 0.45f);
    }
    return radius;
}

}  // namespace

const char* actionName(AutoplayAction action) {
    switch (action) {
        case AutoplayAction::GoTo:
            return "GoTo";
        case AutoplayAction::Shoot:
            return "Shoot";
        case AutoplayAction::KillAll:
            return "KillAll";
        case AutoplayAction::Carry:
            return "Carry";
        case AutoplayAction::Ride:
            return "Ride";
        case AutoplayAction::Press:
            return "Press";
        case AutoplayAction::Wait:
            return "Wait";
    }
    return "?";
}

BotPlay::BotPlay(Engine& engine, BotInput& hands)
    : engine_(engine), hands_(hands), walker_(engine), lift_(engine), fight_(engine, hands) {}

// With mission_ and objective_ at -1 the next play() sees a mismatch with the handler's indices
// and loads the goals afresh. The player, the camera and the learned keys are kept.
void BotPlay::restart() {
    mission_ = objective_ = -1;
    fight_.reset();
    goals_.clear();
    goal_ = 0;
    walker_.reset();
    lift_.end();
    riding_ = approached_ = false;
    waitUntil_ = -1;
}

// Unlike restart(), this keeps the goals and the place among them. The current goal starts over
// with a new time limit, its approach and any lift ride forgotten.
void BotPlay::resume() {
    fight_.reset();
    walker_.reset();
    lift_.end();
    riding_ = approached_ = false;
    waitUntil_ = -1;
    goalSince_ = engine_.time().time;
}

void BotPlay::idle() {
    hands_.letGo();
}

// The found camera is kept while it stays active; otherwise the scene is searched again for one
// that follows this player. The result can be null, which callers have to check before aiming.
Object* BotPlay::camera(const Object& player) {
    if (Object* c = camera_.get(); c && c->activeInHierarchy()) return c;
    camera_ = nullptr;
    for (ThirdPersonCamera* cam : engine_.findObjectsOfType<ThirdPersonCamera>()) {
        if (cam->target.get() == &player) {
            camera_ = &cam->object();
            break;
        }
    }
    return camera_.get();
}

// Records which objective the goals belong to even when none are found, so play() can report the
// empty list instead of searching again each frame.
void BotPlay::loadGoals(ObjectiveHandler& handler) {
    mission_ = handler.currentLevel;
    objective_ = handler.Progress;
    goals_.clear();
    std::vector<AutoplayGoal*> found;
    for (AutoplayGoal* g : engine_.findObjectsOfType<AutoplayGoal>(true)) {
        if (g->mission == mission_ && g->objective == objective_) found.push_back(g);
    }
    // A stable sort keeps goals of equal order in the sequence in which the engine listed them.
    std::stable_sort(found.begin(), found.end(),
                     [](const AutoplayGoal* a, const AutoplayGoal* b) { return a->order < b->order; });
    for (AutoplayGoal* g : found) goals_.emplace_back(g);
    botSays(engine_, "mission " + std::to_string(mission_) + ", objective " + std::to_string(objective_) +
                         " in force, " + std::to_string(goals_.size()) + " goals");
    goal_ = 0;
    goalSince_ = objectiveSince_ = engine_.time().time;
    walker_.reset();
    lift_.end();
    riding_ = approached_ = false;
    waitUntil_ = -1;
}

// Limits in seconds, counted from goalSince_. Time spent fighting, in cover or on a lift on the
// way counts as well. A Wait gets ten seconds beyond its own length, so a wait of 30 fails only
// after 40.
double BotPlay::limitOf(const AutoplayGoal& goal) const {
    switch (goal.action) {
        case AutoplayAction::GoTo:
        case AutoplayAction::Carry:
            return 120;
        case AutoplayAction::Shoot:
            return 90;
        case AutoplayAction::KillAll:
            return 240;
        case AutoplayAction::Ride:
            return 60;
        case AutoplayAction::Press:
            return 5;
        case AutoplayAction::Wait:
            return goal.seconds + 10;
    }
    return 60;
}

// Stores the reason and returns Failed in one go, so a caller can write it as its return
// statement.
BotPlay::Result BotPlay::failed(std::string why) {
    problem_ = std::move(why);
    return Result::Failed;
}

// endFrame() runs after whatever play() did, its early returns included, and is told whether the
// bot goes on. Leaving play() for good therefore needs no extra call there.
bool BotPlay::step(ObjectiveHandler& handler, Object& player) {
    const bool going = play(handler, player);
    fight_.endFrame(player, going);
    return going;
}

// Returns false when the bot gives up, with the reason in problem_. The order matters: player and
// keys are settled first, then the goals are matched to the objective, and only then is a goal
// looked up by goal_.
bool BotPlay::play(ObjectiveHandler& handler, Object& player) {
    // A different player object, such as one from a newly loaded scene, invalidates the camera,
    // the bindings and the progress through the goals.
    if (&player != player_.get()) {
        player_ = &player;
        camera_ = nullptr;
        learned_ = false;
        restart();
    }
    if (!learned_) {
        learned_ = true;
        const auto* pc = player.getComponent<PlayerController>();
        // Without a PlayerController the keys stay at None and the mouse factors at 0, which leads
        // to the warning below.
        keys_ = pc ? BotKeys::of(*pc) : BotKeys{};
        fight_.learn(keys_);
        if (!keys_.mouseLooks())
            Log::warning("autoplay: the mouse does not turn the view; the bot cannot aim");
        parkPointer();
    }
    const auto* motor = player.getComponent<CharacterMotor>();
    if (motor && !motor->isAlive) {
        // Down: the failure dialog is on its way.
        idle();
        // True, because a dead player is not a failure of the current goal; returning here also
        // keeps the time limit from being checked.
        return true;
    }
    // This is also how a finished objective moves the bot on: the handler's Progress changes, and
    // the old goals are replaced whether or not they were all done.
    if (handler.currentLevel != mission_ || handler.Progress != objective_) loadGoals(handler);
    const double now = engine_.time().time;

    if (goals_.empty()) {
        const Objective* o = inForce(handler);
        problem_ = "the scene gives no AutoplayGoal for mission " + std::to_string(mission_) +
                   ", objective " + std::to_string(objective_) +
                   (o ? std::string(" (") + objectiveName(o->type) + ")" : "");
        return false;
    }
    if (goal_ >= goals_.size()) {
        // Every goal done: the objective should end any moment (a fade, a timed advance).
        fight_.onTheWay(player, camera(player));
        move({});
        // goalSince_ was set when the last goal finished, so this is the time the objective has
        // stayed in force since then.
        if (now - goalSince_ > kAfterLastGoal) {
            problem_ = "every goal of the objective is done, and it is still in force after " +
                       showSeconds(kAfterLastGoal);
            return false;
        }
        return true;
    }
    // Goals are held as references into the scene, so one can vanish after it was loaded.
    const AutoplayGoal* goal = goals_[goal_].get();
    if (!goal) {
        problem_ = "goal " + std::to_string(goal_) + " of the objective is gone from the scene";
        return false;
    }
    // Checked before cover and before the goal's own work, so a long fight cannot hold the bot on
    // one goal without end.
    if (now - goalSince_ > limitOf(*goal)) {
        problem_ =
            std::string(actionName(goal->action)) + " not done within its " + showSeconds(limitOf(*goal));
        if (!walker_.problem().empty()) problem_ += "; the walk: " + walker_.problem();
        return false;
    }
    // Cover takes the whole frame and the goal waits. It is skipped on a lift, where walking off
    // would break the ride: riding_ marks a lift met on the way, lift_.active() also covers a Ride
    // goal.
    if (!riding_ && !lift_.active() && fight_.takeCover(player, camera(player))) return true;
    switch (run(*goal, handler, player)) {
        case Result::Going:
            return true;
        case Result::Failed:
            idle();
            return false;
        case Result::Done:
            break;
    }
    botSays(engine_, std::string(actionName(goal->action)) + " done (" + goal->object().path() + ") in " +
                         showSeconds(now - goalSince_));
    // The walk, the ride and the flags belong to one goal. Left as they were, a set approached_
    // would make the next KillAll or Ride skip its way there.
    ++goal_;
    goalSince_ = now;
    walker_.reset();
    lift_.end();
    riding_ = approached_ = false;
    waitUntil_ = -1;
    return true;
}

// Does one frame of the goal. Going keeps it for the next frame, Done moves play() on to the next
// goal, and Failed ends the run with the reason set by failed().
BotPlay::Result BotPlay::run(const AutoplayGoal& goal, ObjectiveHandler& handler, Object& player) {
    const double now = engine_.time().time;
    switch (goal.action) {
        case AutoplayAction::GoTo:
        case AutoplayAction::Carry: {
            const Object* target = goal.target.get();
            // A marker that went away when touched (a checkpoint) has been reached.
            if (goal.target.index != 0 && (!target || !target->activeInHierarchy())) {
                move({});
                return Result::Done;
            }
            fight_.onTheWay(player, camera(player));
            return goTo(goal.destination(), reachOf(target, goal.radius), player);
        }
        case AutoplayAction::Shoot:
            return shoot(goal, player);
        case AutoplayAction::KillAll:
            return killAll(goal, handler, player);
        case AutoplayAction::Ride:
            return ride(goal, player);
        case AutoplayAction::Press:
            // Press finishes in the frame it starts: the key is handed to the input and nothing
            // checks what it brought about.
            if (goal.key == Key::None) return failed("Press has no key");
            move({});
            hands_.press(goal.key);
            return Result::Done;
        case AutoplayAction::Wait:
            // A negative waitUntil_ means that the wait has not begun; the first frame fixes its
            // end, and later frames leave it alone.
            if (waitUntil_ < 0) waitUntil_ = now + goal.seconds;
            fight_.onTheWay(player, camera(player));
            move({});
            return now >= waitUntil_ ? Result::Done : Result::Going;
    }
    return failed("an action the bot does not know");
}

// Walks one frame toward the destination, or rides one frame when the walk has met a lift. The
// walker reports AtLift, the ride starts and sets riding_, and the following frames go to
// lift_.step() until the car arrives.
BotPlay::Result BotPlay::goTo(Vec3 destination, float radius, Object& player) {
    Stride stride;
    if (riding_) {
        switch (lift_.step(player, hands_, &stride)) {
            case BotLift::State::Riding:
                move(stride);
                return Result::Going;
            case BotLift::State::Arrived:
                riding_ = false;
                // The path was planned from the floor the ride began on, so the walk starts anew
                // from here. The result is Going, since the lift's landing is not yet the
                // destination.
                walker_.reset();
                move({});
                return Result::Going;
            case BotLift::State::Failed:
                return failed(lift_.problem());
        }
    }
    switch (walker_.walk(player, destination, radius, &stride)) {
        case BotWalker::State::Arrived:
            move({});
            return Result::Done;
        case BotWalker::State::Stuck:
            return failed(walker_.problem());
        case BotWalker::State::AtLift: {
            NavMeshLink* link = walker_.link();
            Object* car = link ? liftCarFor(link->object()) : nullptr;
            if (!car) return failed("the way takes a lift that has no car");
            const Vec3 a = link->worldStart(), b = link->worldEnd();
            // The link's farther end is the one to ride to: with the player 1 from the start and 4
            // from the end, it is the end. A lift can thus be taken in either direction.
            const Vec3 far = distance(player.position(), a) > distance(player.position(), b) ? a : b;
            // No key is given, so the lift's own is used.
            lift_.begin(*car, far, Key::None);
            riding_ = true;
            botSays(engine_, "the way takes the lift " + car->parent()->path());
            move({});
            return Result::Going;
        }
        case BotWalker::State::Walking:
            move(stride);
            return Result::Going;
    }
    return Result::Going;
}

// Done once the target is gone, inactive or dead. Until then the bot shoots when it has the target
// or a foe in sight, and otherwise walks closer.
BotPlay::Result BotPlay::shoot(const AutoplayGoal& goal, Object& player) {
    const Object* target = goal.target.get();
    if (goal.target.index == 0) return failed("Shoot has no target");
    if (!target || !target->activeInHierarchy() || target->destroying()) {
        fight_.holdFire();
        return Result::Done;
    }
    // A dead soldier's object can still be active, so its motor is asked as well.
    if (const auto* m = target->getComponent<CharacterMotor>(); m && !m->isAlive) {
        fight_.holdFire();
        return Result::Done;
    }
    Object* cam = camera(player);
    if (!cam) return failed("no camera follows the player: nothing to aim with");
    const Vec3 aim = BotGunner::aimPointOf(*target);
    const float away = distance(player.position(), aim);
    // The target itself comes first when it is within 45 and in the camera's clear line; a
    // threatening soldier is looked for only when it is not. When holdAndShoot() returns false,
    // the code falls through to the walk below.
    if (away <= kShootRange && fight_.gunner().clearLine(cam->position(), aim, *target, player)) {
        if (fight_.holdAndShoot(player, *cam, *target)) return Result::Going;
    } else if (Object* foe = fight_.threat(player, *cam, kShootRange)) {
        // Soldiers first: a target does not shoot back.
        if (fight_.holdAndShoot(player, *cam, *foe)) return Result::Going;
    } else {
        fight_.holdFire();
    }
    // Closer, to where it can be seen.
    const Result r = goTo(target->position(), 2.0f, player);
    // Being within 2 of the target does not finish the goal, as that takes the target going down.
    // The player stands still and tries again next frame.
    if (r == Result::Done) {
        move({});
        return Result::Going;
    }
    return r;
}

// This never returns Done. It goes on until the objective changes and play() loads other goals, or
// until it fails or runs out of time. The steps go from the most urgent down: shoot whoever is in
// sight, walk to the given place, then hunt the nearest soldier.
BotPlay::Result BotPlay::killAll(const AutoplayGoal& goal, ObjectiveHandler& handler, Object& player) {
    const double now = engine_.time().time;
    // First to where they are (the target, or the point when one is given), fighting whoever shows up.
    const bool somewhere = goal.target.index != 0 || goal.point.lengthSquared() > 0;
    Object* cam = camera(player);
    if (!cam) return failed("no camera follows the player: nothing to aim with");
    // Whoever is in sight is shot at from where the player stands.
    if (Object* seen = fight_.threat(player, *cam, kShootRange);
        seen && fight_.holdAndShoot(player, *cam, *seen))
        return Result::Going;
    if (somewhere && !approached_) {
        const Result r = goTo(goal.destination(), goal.radius, player);
        if (r == Result::Failed) return r;
        if (r == Result::Going) return r;
        // Set once per goal, so chasing a soldier away from the place does not send the bot back
        // to it.
        approached_ = true;
        walker_.reset();
    }
    // The objective's own soldiers first; any other death counts as well.
    std::vector<Object*> wanted;
    if (const Objective* o = inForce(handler)) {
        for (const AssociatedObject& a : o->AsociatedObjects) {
            // Soldiers spawned from a prefab are found through the instance, others through the
            // object in the scene. An entry whose object is null is skipped.
            const Object* root = a.Prefab ? a.Instanced.get() : a.AObject.get();
            if (!root) continue;
            for (AIController* ai : root->getComponentsInChildren<AIController>()) {
                if (BotGunner::fighting(ai->object())) wanted.push_back(&ai->object());
            }
        }
    }
    // Used when none of the objective's own soldiers still fights. soldiers() also lists guns on
    // swivels, so those are filtered out here.
    if (wanted.empty()) {
        for (Object* o : fight_.gunner().soldiers(player.position())) {
            if (BotGunner::isSoldier(*o)) wanted.push_back(o);
        }
    }
    if (wanted.empty()) {
        fight_.holdFire();
        move({});
        // Here waitUntil_ holds the moment when nobody was left, not an end time as in a Wait.
        // More soldiers may still appear, so the bot stands by for ten seconds before giving up.
        if (waitUntil_ < 0) waitUntil_ = now;
        if (now - waitUntil_ > kNobodyLeft)
            return failed("no soldier left to fight, and the objective still wants " +
                          std::to_string(handler.Enemies) + " more kills");
        return Result::Going;
    }
    // Someone to fight again: a later empty spell counts its ten seconds from its own start.
    waitUntil_ = -1;
    // Nearest first, measured from where the player is now, so the front of the list can change
    // from frame to frame.
    std::stable_sort(wanted.begin(), wanted.end(), [&](const Object* a, const Object* b) {
        return distance(a->position(), player.position()) < distance(b->position(), player.position());
    });
    // Nobody to shoot from here: on to the nearest of them.
    const Object* seen = fight_.lastFoe();
    // The last foe is followed ahead of a nearer soldier while it still fights, which keeps the
    // bot from turning back and forth between two of them.
    if (!seen || !BotGunner::fighting(*seen)) {
        seen = nullptr;
        fight_.holdFire();
    }
    const Result r = goTo((seen ? seen : wanted.front())->position(), 3.0f, player);
    // Standing within 3 of the soldier ends the walk but not the goal; the next frame looks again
    // for someone to shoot.
    if (r == Result::Done) {
        move({});
        return Result::Going;
    }
    return r;
}

// A ride in two parts: goTo() brings the player near the shaft, then lift_ takes over. approached_
// separates the two, so that begin() runs once and does not restart the ride each frame.
BotPlay::Result BotPlay::ride(const AutoplayGoal& goal, Object& player) {
    const Object* target = goal.target.get();
    Object* car = target ? liftCarFor(*target) : nullptr;
    if (!car) return failed("Ride: " + (target ? target->path() : std::string("no target")) + " is no lift");
    fight_.onTheWay(player, camera(player));
    if (!approached_) {
        // Up to the shaft on this floor first, finding the way there.
        const Vec3 at = car->position();
        // The car's flat position at the player's own height, because the car may be waiting on
        // another floor. Within 3 is near enough, and BotLift does the last steps.
        const Result r = goTo({at.x, player.position().y, at.z}, 3.0f, player);
        if (r != Result::Done) return r;
        approached_ = true;
        // The goal's point tells where the ride ends, by its height alone; its key may be None,
        // and then the lift's own key is used.
        lift_.begin(*car, goal.point, goal.key);
    }
    Stride stride;
    switch (lift_.step(player, hands_, &stride)) {
        case BotLift::State::Riding:
            move(stride);
            return Result::Going;
        case BotLift::State::Arrived:
            move({});
            return Result::Done;
        case BotLift::State::Failed:
            return failed(lift_.problem());
    }
    return Result::Going;
}

// Tries the centre first, then four spots around it. On a screen of 1000 by 500 these are (500,
// 250), (500, 310), (620, 250), (380, 310) and (500, 190), measured from the bottom-left. With a
// widget under each of them the pointer still goes to the centre, after a warning.
void BotPlay::parkPointer() {
    // Where a mouse held by the game would rest: somewhere a press is no widget's (the look pad takes
    // none for itself).
    const Screen& screen = Screen::of(engine_);
    const float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
    const std::pair<float, float> spots[] = {{w * 0.5f, h * 0.5f},
                                             {w * 0.5f, h * 0.62f},
                                             {w * 0.62f, h * 0.5f},
                                             {w * 0.38f, h * 0.62f},
                                             {w * 0.5f, h * 0.38f}};
    for (const auto& [x, y] : spots) {
        const Selectable* s = uiHitTest(engine_, x, y);
        if (!s || dynamic_cast<const TouchLookPad*>(s)) {
            hands_.point(x, y);
            return;
        }
    }
    Log::warning("autoplay: every spot for the mouse lies on a widget; the bot's shots may go to it");
    hands_.point(w * 0.5f, h * 0.5f);
}

// An empty stride centres the stick, which is how the bot stands still. The stick keeps its last
// position, so a frame that should stop the player has to call this. Without a camera the stride
// is read against the world's forward.
void BotPlay::move(const Stride& stride) {
    const Object* player = player_.get();
    const Object* cam = player ? camera(*player) : nullptr;
    hands_.steer(stride, cam ? cam->forward() : Vec3::forward(), keys_.jump);
}

// A status text for a person to read. Handler and player may be null, and their parts are then
// left out. Goals are counted from one while missions and objectives keep their zero-based index,
// so the first goal of three reads "goal 1 of 3" under "objective 0".
std::string BotPlay::doing(ObjectiveHandler* handler, const Object* player) const {
    std::ostringstream out;
    if (handler) {
        out << "mission " << handler->currentLevel << ", objective " << handler->Progress;
        if (const Objective* o = inForce(*handler)) out << " (" << objectiveName(o->type) << ")";
        out << " of " << objectiveCount(*handler);
        // The time runs from when the goals were loaded, not from when the handler set Started.
        if (handler->Started) {
            out << ", for " << showSeconds(engine_.time().time - objectiveSince_);
        } else {
            out << ", not started";
        }
    }
    if (goal_ < goals_.size()) {
        out << "\n  goal " << goal_ + 1 << " of " << goals_.size();
        // A goal that has vanished from the scene leaves just its number in the text.
        if (const AutoplayGoal* g = goals_[goal_].get()) {
            out << ": " << actionName(g->action) << " (order " << g->order << ", " << g->object().path()
                << ")";
            if (const Object* t = g->target.get())
                out << " at " << t->path() << " " << showPoint(t->position());
            if (g->action == AutoplayAction::GoTo || g->action == AutoplayAction::Carry ||
                g->action == AutoplayAction::Ride)
                out << ", to " << showPoint(g->destination());
            out << ", for " << showSeconds(engine_.time().time - goalSince_);
        }
    } else if (!goals_.empty()) {
        out << "\n  every goal done, for " << showSeconds(engine_.time().time - goalSince_);
    }
    if (player) {
        out << "\n  the player at " << showPoint(player->position());
        if (const auto* h = player->getComponent<CharacterHealth>())
            out << ", health " << static_cast<int>(h->health) << " of " << static_cast<int>(h->maxHealth);
    }
    return out.str();
}

}  // namespace cb
