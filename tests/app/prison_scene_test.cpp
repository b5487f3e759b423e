// The prison as it ships, loaded as the game loads it (so every list is already in play order): one
// entry per mission in every per-mission list, a play order that is not the identity, objectives that
// hold what the handler's tuning tables, scripted rows, in-place respawn and carrying expect, an intro
// with camera stops for every mission, targets a player can destroy, and autoplay goals that lead
// through every objective over ground a player can stand on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "app/Types.h"
#include "autoplay/AutoplayGoal.h"
#include "combat/CharacterHooks.h"
#include "combat/DamageManager.h"
#include "combat/camcontroller.h"
#include "core/GlobalScripts.h"
#include "gameplay/GameDialogs_KT70.h"
#include "gameplay/GameManager_KT70.h"
#include "missions/LevelIntro.h"
#include "missions/LevelIntroEdit.h"
#include "missions/MissionController.h"
#include "missions/ObjectiveHandler.h"
#include "missions/SmoothFollow.h"
#include "platform/backend/Presentation.h"
#include "platform/character/AIController.h"
#include "platform/character/CharacterHealth.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/HitInfo.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Store.h"
#include "platform/engine/Template.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Camera.h"

using namespace cb;
namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(CELLBLOCK_SOURCE_DIR) / "assets";
constexpr int kMissions = 5;

class Prison : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        registerAllTypes();
        GlobalScripts::CurrLevelIndex = mission();
        data_ = fs::temp_directory_path() / ("cb_prison_" + std::to_string(::getpid()));
        fs::remove_all(data_);
        engine_.assets().setRoot(kAssets.string());
        std::string error;
        auto store = Store::open(data_, &error);
        ASSERT_TRUE(store) << error;
        engine_.setStore(std::move(store));
        installNullPresentation(engine_);
        installPhysics(engine_);
        ASSERT_TRUE(engine_.loadSceneNow(sceneFromFile((kAssets / "scenes" / "Gameplay.json").string())))
            << engine_.sceneLoadError();
        Physics::syncTransforms(engine_);
    }
    void TearDown() override {
        engine_.setStore(nullptr);
        fs::remove_all(data_);
    }

    // The mission the scene is loaded for.
    virtual int mission() const { return 0; }
    ObjectiveHandler& handler() { return *ObjectiveHandler::instance.get(); }
    MissionController& controller() { return *MissionController::instance.get(); }
    const std::vector<Objective>& objectives(int mission) {
        return handler().AllObjectives[static_cast<std::size_t>(mission)].All;
    }

    // Whether a copy of the template is an AI character: made, looked at and destroyed again.
    bool spawnsAi(const TemplateRef& prefab) {
        if (!prefab) return false;
        Object* copy = engine_.instantiate(*prefab.get());
        const bool ai = copy && copy->getComponent<AIController>();
        if (copy) engine_.destroyImmediate(copy);
        return ai;
    }

    // A component of a type the game may or may not register yet (the combat floor's).
    bool carries(const Object& o, std::string_view type) {
        const TypeInfo* t = registry().find(type);
        return t && o.getComponent(*t);
    }

    std::vector<AutoplayGoal*> goals(int mission, int objective) {
        std::vector<AutoplayGoal*> out;
        for (Object* o : engine_.objects())
            for (AutoplayGoal* g : o->getComponents<AutoplayGoal>())
                if (g->mission == mission && g->objective == objective) out.push_back(g);
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->order < b->order; });
        return out;
    }

    Engine engine_;
    fs::path data_;
};

