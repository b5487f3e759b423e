// The node library's nodes, each on its own: what its outputs read and what it does to the scene for the
// inputs the graphs give, and the warnings for inputs they do not expect.
#include <gmock/gmock.h>

#include "WorldFixture.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animation.h"
#include "platform/visualscript/AddForce.h"
#include "platform/visualscript/CompareObjects.h"
#include "platform/visualscript/ConvertListToString.h"
#include "platform/visualscript/GetAnimationState.h"
#include "platform/visualscript/GetAnimations.h"
#include "platform/visualscript/GetChildrenByName.h"
#include "platform/visualscript/GetObjectFromList.h"
#include "platform/visualscript/GetParent.h"
#include "platform/visualscript/HasTag.h"
#include "platform/visualscript/InputEventsFilter.h"
#include "platform/visualscript/MoveToLocationRelative.h"
#include "platform/visualscript/PlayAnimation.h"
#include "platform/visualscript/Teleport.h"
#include "platform/visualscript/VisualScriptTypes.h"

using namespace cb;
using namespace cb::nodes;
using namespace cbtest;

namespace {

// Warnings are read from the log starting at `mark`, so a test that loops over cases moves `mark`
// forward when it wants a count per case, and leaves it alone when it wants the total.
class Nodes : public WorldTest {
  public:
    // The animation types are needed too, because AnimationNodes below inherits this override and
    // puts an Animation component on its gate.
    void registerTypes() override {
        registerAnimTypes();
        registerVisualScriptTypes();
    }
    // Filters the log entries since `mark` down to the warnings' texts, in the order they were
    // logged. It does not move `mark`, so a second call returns the earlier warnings again along
    // with any new ones.
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (const LogLine& l : Log::since(mark)) {
            if (l.level == LogLevel::Warning) out.push_back(l.text);
        }
        return out;
    }
    // Names need not be unique: the compare test makes three objects called "Guard" that differ
    // only in identity and tag.
    Object* tagged(const std::string& name, const std::string& tag) {
        Object* o = make(name, {});
        o->setTag(tag);
        return o;
    }
};

}  // namespace

// With neither flag set, only the very same object counts as the same. With both set, tag and name
// must both match: guard and guardAlly share a name but carry "enemy" and "Player", so they are
// different. An empty input makes the result Different and logs one warning per empty side, so two
// empty inputs give two warnings and still do not count as the same.
TEST_F(Nodes, CompareObjectsByIdentityTagOrName) {
    Object* guard = tagged("Guard", "enemy");
    Object* guard2 = tagged("Guard", "enemy");
    Object* guardAlly = tagged("Guard", "Player");
    Object* cook = tagged("Cook", "enemy");
    struct Case {
        Object *a, *b;
        bool byTag, byName, same;
        int warnings;
    } cases[] = {
        {guard, guard, false, false, true, 0},     {guard, guard2, false, false, false, 0},
        {guard, guard2, false, true, true, 0},     {guard, guardAlly, false, true, true, 0},
        {guard, guardAlly, true, true, false, 0},  {guard, cook, true, false, true, 0},
        {guard, cook, true, true, false, 0},       {nullptr, guard, false, true, false, 1},
        {nullptr, nullptr, false, true, false, 2},
    };
    for (const Case& c : cases) {
        // Moves the mark per case; otherwise the warnings of the earlier empty-input case would be
        // added to those of the next one.
        mark = Log::written();
        CompareObjects n;
        n.A = c.a;
        n.B = c.b;
        n.CompareByTag = c.byTag;
        n.CompareByName = c.byName;
        n.In();
        SCOPED_TRACE(testing::Message() << nodes::nameOf(c.a) << " / " << nodes::nameOf(c.b) << " tag "
                                        << c.byTag << " name " << c.byName);
        EXPECT_EQ(n.Same, c.same);
        EXPECT_EQ(n.Different, !c.same);
        EXPECT_EQ(warnings().size(), static_cast<std::size_t>(c.warnings));
    }
}

