// The frame all graphs share: the relay count and its limit, the debugger's breaks and resume, list
// inputs, shared event sources, the editor's value table and the version check.
#include <gmock/gmock.h>

#include "GraphFixture.h"
#include "graphs/active_anim_Component.h"
#include "graphs/push_Component.h"
#include "platform/visualscript/GraphMaster.h"

using namespace cb;
using namespace cbtest;

namespace {

const std::string kLoopLine =
    "[visualscript] Possible endless loop detected in lift_make_your_lift at Teleport. If this is intended, "
    "raise the maximum node recursion in the graph editor's preferences and regenerate the graph.";

class Frame : public GraphTest {
  public:
    void SetUp() override {
        GraphTest::SetUp();
        player = rider();
        wrapper = liftGraph();
        tower_ = tower(3);
        steps(1);  // created and started: bound to the rider
        graph = wrapper->ExposedVariables.get();
    }
    // Node 5 teleports var_14 to var_12: a relay whose work shows.
    void teleportCarTo(Object* where) {
        graph->var_14 = tower_.car;
        graph->var_12 = where;
        graph->Relay_In_5();
    }

    Object* player = nullptr;
    lift_make_your_lift_Component* wrapper = nullptr;
    lift_make_your_lift* graph = nullptr;
    Tower tower_;
};

}  // namespace

// 1000 node relays between two resets all run; the 1001st only writes the error, and so does every relay
// after it, in later frames too: the count is never reset once it has reached the limit.
TEST_F(Frame, TheThousandAndFirstRelayStopsTheGraphForGood) {
    Object* spot = make("Spot", {1, 2, 3});
    for (int i = 0; i < 999; ++i) teleportCarTo(tower_.floors[1]);
    tower_.car->setPosition({});
    teleportCarTo(spot);
    EXPECT_EQ(graph->relayCallCount, 1000);
    EXPECT_EQ(tower_.car->position(), spot->position()) << "the 1000th relay ran";
    EXPECT_EQ(logged(LogLevel::Error), 0);

    teleportCarTo(tower_.floors[2]);
    EXPECT_EQ(tower_.car->position(), spot->position()) << "the 1001st did nothing";
    EXPECT_THAT(lines(LogLevel::Error), testing::ElementsAre(kLoopLine));

    // Neither a frame step nor an event brings it back.
    steps(2);
    graph->Instance_OnEnterTrigger_0(player, {tower_.call[2]});
    EXPECT_EQ(tower_.car->position(), spot->position());
    EXPECT_EQ(graph->relayCallCount, 1002);
    EXPECT_EQ(logged(LogLevel::Error), 2) << "the 1001st relay, then node 1 of the enter";
}

TEST_F(Frame, EventsAndFrameStepsResetTheCountOnlyBelowTheLimit) {
    struct Case {
        std::int32_t before;
        bool byEvent;
        std::int32_t after;
    } cases[] = {{999, false, 0}, {999, true, 0}, {1000, false, 1000}, {1000, true, 1000}};
    for (const Case& c : cases) {
        graph->relayCallCount = c.before;
        if (c.byEvent) {
            graph->Instance_OnExitTrigger_0(player, {tower_.ride[0]});  // exit runs no node relay
        } else {
            graph->frameStep(0.02f);
        }
        EXPECT_EQ(graph->relayCallCount, c.after) << c.before << (c.byEvent ? " event" : " frame step");
    }
}