TEST_F(Prison, EveryPerMissionListHasOneEntryPerMissionInAPlayOrderThatIsNotTheIdentity) {
    const std::vector<std::int32_t>& order = handler().LevelsOrder;
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kMissions));
    std::vector<std::int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::int32_t>{0, 1, 2, 3, 4})) << "each authored mission played once";
    EXPECT_NE(order, sorted) << "the play order must not be the authored order";

    EXPECT_EQ(handler().AllObjectives.size(), static_cast<std::size_t>(kMissions));
    EXPECT_EQ(controller().EnemyinLevels.size(), static_cast<std::size_t>(kMissions));
    EXPECT_EQ(controller().IntroLevels.size(), static_cast<std::size_t>(kMissions));
    EXPECT_EQ(controller().Levels.size(), static_cast<std::size_t>(kMissions));
    std::set<const Object*> groups, intros;
    std::set<std::string> statements;
    for (int m = 0; m < kMissions; ++m) {
        const auto i = static_cast<std::size_t>(m);
        EXPECT_TRUE(controller().EnemyinLevels[i]) << "mission " << m << " has no enemy group";
        EXPECT_TRUE(controller().IntroLevels[i]) << "mission " << m << " has no intro";
        groups.insert(controller().EnemyinLevels[i].get());
        intros.insert(controller().IntroLevels[i].get());
        statements.insert(controller().Levels[i]);
        EXPECT_FALSE(objectives(m).empty()) << "mission " << m << " has no objective";
    }
    EXPECT_EQ(groups.size(), static_cast<std::size_t>(kMissions)) << "a group of its own for each mission";
    EXPECT_EQ(intros.size(), static_cast<std::size_t>(kMissions)) << "an intro of its own for each mission";
    EXPECT_EQ(statements.size(), static_cast<std::size_t>(kMissions)) << "a statement of its own for each";
    // Intro i, enemy group i and statement i belong to the same authored mission as objectives i.
    for (int m = 0; m < kMissions; ++m) {
        const std::string name = handler().AllObjectives[static_cast<std::size_t>(m)].Name;
        std::string compact;
        for (char c : name)
            if (c != ' ') compact += c;
        EXPECT_EQ(controller().IntroLevels[static_cast<std::size_t>(m)]->name(), "Intro" + compact);
        EXPECT_EQ(controller().EnemyinLevels[static_cast<std::size_t>(m)]->name(), "Enemies" + compact);
    }
}

TEST_F(Prison, TheTuningTablesFindTheAiCharactersTheyTune) {
    // Objective 0 of missions 0..4 needs this many entries, each spawning an AI character.
    const int needed[kMissions] = {6, 10, 6, 12, 12};
    for (int m = 0; m < kMissions; ++m) {
        const std::vector<AssociatedObject>& a = objectives(m)[0].AsociatedObjects;
        ASSERT_GE(a.size(), static_cast<std::size_t>(needed[m])) << "mission " << m;
        for (int i = 0; i < needed[m]; ++i) {
            EXPECT_TRUE(spawnsAi(a[static_cast<std::size_t>(i)].Prefab)) << "mission " << m << " entry " << i;
            EXPECT_TRUE(a[static_cast<std::size_t>(i)].AObject)
                << "mission " << m << " entry " << i << " anchor";
        }
    }
    // Objective 1 of mission 4: at least 9 entries, of which 0-5 and 8 are AI characters.
    ASSERT_GE(objectives(4).size(), 2u);
    const std::vector<AssociatedObject>& a = objectives(4)[1].AsociatedObjects;
    ASSERT_GE(a.size(), 9u);
    for (int i : {0, 1, 2, 3, 4, 5, 8}) EXPECT_TRUE(spawnsAi(a[static_cast<std::size_t>(i)].Prefab)) << i;
}