// Get parent passes on through Out even without a parent, so the next node's own warning shows it.
TEST_F(Nodes, GetParentAlwaysPassesOn) {
    Object* floor = make("Floor", {});
    Object* zone = make("Zone", {}, floor);
    GetParent n;
    // The object given here is the one the warnings name as "graph on /Graphs".
    n.SetParent(make("Graphs", {}));
    n.Target = zone;
    n.In();
    EXPECT_EQ(n.Parent.get(), floor);
    EXPECT_TRUE(n.Out);
    EXPECT_TRUE(warnings().empty());
    n.Target = floor;
    n.In();
    // The node still held the floor from the previous run, so this also checks that a target
    // without a parent clears the old result.
    EXPECT_FALSE(n.Parent);
    EXPECT_TRUE(n.Out);
    n.Target = nullptr;
    n.In();
    EXPECT_TRUE(n.Out);
    EXPECT_THAT(warnings(),
                testing::ElementsAre("[visualscript] Get Parent (graph on /Graphs): /Floor has no parent",
                                     "[visualscript] Get Parent (graph on /Graphs): the target is empty"));
}

// The recursive search goes depth first: car's own child `inner` comes before car's later sibling
// `second`. The target itself is not part of the result, and finding nothing is no reason for a
// warning; only an empty target is.
TEST_F(Nodes, GetChildrenByNameCollectsInChildOrder) {
    Object* root = make("Lift", {});
    Object* car = make("lift_active", {}, root);
    make("lift_rail", {}, root);
    Object* inner = make("lift_active", {}, car);
    Object* second = make("lift_active", {}, root);
    struct Case {
        Object* target;
        NameSearch search;
        bool recursive;
        std::vector<Object*> children;
        int warnings;
    } cases[] = {
        {root, NameSearch::Matches, false, {car, second}, 0},
        {root, NameSearch::Matches, true, {car, inner, second}, 0},
        {root, NameSearch::Includes, false, {car, root->child(1), second}, 0},
        {car, NameSearch::Matches, false, {inner}, 0},
        {inner, NameSearch::Matches, false, {}, 0},
        {nullptr, NameSearch::Matches, false, {}, 1},
    };
    for (const Case& c : cases) {
        mark = Log::written();
        GetChildrenByName n;
        n.Target = c.target;
        // The full name goes with the exact match. The part "lift_" goes with Includes and is
        // found in all three direct children of the root, so lift_rail joins the two lift_active
        // objects.
        n.Name = c.search == NameSearch::Matches ? "lift_active" : "lift_";
        n.SearchMethod = c.search;
        n.Recursive = c.recursive;
        n.In();
        std::vector<Object*> got;
        for (const Ref<Object>& r : n.Children) got.push_back(r.get());
        SCOPED_TRACE(nameOf(c.target));
        EXPECT_EQ(got, c.children);
        EXPECT_EQ(n.ChildrenCount, static_cast<int>(c.children.size()));
        EXPECT_EQ(n.FirstChild.get(), c.children.empty() ? nullptr : c.children.front());
        EXPECT_EQ(n.ChildrenFound, !c.children.empty());
        EXPECT_EQ(n.ChildrenNotFound, c.children.empty());
        EXPECT_TRUE(n.Out);
        EXPECT_EQ(warnings().size(), static_cast<std::size_t>(c.warnings));
    }
}

// An object has a single tag, so HasAllTags holds only if every listed tag equals it: {"push",
// "enemy"} on a "push" crate gives any but not all. An empty list gives all but not any, as there
// is nothing to contradict the first and nothing to satisfy the second. An empty target gives
// neither.
TEST_F(Nodes, HasTagWantsTheOneTagToMatchEveryListedTag) {
    Object* crate = tagged("Crate", "push");
    struct Case {
        Object* target;
        std::vector<std::string> tags;
        bool all, any;
    } cases[] = {
        {crate, {"push"}, true, true},           {crate, {"enemy"}, false, false},
        {crate, {"push", "enemy"}, false, true}, {crate, {}, true, false},
        {nullptr, {"push"}, false, false},
    };
    for (const Case& c : cases) {
        HasTag n;
        n.Target = c.target;
        n.Tags = c.tags;
        n.In();
        EXPECT_EQ(n.HasAllTags, c.all) << testing::PrintToString(c.tags);
        EXPECT_EQ(n.HasAnyTag, c.any) << testing::PrintToString(c.tags);
    }
    // `mark` stays put during the loop, so this is the total of the five cases: the empty target
    // warns, while unmatched tags and an empty tag list do not.
    EXPECT_EQ(warnings().size(), 1u);
}

