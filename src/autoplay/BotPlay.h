#pragma once
// The bot in play: works through the AutoplayGoals of the objective in force, in their order, and
// fights on the way. A goal leads somewhere (GoTo, Carry), at something to shoot (Shoot), at the
// objective's soldiers (KillAll), onto a lift (Ride), or asks for a key press or a wait. Foes in sight
// are shot at whatever the goal, while the walk goes on (BotFight). Each goal has a time it may take; a
// goal that fails or runs out of time ends the run with the reason.
#include <memory>
#include <string>
#include <vector>

#include "autoplay/AutoplayGoal.h"
#include "autoplay/BotFight.h"
#include "autoplay/BotLift.h"
#include "autoplay/BotWalker.h"

namespace cb {

class BotInput;
class ObjectiveHandler;
struct Objective;

class BotPlay {
  public:
    BotPlay(Engine& engine, BotInput& hands);

    // One frame of play; false once it has given up (problem() and doing() say why and what).
    bool step(ObjectiveHandler& handler, Object& player);
    // Hands off (a dialog, a fade, the intro): the stick centred, the trigger let go.
    void idle();
    // Starts the objective's goals over (a new scene).
    void restart();
    // Takes up the goal in force again from where the player is (a respawn in place).
    void resume();

    const std::string& problem() const { return problem_; }
    // The goal in force and the objective, in words.
    std::string doing(ObjectiveHandler* handler, const Object* player) const;

  private:
    enum class Result { Going, Done, Failed };

    void loadGoals(ObjectiveHandler& handler);
    Result run(const AutoplayGoal& goal, ObjectiveHandler& handler, Object& player);
    Result goTo(Vec3 destination, float radius, Object& player);
    Result shoot(const AutoplayGoal& goal, Object& player);
    Result killAll(const AutoplayGoal& goal, ObjectiveHandler& handler, Object& player);
    Result ride(const AutoplayGoal& goal, Object& player);
    bool play(ObjectiveHandler& handler, Object& player);
    void move(const Stride& stride);
    void parkPointer();
    Object* camera(const Object& player);
    double limitOf(const AutoplayGoal& goal) const;
    Result failed(std::string why);

    Engine& engine_;
    BotInput& hands_;
    BotWalker walker_;
    BotLift lift_;
    BotFight fight_;
    Ref<Object> camera_;
    Ref<Object> player_;
    BotKeys keys_;
    bool learned_ = false;

    int mission_ = -1, objective_ = -1;
    std::vector<Ref<AutoplayGoal>> goals_;
    std::size_t goal_ = 0;
    double goalSince_ = 0, objectiveSince_ = 0;
    bool riding_ = false;  // a lift the walk's path takes
    bool approached_ = false;
    double waitUntil_ = -1;
    std::string problem_;
};

const char* actionName(AutoplayAction action);

}  // namespace cb