TEST_F(Prison, TheScriptedRowsAndTheRespawnFindTheirObjectives) {
    // Mission 0: the in-place respawn applies while objective 1 or 2 is in force, so both exist.
    EXPECT_GE(objectives(0).size(), 3u);

    // Mission 1: its text at Progress 3 asks for the tank's barrel, at Progress 4 for the last checkpoint.
    const std::vector<Objective>& m1 = objectives(1);
    ASSERT_EQ(m1.size(), 5u);
    EXPECT_EQ(m1[3].type, ObjectiveTypes::Secure);
    EXPECT_EQ(m1[4].type, ObjectiveTypes::Secure);
    std::vector<AutoplayGoal*> tank = goals(1, 3);
    ASSERT_FALSE(tank.empty());
    const Object* barrel = tank.back()->target.get();
    ASSERT_TRUE(barrel) << "objective 3 of mission 1 names the barrel to shoot";
    EXPECT_EQ(tank.back()->action, AutoplayAction::Shoot);
    EXPECT_EQ(barrel->name(), "Barrel");
    EXPECT_TRUE(barrel->compareTag("MissionObj"));
    EXPECT_TRUE(barrel->isChildOf(controller().EnemyinLevels[1].get()))
        << "the tank stands in mission 1's group, shown when play starts";
    std::vector<AutoplayGoal*> last = goals(1, 4);
    ASSERT_FALSE(last.empty());
    ASSERT_TRUE(last.back()->target);
    if (registry().find("CheckPoint")) {
        EXPECT_TRUE(carries(*last.back()->target.get(), "CheckPoint"));
    }

    // Mission 2: prisoners freed at Progress 3, then the timed advance completes the last objective.
    const std::vector<Objective>& m2 = objectives(2);
    ASSERT_EQ(m2.size(), 4u);
    EXPECT_EQ(m2[1].type, ObjectiveTypes::Secure);
    EXPECT_EQ(m2[2].type, ObjectiveTypes::Rescue) << "the prisoner is carried out after he is reached";
    std::vector<AutoplayGoal*> timed = goals(2, 3);
    ASSERT_EQ(timed.size(), 1u);
    EXPECT_EQ(timed[0]->action, AutoplayAction::Wait);
    EXPECT_GT(timed[0]->seconds, 3.0f);
}

TEST_F(Prison, EveryObjectiveTypeAppearsAndASecureLeadsIntoARescue) {
    std::set<ObjectiveTypes> types;
    int pairs = 0;
    for (int m = 0; m < kMissions; ++m) {
        const std::vector<Objective>& all = objectives(m);
        for (std::size_t k = 0; k < all.size(); ++k) {
            types.insert(all[k].type);
            pairs +=
                k > 0 && all[k - 1].type == ObjectiveTypes::Secure && all[k].type == ObjectiveTypes::Rescue;
            // A Kill objective's count is its entries: it needs at least one.
            if (all[k].type == ObjectiveTypes::Kill) {
                EXPECT_FALSE(all[k].AsociatedObjects.empty()) << m << "/" << k;
            }
        }
    }
    EXPECT_EQ(types, (std::set<ObjectiveTypes>{ObjectiveTypes::Secure, ObjectiveTypes::Kill,
                                               ObjectiveTypes::Rescue}));
    EXPECT_GE(pairs, 1) << "carrying starts after a Secure objective and ends after the Rescue that follows";
}

TEST_F(Prison, EachMissionHasItsIntroWithCameraStopsAndTheTourEndsAtThePlayButton) {
    for (int m = 0; m < kMissions; ++m) {
        Object* intro = controller().IntroLevels[static_cast<std::size_t>(m)].get();
        ASSERT_TRUE(intro);
        EXPECT_FALSE(intro->activeSelf())
            << "the mission controller switches on only the mission's own intro";
        std::size_t stops = 0;
        bool stopsSet = true;
        const Camera* cam = nullptr;
        if (auto* li = intro->getComponent<LevelIntro>()) {
            stops = li->CamDummies.size();
            for (const auto& s : li->CamDummies) stopsSet = stopsSet && s.CamDummy;
            cam = li->Cam.get();
            ASSERT_TRUE(cam) << intro->path();
            EXPECT_TRUE(cam->object().getComponent<SmoothFollow>()) << "the intro camera trails its stops";
        } else if (auto* le = intro->getComponent<LevelIntroEdit>()) {
            stops = le->CamDummies.size();
            for (const auto& s : le->CamDummies) stopsSet = stopsSet && s.CamDummy;
            cam = le->Cam.get();
            EXPECT_TRUE(le->MainCam) << "an edit intro switches the gameplay camera off and on";
        }
        EXPECT_GE(stops, 1u) << intro->path();
        EXPECT_TRUE(stopsSet) << intro->path();
        EXPECT_TRUE(cam) << intro->path();
    }
    Object* tour = engine_.findWithTag("camcontrol");
    ASSERT_TRUE(tour);
    auto* cc = tour->getComponent<camcontroller>();
    ASSERT_TRUE(cc);
    EXPECT_GE(cc->camposition.size(), 2u);
    for (const auto& stop : cc->camposition) EXPECT_TRUE(stop);
    EXPECT_TRUE(cc->Maincam && cc->introcam);
    ASSERT_TRUE(GameManager_KT70::instance);
    EXPECT_TRUE(GameManager_KT70::instance->PlayButton) << "the tour hands over to the play button";
}