TEST_F(Nodes, TeleportPlacesThePresentTargetsAtTheDestination) {
    Object* a = make("A", {1, 1, 1});
    Object* b = make("B", {2, 2, 2});
    Object* spot = make("Spot", {5, 6, 7});
    spot->setRotation(Quat::euler(0, 90, 0));
    // The destroyed object sits between the two live targets, so b is reached only if the node
    // skips the gone entry and carries on.
    Ref<Object> gone(make("Gone", {}));
    engine->destroyImmediate(gone.get());
    Teleport n;
    n.Target = {a, gone, b};
    n.Destination = spot;
    n.In();
    EXPECT_EQ(a->position(), spot->position());
    EXPECT_EQ(b->position(), spot->position());
    EXPECT_EQ(a->rotation(), Quat{}) << "rotation only when asked";
    n.UpdateRotation = true;
    n.In();
    EXPECT_LT(angleBetween(a->rotation(), spot->rotation()), 0.01f);
    n.Destination = nullptr;
    // Moves a away from the destination first, so that a teleport taking place without a
    // destination would show in its position.
    a->setPosition({});
    n.In();
    EXPECT_EQ(a->position(), Vec3{});
    // The destroyed target was in the list for all three runs and added no warning; the single one
    // belongs to the run with the empty destination.
    EXPECT_EQ(warnings().size(), 1u);
}

// From where the targets are at the start to the source's position plus the offset, at constant speed;
// the end follows the source; Finished once; cancel stops where they are; a restart starts over.
TEST_F(Nodes, MoveToLocationRelativeRunsStopsAndRestarts) {
    Object* car = make("Car", {0, 0, 0});
    Object* source = make("Zone", {0, 2, 0});
    MoveToLocationRelative n;
    int finished = 0;
    n.Finished.add(this, [&] { ++finished; });
    n.Target = {car};
    n.Location = {0, 3, 0};
    n.Source = source;
    n.TotalTime = 2;
    n.In();
    EXPECT_TRUE(n.Out);
    EXPECT_TRUE(n.running());
    // The end is the source's (0, 2, 0) plus the offset (0, 3, 0), so y = 5. After 0.5 of 2
    // seconds a quarter of the way is done: 5 * 0.25 = 1.25.
    n.advance(0.5f);
    EXPECT_EQ(car->position(), (Vec3{0, 1.25f, 0}));
    source->setPosition({4, 2, 0});  // the end moves with the source
    // Half of the time is now used and the end has become (4, 5, 0). The position is taken between
    // the original start (0, 0, 0) and the new end, giving (2, 2.5, 0), not by adding on to the
    // last position.
    n.advance(0.5f);
    EXPECT_EQ(car->position(), (Vec3{2, 2.5f, 0}));
    // Far more time than is left: the move stops exactly at the end instead of running past it.
    n.advance(5);
    EXPECT_EQ(car->position(), (Vec3{4, 5, 0}));
    EXPECT_EQ(finished, 1);
    n.advance(1);
    EXPECT_EQ(finished, 1) << "once";

    // A restart goes from where the car is now, with the whole time.
    source->setPosition({0, 0, 0});
    // The new start is (4, 5, 0) and the new end (0, 3, 0), so one of the two seconds leads to the
    // midpoint (2, 4, 0).
    n.In();
    n.advance(1);
    EXPECT_EQ(car->position(), (Vec3{2, 4, 0}));
    n.Cancel();
    EXPECT_TRUE(n.cancelled());
    n.advance(1);
    EXPECT_EQ(car->position(), (Vec3{2, 4, 0}));
    EXPECT_EQ(finished, 1) << "a cancelled move never finishes";

    // No time: the targets are placed at once, and nothing finishes. No source: nothing happens.
    n.TotalTime = 0;
    n.In();
    EXPECT_EQ(car->position(), (Vec3{0, 3, 0}));
    n.advance(1);
    EXPECT_EQ(finished, 1);
    n.Source = nullptr;
    n.TotalTime = 2;
    n.In();
    EXPECT_FALSE(n.running());
    EXPECT_EQ(car->position(), (Vec3{0, 3, 0}));
}

// KeyDown and KeyUp hold for the one frame in which the key changes. KeyHeld covers the frame of
// the press and the following ones, but not the frame of the release.
TEST_F(Nodes, InputEventsFilterReadsTheKeyOfThisFrame) {
    InputEventsFilter n;
    n.KeyCode = Key::Mouse0;
    Input& in = engine->input();
    struct Step {
        int change;  // 1 down, -1 up, 0 none, before the frame
        bool down, held, up;
    } script[] = {
        {1, true, true, false}, {0, false, true, false}, {-1, false, false, true}, {0, false, false, false}};
    for (const Step& s : script) {
        if (s.change) in.keyEvent(Key::Mouse0, s.change > 0);
        // The order matters: the key change is sent before the frame that takes it up, and the
        // node is run after that frame, because it reads the input state as that frame left it.
        engine->frame(1.0 / 60);
        n.In(in);
        EXPECT_EQ(n.KeyDown, s.down);
        EXPECT_EQ(n.KeyHeld, s.held);
        EXPECT_EQ(n.KeyUp, s.up);
    }
}