// A breakpoint holds the graph: the relay that meets it returns, events that come while it is held are
// dropped, and the next frame step runs only the relay that broke, which then goes on down its chain.
TEST_F(Frame, ABreakHoldsTheGraphAndTheNextFrameStepResumesOnlyTheBrokenRelay) {
    auto* master = make("Master", {})->addComponent<GraphMaster>();
    const std::string parentGuid(graph->node(4)->guid);
    master->breakpoints = {parentGuid};
    engine->frame(0.005);  // no physics step: the time is that of the frame
    const std::string time = "0.025";

    graph->Instance_OnEnterTrigger_0(player, {tower_.call[1]});
    EXPECT_TRUE(graph->m_Breakpoint);
    EXPECT_EQ(master->currentBreakpoint, parentGuid);
    EXPECT_EQ(master->editorPauses, 1);
    EXPECT_THAT(lines(LogLevel::Info), testing::Contains("[visualscript] BREAK: Get Parent ((Time: " + time));
    EXPECT_EQ(tower_.car->position(), Vec3{}) << "nothing past the break ran";

    // Held: a ride press in the lowest zone is dropped at the event's own check.
    engine->input().press(Key::PageUp);
    graph->Instance_WhileInsideTrigger_0(player, {tower_.ride[0]});
    EXPECT_EQ(graph->var_12.get(), tower_.call[1]) << "the dropped event copied nothing";

    // The next frame step resumes relay 4: the call goes through to the teleport.
    auto* running = &graph->move_28;
    engine->frame(0.005);
    EXPECT_FALSE(graph->m_Breakpoint);
    EXPECT_FALSE(graph->m_ContinueExecution);
    EXPECT_EQ(master->currentBreakpoint, "");
    EXPECT_EQ(tower_.car->position(), tower_.call[1]->position());
    EXPECT_FALSE(running->running()) << "the dropped press started no ride";

    // The breakpoint stays: the next call stops there again.
    graph->Instance_OnEnterTrigger_0(player, {tower_.call[2]});
    EXPECT_TRUE(graph->m_Breakpoint);
    EXPECT_EQ(master->editorPauses, 2);
}

// The master's hooks are there only while a master is: switched off, its breakpoints hold nothing and
// nothing is published; switched on again, they are back.
TEST_F(Frame, WithoutAnActiveMasterTheGraphsRunWithoutTheDebugger) {
    auto* master = make("Master", {})->addComponent<GraphMaster>();
    master->breakpoints = {std::string(graph->node(4)->guid)};
    master->object().setActive(false);
    graph->Instance_OnEnterTrigger_0(player, {tower_.call[1]});
    EXPECT_FALSE(graph->m_Breakpoint);
    EXPECT_EQ(tower_.car->position(), tower_.call[1]->position());
    steps(1);
    EXPECT_EQ(master->valueCount(), 0u);
    master->object().setActive(true);
    graph->Instance_OnEnterTrigger_0(player, {tower_.call[2]});
    EXPECT_TRUE(graph->m_Breakpoint);
}

// A list input fed by one variable is grown to one element once and then overwritten in place.
TEST_F(Frame, AListInputKeepsItsOneElement) {
    Object* other = make("OtherCar", {});
    teleportCarTo(tower_.floors[1]);
    const auto* list = graph->teleport_5.Target.data();
    ASSERT_EQ(graph->teleport_5.Target.size(), 1u);
    graph->var_14 = other;
    graph->var_12 = tower_.floors[2];
    graph->Relay_In_5();
    EXPECT_EQ(graph->teleport_5.Target.size(), 1u);
    EXPECT_EQ(graph->teleport_5.Target.data(), list);
    EXPECT_EQ(graph->teleport_5.Target[0].get(), other);
    EXPECT_EQ(tower_.car->position(), tower_.floors[1]->position()) << "the first car is no longer a target";
    EXPECT_EQ(other->position(), tower_.floors[2]->position());
}