TEST_F(Prison, TheSceneCarriesEveryTagTheGameLooksFor) {
    std::set<std::string> tags;
    for (const Object* o : engine_.objects()) tags.insert(o->tag());
    for (const char* tag : {"Player", "MainCamera", "UI", "camcontrol", "controls", "control", "tank", "car1",
                            "enemy", "turret", "MissionObj", "explosive", "TrafficCar", "push"}) {
        EXPECT_TRUE(tags.count(tag)) << "no object tagged " << tag;
    }
}

TEST_F(Prison, EveryMissionTargetCanBeShotDown) {
    int targets = 0;
    for (Object* o : engine_.objects()) {
        if (!o->compareTag("MissionObj") && !o->compareTag("explosive")) continue;
        ++targets;
        const auto* health = o->getComponent<CharacterHealth>();
        ASSERT_TRUE(health) << o->path() << ": a target loses health to the rifle's and the rocket's hits";
        EXPECT_GT(health->health, 0) << o->path();
        EXPECT_LE(health->health, 400) << o->path() << ": more than a magazine and a rocket can take";
        bool solid = false;
        for (const Collider* c : o->getComponents<Collider>()) solid = solid || !c->isTrigger;
        EXPECT_TRUE(solid) << o->path() << ": a shot needs a solid collider to hit";
    }
    EXPECT_GE(targets, 4) << "the tank's barrel, the generator and the fuel barrels";
}

TEST_F(Prison, AutoplayGoalsLeadThroughEveryObjectiveOverGroundAPlayerCanStandOn) {
    int total = 0;
    for (Object* o : engine_.objects()) total += o->getComponent<AutoplayGoal>() != nullptr;
    int seen = 0;
    for (int m = 0; m < kMissions; ++m) {
        for (int k = 0; k < static_cast<int>(objectives(m).size()); ++k) {
            std::vector<AutoplayGoal*> steps = goals(m, k);
            seen += static_cast<int>(steps.size());
            ASSERT_FALSE(steps.empty()) << "mission " << m << " objective " << k << " has no goal";
            for (std::size_t i = 0; i < steps.size(); ++i) {
                const AutoplayGoal& g = *steps[i];
                const std::string at = "mission " + std::to_string(m) + " objective " + std::to_string(k) +
                                       " step " + std::to_string(g.order);
                EXPECT_EQ(g.order, static_cast<int>(i)) << at << ": steps run 0, 1, 2, ...";
                EXPECT_GT(g.radius, 0) << at;
                switch (g.action) {
                    case AutoplayAction::Shoot:
                        EXPECT_TRUE(g.target) << at << ": what to shoot";
                        break;
                    case AutoplayAction::Ride:
                        EXPECT_TRUE(g.target) << at << ": the lift to ride";
                        EXPECT_NE(g.key, Key::None) << at << ": the key that sends it";
                        break;
                    case AutoplayAction::Press:
                        EXPECT_NE(g.key, Key::None) << at;
                        break;
                    case AutoplayAction::Wait:
                        EXPECT_GT(g.seconds, 0) << at;
                        break;
                    default:
                        break;
                }
                const bool walksThere = g.action == AutoplayAction::GoTo || g.action == AutoplayAction::Carry;
                if (!walksThere || g.target) continue;
                // Ground under the point: a solid surface facing up, within reach of a player's feet.
                RaycastHit hit;
                const bool ground =
                    Physics::raycast(engine_, g.point + Vec3{0, 1.5f, 0}, {0, -1, 0}, &hit, 3.5f,
                                     PhysicsWorld::defaultRaycastLayers, QueryTriggers::Ignore);
                EXPECT_TRUE(ground) << at << ": nothing to stand on under " << g.point.x << ", " << g.point.y
                                    << ", " << g.point.z;
                if (ground) {
                    EXPECT_GT(hit.normal.y, 0.7f) << at << ": the ground there is too steep";
                }
            }
            // A Kill objective's way ends in the fight; any other ends at what completes it: a checkpoint
            // or target the objective shows, a mission target to shoot, or the wait for a timed advance.
            const Objective& o = objectives(m)[static_cast<std::size_t>(k)];
            const AutoplayGoal& last = *steps.back();
            if (o.type == ObjectiveTypes::Kill) {
                EXPECT_EQ(last.action, AutoplayAction::KillAll) << m << "/" << k;
            } else if (last.action != AutoplayAction::Wait) {
                ASSERT_TRUE(last.target)
                    << m << "/" << k << ": the last step names what completes the objective";
                bool shown = false;
                for (const AssociatedObject& a : o.AsociatedObjects)
                    shown = shown || a.AObject.get() == last.target.get();
                EXPECT_TRUE(shown || last.target->compareTag("MissionObj"))
                    << m << "/" << k << ": " << last.target->path()
                    << " is neither shown by the objective nor a target";
                EXPECT_EQ(last.action, last.target->compareTag("MissionObj") ? AutoplayAction::Shoot
                                       : o.type == ObjectiveTypes::Rescue    ? AutoplayAction::Carry
                                                                             : AutoplayAction::GoTo)
                    << m << "/" << k;
            }
        }
    }
    EXPECT_EQ(seen, total) << "a goal names a mission or an objective that does not exist";
}