// The force is (1, 0, 0), the mass 2 and the step 0.02 s. Scale 10 gives 10 / 2 * 0.02 = 0.1; the
// Impulse set in that case is ignored because UseForceMode is off, or the result would be 5. Scale
// 0 gives 1 / 2 * 0.02 = 0.01, so it counts as 1. The last case does use its impulse: 1 / 2 = 0.5.
TEST_F(Nodes, AddForceScalesTheForceAndUsesTheDefaultModeUnlessTold) {
    struct Case {
        float scale;
        bool useMode;
        ForceMode mode;
        float velocity;  // after one step, mass 2: a force of F gives F / 2 * 0.02, an impulse F / 2
    } cases[] = {{10, false, ForceMode::Impulse, 0.1f},
                 {0, false, ForceMode::Force, 0.01f},
                 {1, true, ForceMode::Impulse, 0.5f}};
    for (const Case& c : cases) {
        // Gives the case a world of its own, so velocities and objects of one case cannot reach
        // the next.
        SetUp();
        Object* crate = make("Crate", {});
        auto* rb = body(crate, false);
        rb->mass = 2;
        steps(1);
        AddForce n;
        n.Target = crate;
        n.Force = {1, 0, 0};
        n.Scale = c.scale;
        n.UseForceMode = c.useMode;
        n.Mode = c.mode;
        n.In();
        steps(1);
        EXPECT_NEAR(rb->velocity.x, c.velocity, 1e-4f) << "scale " << c.scale;
        TearDown();
    }
    // The loop's last TearDown removed the world; the rest of the test, and the TearDown that
    // gtest runs after it, need a new one.
    SetUp();
    AddForce n;
    // This object gets no Rigidbody. The node has nothing to push, so it warns, yet still passes
    // on through Out.
    n.Target = make("Wall", {});
    n.In();
    EXPECT_TRUE(n.Out);
    EXPECT_EQ(warnings().size(), 1u);
}

namespace {

// Adds a gate whose Animation holds three clips of 2 seconds. The times and normalized positions
// expected in the tests below follow from that length.
class AnimationNodes : public Nodes {
  public:
    void SetUp() override {
        Nodes::SetUp();
        gate = make("Gate", {});
        animation = gate->addComponent<Animation>();
        // Set before the first step, so that no clip is running until a test plays one; the check
        // that "rest" is not playing relies on it.
        animation->playAutomatically = false;
        for (const char* name : {"rest", "raise", "lower"}) {
            auto clip = std::make_shared<AnimationClip>();
            clip->name = name;
            clip->length = 2;
            animation->clips.push_back({std::string("clips/") + name + ".json", clip});
        }
        steps(1);
    }
    Object* gate = nullptr;
    Animation* animation = nullptr;
};

}  // namespace

// A target without the clip gets a warning and does not keep the others from playing, nor does it
// hold back Finished. A negative factor starts the clip at its end, here at 2 seconds, and plays
// it down to 0.
TEST_F(AnimationNodes, PlayAnimationSetsSpeedAndStartAndFinishesOnce) {
    PlayAnimation n;
    int finished = 0;
    n.Finished.add(this, [&] { ++finished; });
    Object* bare = make("Bare", {});
    n.Target = {gate, bare};
    n.Animation = "raise";
    n.SpeedFactor = -2;
    n.In();
    AnimationState* s = animation->state("raise");
    EXPECT_TRUE(s->playing);
    EXPECT_FLOAT_EQ(s->speed, -2);
    EXPECT_FLOAT_EQ(s->time, 2) << "backwards from the end";
    EXPECT_EQ(warnings(), std::vector<std::string>{
                              "[visualscript] Play Animation: /Bare has no animation clip named \"raise\""});
    n.advance();
    EXPECT_EQ(finished, 0);
    // 51 steps of 0.02 s at speed 2 cover 2.04 s of the clip, just beyond its 2 s, so the end is
    // passed without depending on rounding.
    steps(51);  // 1.02 s at twice the speed
    n.advance();
    EXPECT_FALSE(s->playing);
    EXPECT_EQ(finished, 1);
    n.advance();
    EXPECT_EQ(finished, 1);

    n.SpeedFactor = 0;  // counts as 1
    n.In();
    EXPECT_FLOAT_EQ(s->speed, 1);
    EXPECT_FLOAT_EQ(s->time, 0);
    EXPECT_FALSE(animation->state("rest")->playing);
}

