// The face through which missions, combat and the front end reach the gameplay manager: each engine
// reaches the one it created last, while that one lives, and never another engine's.
#include <gtest/gtest.h>

#include "core/GameplayManager.h"
#include "platform/engine/Log.h"

using namespace cb;

namespace {

// A minimal manager: it registers itself with serve() and keeps only the state and player the
// tests read back. The remaining calls are empty because the interface requires them.
struct Manager : Component, GameplayManager {
    GameStates State = GameStates::Paused;
    Object* player = nullptr;

    // Registering on creation lets GameplayManager::of() find the manager straight after
    // addComponent(), with no frame run.
    void onCreate() override { serve(*this); }

    GameStates state() const override { return State; }
    void setPlayer(Object* p) override { player = p; }
    Object* playButton() const override { return nullptr; }
    void StartPlay() override {}
    void OnFailAfter(float) override {}
    void OnSuccessAfter() override {}
    void OnSuccessAfter(bool) override {}
    void OnRated() override {}
    void OnLater() override {}
};

class GameplayManagerFace : public ::testing::Test {
  protected:
    void SetUp() override { Log::setEcho(false); }
    // Two engines in one process, so a registration shared between them would show.
    Engine a, b;
};

TEST_F(GameplayManagerFace, EachEngineReachesItsOwnManagerOnly) {
    EXPECT_EQ(GameplayManager::of(a), nullptr);
    auto* inA = a.createObject("ui")->addComponent<Manager>();
    EXPECT_EQ(GameplayManager::of(a), inA);
    EXPECT_EQ(GameplayManager::of(b), nullptr) << "a scene without a manager has none, whatever others have";

    auto* inB = b.createObject("ui")->addComponent<Manager>();
    inB->State = GameStates::Start;
    // Asked again after b has gained a manager, since that must not displace the one in a.
    EXPECT_EQ(GameplayManager::of(a), inA);
    EXPECT_EQ(GameplayManager::of(b), inB);
    // The two states differ, so an answer from the wrong engine cannot pass.
    EXPECT_EQ(GameplayManager::of(a)->state(), GameStates::Paused);
    EXPECT_EQ(GameplayManager::of(b)->state(), GameStates::Start);
}

TEST_F(GameplayManagerFace, TheLastCreatedServesUntilItIsGone) {
    Object* first = a.createObject("first");
    first->addComponent<Manager>();
    Object* second = a.createObject("second");
    auto* later = second->addComponent<Manager>();
    EXPECT_EQ(GameplayManager::of(a), later);

    // As the manager's own instance field reads: gone, not handed back to the earlier one.
    a.destroyImmediate(second);
    // The first manager still exists here, so null shows that there is no falling back to it.
    EXPECT_EQ(GameplayManager::of(a), nullptr);

    auto* third = a.createObject("third")->addComponent<Manager>();
    EXPECT_EQ(GameplayManager::of(a), third);
}

TEST_F(GameplayManagerFace, IsFoundOnTheObjectThatCarriesIt) {
    Object* ui = a.createObject("ui");
    auto* manager = ui->addComponent<Manager>();
    Object* player = a.createObject("player");
    // The lookup goes by the interface type, and the call must arrive in the same Manager object
    // that addComponent() returned.
    ui->getComponent<GameplayManager>()->setPlayer(player);
    EXPECT_EQ(manager->player, player);
    EXPECT_EQ(player->getComponent<GameplayManager>(), nullptr);
}

}  // namespace