// Where a step leaves the player: the point it walks, carries or rides to, or the fight it goes to.
bool moves(const AutoplayGoal& g) {
    return g.action == AutoplayAction::GoTo || g.action == AutoplayAction::Carry ||
           g.action == AutoplayAction::Ride || g.action == AutoplayAction::KillAll;
}

TEST_F(Prison, EachMissionsGoalsCanBeWalkedInOrderFromItsStartTakingTheLifts) {
    NavWorld& nav = NavWorld::of(engine_);
    ASSERT_TRUE(nav.ready()) << nav.error();
    // The check can fail: the top of the outer wall is no place to walk to.
    EXPECT_FALSE(nav.reachable({0, 1, -6}, {0, 6.3, 50}));
    for (int m = 0; m < kMissions; ++m) {
        const Objective& first = objectives(m)[0];
        ASSERT_TRUE(first.SwitchPlayer && first.PositionRef)
            << "mission " << m << " puts the player at its start";
        Vec3 at = first.PositionRef->position();
        // Every soldier, turret and pickup an objective spawns stands where the player can get at it.
        for (int k = 0; k < static_cast<int>(objectives(m).size()); ++k)
            for (const AssociatedObject& a : objectives(m)[static_cast<std::size_t>(k)].AsociatedObjects)
                if (a.Prefab && a.AObject) {
                    EXPECT_TRUE(nav.reachable(at, a.AObject->position()))
                        << "mission " << m << " objective " << k << ": " << a.AObject->path()
                        << " out of reach";
                }
        for (int k = 0; k < static_cast<int>(objectives(m).size()); ++k) {
            for (AutoplayGoal* g : goals(m, k)) {
                if (!moves(*g)) continue;
                // A ride ends where the lift arrives, not where its car stands now.
                const Vec3 to = g->action == AutoplayAction::Ride ? g->point : g->destination();
                EXPECT_TRUE(nav.reachable(at, to))
                    << "mission " << m << " objective " << k << " step " << g->order << ": no way from "
                    << at.x << ", " << at.y << ", " << at.z << " to " << to.x << ", " << to.y << ", " << to.z;
                at = to;
            }
        }
    }
}