// The filter matches anywhere in the name: "r" keeps "lower", which only ends in it, and "ai"
// leaves just "raise". An unset filter keeps all the clips, in the order they were added.
TEST_F(AnimationNodes, AnimationNamesStateAndListNodesReadTheClips) {
    GetAnimations names;
    names.Target = gate;
    names.In();
    EXPECT_EQ(names.Animations, (std::vector<std::string>{"rest", "raise", "lower"}));
    names.Filter = "r";
    names.In();
    EXPECT_EQ(names.Animations, (std::vector<std::string>{"rest", "raise", "lower"}));
    names.Filter = "ai";
    names.In();
    EXPECT_EQ(names.Animations, (std::vector<std::string>{"raise"}));

    animation->play("lower");
    // 25 steps of 0.02 s are 0.5 s, a quarter of the 2 s clip, hence the normalized position 0.25
    // below.
    steps(25);
    GetAnimationState state;
    state.Target = gate;
    state.Animation = "lower";
    state.In();
    EXPECT_TRUE(state.Out);
    EXPECT_NEAR(state.NormalizedPosition, 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(state.AnimLength, 2);
    EXPECT_FLOAT_EQ(state.Speed, 1);
    EXPECT_FLOAT_EQ(state.Weight, 1);
    // No clip has this name. The same node is reused, so the length of 2 read before must go back
    // to 0 as well as Out turning false.
    state.Animation = "open";
    state.In();
    EXPECT_FALSE(state.Out);
    EXPECT_EQ(state.AnimLength, 0);
    EXPECT_EQ(warnings().size(), 1u);
}

TEST_F(Nodes, GetObjectFromListTakesTheElementAtTheIndex) {
    GetObjectFromList n;
    n.ObjectList = {Value::of("rest"), Value::of("raise")};
    for (int index : {0, 1}) {
        n.Index = index;
        n.In();
        EXPECT_TRUE(n.Out);
        EXPECT_EQ(n.SelectedObject.s, n.ObjectList[static_cast<std::size_t>(index)].s);
    }
    // 2 is the first index past a list of two. The node still holds "raise" from the loop above,
    // so the check for none shows that a bad index clears the selection.
    for (int index : {2, -1}) {
        n.Index = index;
        n.In();
        EXPECT_FALSE(n.Out);
        EXPECT_TRUE(n.SelectedObject.isNone());
    }
    EXPECT_THAT(warnings(),
                testing::ElementsAre(
                    "[visualscript] Get Object From List: index 2 is outside the list of 2 elements",
                    "[visualscript] Get Object From List: index -1 is outside the list of 2 elements"));
}

// Objects and components are both written with the object's name, followed by their type in
// brackets unless CleanNames is set; plain strings stay as they are. An empty value adds no text
// but keeps its place, which is why "3|True|0.5|" ends in a delimiter. A single element gets no
// delimiter, and an empty list gives an empty text.
TEST_F(Nodes, ConvertListToStringJoinsTheTextsOfTheElements) {
    Object* crate = make("Crate", {});
    auto* rb = body(crate);
    struct Case {
        std::vector<Value> list;
        std::string delimiter;
        bool clean;
        std::string text;
    } cases[] = {
        {{Value::of("raise")}, ",", true, "raise"},
        {{Value::of("a"), Value::of("b"), Value::of("c")}, ", ", true, "a, b, c"},
        {{Value::of(crate), Value::of(rb)}, ",", false, "Crate (Object),Crate (Rigidbody)"},
        {{Value::of(crate), Value::of(rb)}, ",", true, "Crate,Crate"},
        {{Value::of(3), Value::of(true), Value::of(0.5f), Value()}, "|", true, "3|True|0.5|"},
        {{}, ",", true, ""},
    };
    for (const Case& c : cases) {
        ConvertListToString n;
        n.Target = c.list;
        n.Delimiter = c.delimiter;
        n.CleanNames = c.clean;
        n.In();
        EXPECT_EQ(n.Result, c.text);
        EXPECT_TRUE(n.Out);
    }
}
