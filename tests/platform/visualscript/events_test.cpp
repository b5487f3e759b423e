// The event components that feed graphs: trigger events from the physics trigger messages (with their
// times-to-trigger count) and controller hits, and the event lists' handling of handlers that change
// the list while it is being raised.
#include <gmock/gmock.h>

#include "WorldFixture.h"
#include "platform/anim/AnimTypes.h"
#include "platform/visualscript/ControllerCollisionEvents.h"
#include "platform/visualscript/TriggerEvents.h"
#include "platform/visualscript/VisualScriptTypes.h"

using namespace cb;
using namespace cbtest;

namespace {

class Events : public WorldTest {
  public:
    void registerTypes() override { registerVisualScriptTypes(); }
    // Records every event of the component as "enter Zone", "inside Zone", "exit Zone".
    void listen(TriggerEvents* e, const void* who, std::vector<std::string>& out) {
        auto note = [&out](const char* what) {
            return [&out, what](Object*, const TriggerEventArgs& a) {
                out.push_back(std::string(what) + " " + (a.other ? a.other->name() : "none"));
            };
        };
        e->OnEnterTrigger.add(who, note("enter"));
        e->WhileInsideTrigger.add(who, note("inside"));
        e->OnExitTrigger.add(who, note("exit"));
    }
};

}  // namespace

// Enter and exit carry the other object; while inside comes once per physics step from the step after
// the enter. Every listener hears every event.
TEST_F(Events, TriggerEventsComeFromTheTriggerMessagesToEveryListener) {
    box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    Object* player = make("Player", {10, 0, 0});
    player->addComponent<CharacterController>();
    auto* e = player->addComponent<TriggerEvents>();
    std::vector<std::string> first, second;
    listen(e, &first, first);
    listen(e, &second, second);
    steps(1);
    player->setPosition({0, 0, 0});
    steps(3);
    player->setPosition({10, 0, 0});
    steps(2);
    const std::vector<std::string> want = {"enter Zone", "inside Zone", "inside Zone", "exit Zone"};
    EXPECT_EQ(first, want);
    EXPECT_EQ(second, want);
}

// 0 is unlimited; a positive count is used up by the three kinds of event alike and the events stop
// at 0; a new count starts them again.
TEST_F(Events, TimesToTriggerCountsEveryKindOfEvent) {
    struct Case {
        int count;
        int heard;  // of enter, 3 inside, exit
    } cases[] = {{0, 5}, {1, 1}, {2, 2}, {4, 4}, {9, 5}, {-1, 5}};
    for (const Case& c : cases) {
        SetUp();
        box("Zone", {0, 0, 0}, {2, 2, 2}, true);
        Object* player = make("Player", {0, 0, 0});
        player->addComponent<CharacterController>();
        auto* e = player->addComponent<TriggerEvents>();
        e->setTimesToTrigger(c.count);
        std::vector<std::string> heard;
        listen(e, this, heard);
        steps(4);
        player->setPosition({10, 0, 0});
        steps(1);
        EXPECT_EQ(static_cast<int>(heard.size()), c.heard) << "count " << c.count;
        EXPECT_EQ(e->spent(), c.count > 0 && c.count <= 5) << "count " << c.count;
        if (e->spent()) {
            e->setTimesToTrigger(0);
            player->setPosition({0, 0, 0});
            steps(1);
            EXPECT_EQ(static_cast<int>(heard.size()), c.heard + 1) << "running again";
        }
        TearDown();
    }
}

// A handler may take handlers off or put new ones on while the event is raised: one taken off is not
// called again, one put on waits for the next raise.
TEST_F(Events, HandlersMayChangeTheListWhileItIsRaised) {
    GraphEvent<int> event;
    std::vector<std::string> calls;
    int a = 0, b = 0, c = 0;
    event.add(&a, [&](int n) {
        calls.push_back("a" + std::to_string(n));
        event.remove(&b);
        event.add(&c, [&](int m) { calls.push_back("c" + std::to_string(m)); });
    });
    event.add(&b, [&](int n) { calls.push_back("b" + std::to_string(n)); });
    event.raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));
    EXPECT_EQ(event.size(), 2u);
    EXPECT_FALSE(event.has(&b));
    event.remove(&a);
    event.raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c2"}));
    // A handler that removes itself.
    event.add(&a, [&](int) { event.remove(&a); });
    event.raise(3);
    event.raise(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c2", "c3", "c4"}));
    // A copy (a copied component) starts with no handlers.
    GraphEvent<int> copy(event);
    EXPECT_EQ(copy.size(), 0u);
}

// Every hit of the controller's moves becomes one OnHit with the whole hit.
TEST_F(Events, ControllerHitsBecomeHitEvents) {
    ground();
    Object* wall = box("Wall", {2, 1, 0}, {1, 2, 4});
    Object* walker = make("Walker", {0, 1.1f, 0});
    auto* cc = walker->addComponent<CharacterController>();
    auto* e = walker->addComponent<ControllerCollisionEvents>();
    std::vector<ControllerHit> hits;
    e->OnHit.add(this, [&](Object* sender, const ControllerHit& h) {
        EXPECT_EQ(sender, walker);
        hits.push_back(h);
    });
    steps(1);
    for (int i = 0; i < 20; ++i) {
        cc->move({0.1f, -0.05f, 0});
        steps(1);
    }
    const auto onWall = std::count_if(hits.begin(), hits.end(),
                                      [&](const ControllerHit& h) { return h.object.get() == wall; });
    EXPECT_GT(onWall, 5);
    const ControllerHit& last = hits.back();
    EXPECT_EQ(last.controller.get(), cc);
    EXPECT_TRUE(last.collider);
}