// Graphs bound to one source share its event component, each through its own handlers; taking one
// graph away leaves the other listening.
TEST_F(Frame, TwoGraphsOnOneSourceBothReceiveEveryEvent) {
    auto* second = liftGraph();
    steps(1);
    auto* events = player->getComponent<TriggerEvents>();
    ASSERT_TRUE(events);
    EXPECT_EQ(player->getComponents<TriggerEvents>().size(), 1u);
    EXPECT_EQ(events->OnEnterTrigger.size(), 2u);
    EXPECT_EQ(events->WhileInsideTrigger.size(), 2u);

    player->setPosition(inside(tower_.ride[2]));
    steps(2);
    EXPECT_EQ(graph->var_12.get(), tower_.ride[2]);
    EXPECT_EQ(second->ExposedVariables->var_12.get(), tower_.ride[2]);
    player->setPosition(inside(tower_.call[0]));
    steps(1);
    EXPECT_EQ(graph->var_12.get(), tower_.call[0]) << "enter";
    EXPECT_EQ(second->ExposedVariables->var_12.get(), tower_.call[0]);

    engine->destroy(&second->object());
    steps(1);
    EXPECT_EQ(events->OnEnterTrigger.size(), 1u);
    player->setPosition(inside(tower_.ride[1]));
    steps(1);
    EXPECT_EQ(graph->var_12.get(), tower_.ride[1]);
}

// Every frame step publishes each variable under "<graph>.graph:<variable>" and under the variable's
// identifier; without a master the graphs simply run.
TEST_F(Frame, FrameStepsPublishTheVariablesToTheMaster) {
    steps(1);
    auto* master = make("Master", {})->addComponent<GraphMaster>();
    graph->etage = tower_.floors[1];
    steps(1);
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"lift_make_your_lift.graph:etage", "Floor1"},
        {"lift_make_your_lift.graph:13", "First Person Controller"},
        {"lift_make_your_lift.graph:BOTTOM", "PageDown"},
        {"lift_make_your_lift.graph:TOP", "PageUp"},
        {"lift_make_your_lift.graph:lift_make_your_lift", ""},
    };
    for (const auto& c : cases) {
        const std::string* v = master->value(c.key);
        ASSERT_TRUE(v) << c.key;
        EXPECT_EQ(*v, c.text) << c.key;
    }
    const std::string etageGuid(graph->variables()[0].guid);
    ASSERT_TRUE(master->value(etageGuid));
    EXPECT_EQ(*master->value(etageGuid), "Floor1");
    EXPECT_EQ(master->valueCount(), 2 * graph->variables().size());
}

TEST_F(Frame, AGraphForAnotherRuntimeIsRefused) {
    auto* master = make("Master", {})->addComponent<GraphMaster>();
    EXPECT_TRUE(graphVersionAccepted(GraphFrame::GeneratedFor, *engine));
    EXPECT_EQ(logged(LogLevel::Error), 0);
    EXPECT_FALSE(graphVersionAccepted("0.9", *engine));
    EXPECT_THAT(lines(LogLevel::Error),
                testing::ElementsAre("[visualscript] The generated code is not compatible with the current "
                                     "runtime, version 1.CMR"));
    EXPECT_EQ(master->editorPauses, 1);
    // What the wrapper does then: no graph, and every call of the engine passes over it.
    wrapper->ExposedVariables.reset();
    EXPECT_EQ(wrapper->graph(), nullptr);
    wrapper->BOTTOM(Key::A);
    EXPECT_EQ(wrapper->BOTTOM(), Key::None);
    steps(3);
}

// A copy of a wrapper (a template copy) gets a graph of its own, with the original's keys, and binds to
// the rider on its own.
TEST_F(Frame, ACopiedLiftGetsItsOwnGraphWithTheSameKeys) {
    Object* copy = engine->instantiate(wrapper->object(), {}, {});
    auto* c = copy->getComponent<lift_make_your_lift_Component>();
    ASSERT_TRUE(c);
    EXPECT_NE(c->ExposedVariables.get(), wrapper->ExposedVariables.get());
    EXPECT_EQ(c->TOP(), Key::PageUp);
    EXPECT_EQ(c->BOTTOM(), Key::PageDown);
    steps(1);
    EXPECT_EQ(player->getComponent<TriggerEvents>()->OnEnterTrigger.size(), 2u);
}