// Every mission played from the play button to its success dialog by the last goal of each objective,
// with the player kept alive and brought straight to where each goal leads (the way there is the
// walkability checks' business): its soldiers shot down one by one, its targets shot, its checkpoints
// walked into, its timed advance waited for. Each objective must complete by its goal, and the last one
// must end the mission.
class PrisonPlayed : public Prison, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        installCharacterHooks(engine_);
        Prison::SetUp();
    }
    int mission() const override { return GetParam(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Invulnerable: the fight is not what is checked here.
            if (auto* health = player().getComponent<CharacterHealth>()) health->health = health->maxHealth;
            DamageManager::plHP = DamageManager::kPlayerPool;
            engine_.runFrames(1);
        }
    }
    Object& player() { return *MissionController::instance->Player.get(); }

    // A lethal hit on `target`'s health, as a rifle's would arrive.
    void shoot(Object& target) {
        auto* health = target.getComponent<CharacterHealth>();
        ASSERT_TRUE(health) << target.path();
        HitInfo hit;
        hit.point = target.position();
        hit.damage = 1e6f;
        hit.attacker = &player();
        hit.target = &target;
        health->OnHit(hit);
    }

    // The living AI character nearest to `point`, or null.
    Object* nearestSoldier(Vec3 point) {
        Object* best = nullptr;
        float bestDistance = 1e9f;
        for (Object* o : engine_.objects()) {
            auto* motor = o->getComponent<CharacterMotor>();
            if (!o->activeInHierarchy() || !o->getComponent<AIController>() || !motor || !motor->isAlive)
                continue;
            const float d = (o->position() - point).length();
            if (d < bestDistance) bestDistance = d, best = o;
        }
        return best;
    }

    // Put a step from the target on the side the way comes from (the goal before `last`), then walked
    // into it by the character's own controller.
    void walkInto(const std::vector<AutoplayGoal*>& way, const AutoplayGoal& last, int k) {
        const Vec3 to = last.target->position();
        Vec3 back = {-1, 0, 0};
        if (way.size() > 1) back = way[way.size() - 2]->destination() - to;
        back.y = 0;
        back = back.normalized();
        player().setPosition({to.x + back.x * 1.5f, to.y + 0.1f, to.z + back.z * 1.5f});
        frames(2);
        auto* cc = player().getComponent<CharacterController>();
        ASSERT_TRUE(cc);
        for (int i = 0; i < 60 && handler().Progress == k; ++i) {
            cc->move(back * -0.05f);
            frames(1);
        }
    }
};

TEST_P(PrisonPlayed, EachObjectiveCompletesByItsGoalsAndTheLastEndsTheMission) {
    const int m = GetParam();
    frames(10);
    GameManager_KT70::instance->StartGame();
    frames(8 * 60);
    ASSERT_TRUE(handler().Started) << "the intro's end sets up objective 0";
    const int count = static_cast<int>(objectives(m).size());
    for (int k = 0; k < count; ++k) {
        for (int i = 0; i < 10 * 60 && (handler().Progress < k || handler().fading); ++i) frames(1);
        ASSERT_EQ(handler().Progress, k) << "mission " << m;
        const std::vector<AutoplayGoal*> way = goals(m, k);
        const AutoplayGoal& last = *way.back();
        const std::string at = "mission " + std::to_string(m) + " objective " + std::to_string(k);
        if (last.action == AutoplayAction::KillAll) {
            for (int kills = 0; kills < 40 && handler().Progress == k; ++kills) {
                Object* soldier = nearestSoldier(last.destination());
                ASSERT_TRUE(soldier) << at << ": no one left to kill, " << handler().Enemies
                                     << " kills short";
                shoot(*soldier);
                frames(2);
            }
        } else if (last.action == AutoplayAction::Wait) {
            frames(static_cast<int>(last.seconds * 60));
        } else {
            ASSERT_TRUE(last.target && last.target->activeInHierarchy())
                << at << ": what completes it is shown";
            if (last.action == AutoplayAction::Shoot) {
                shoot(*last.target.get());
                frames(2);
            } else {
                walkInto(way, last, k);
            }
        }
        frames(1);
        EXPECT_GT(handler().Progress, k) << at << " did not complete";
    }
    frames(6 * 60);
    EXPECT_EQ(handler().Progress, count);
    const GameDialogs_KT70& dialogs = *GameDialogs_KT70::instance.get();
    const bool ended = (dialogs.successPanel && dialogs.successPanel->activeSelf()) ||
                       (dialogs.RateUsPanel && dialogs.RateUsPanel->activeSelf());
    EXPECT_TRUE(ended) << "mission " << m
                       << ": no success dialog (or rating prompt) after its last objective";
}

INSTANTIATE_TEST_SUITE_P(Missions, PrisonPlayed, ::testing::Range(0, kMissions));

}  // namespace
