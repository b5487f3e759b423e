// Animation controllers (parameters, states, transitions) and clip animations (wrap modes, speed,
// curves), advanced in game time.
#include "PresentationFixture.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/render/Light.h"

using namespace cb;

namespace {

// Carry names both a parameter and a state, so the two must be looked up separately. JumpBig plays
// once for 1.2 s and hands on to Idle, and can be entered from any state. Face has neither a
// default nor transitions, so it starts in Calm and moves only when told to play.
const char* kController = R"({
  "parameters": [{"name": "Carry", "type": "bool"}, {"name": "Speed", "type": "float"},
                 {"name": "Jump", "type": "trigger"}],
  "layers": [
    {"name": "Base", "default": "Idle",
     "states": [{"name": "Idle"}, {"name": "Carry"}, {"name": "Run"},
                {"name": "JumpBig", "length": 1.2, "loop": false, "next": "Idle"}],
     "transitions": [
       {"from": "Idle", "to": "Carry", "when": [{"param": "Carry", "is": true}]},
       {"from": "Carry", "to": "Idle", "when": [{"param": "Carry", "is": false}]},
       {"from": "Idle", "to": "Run", "when": [{"param": "Speed", "greater": 0.5}], "exitTime": 0.5},
       {"from": "Any", "to": "JumpBig", "when": [{"param": "Jump"}]}]},
    {"name": "Face", "states": [{"name": "Calm"}, {"name": "Angry"}]}]
})";

// Gives each test an engine and one object whose animator runs the controller above. Parsing is
// checked first, so a mistake in the text stops the test with the parser's own message.
class Animators : public ::testing::Test {
  protected:
    void SetUp() override {
        cbtest::presentationSetUp(engine);
        std::string error;
        controller = AnimatorController::parse(kController, &error);
        ASSERT_TRUE(controller) << error;
        // Parsed from a string, the controller has no file behind it. The path is set by hand
        // because the warning about an unknown parameter quotes it.
        controller->path = "animators/soldier.json";
        animator = engine.createObject("Soldier")->addComponent<Animator>();
        animator->controller.ptr = controller;
    }
    // Runs whole frames of 1/60 s. Adding 0.5 before the cast rounds to the nearest frame, so a
    // product that lands a hair under a whole number does not lose one; 0.25 s gives 15 frames.
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) engine.frame(1.0 / 60);
    }
    Engine engine;
    std::shared_ptr<AnimatorController> controller;
    Animator* animator = nullptr;
};

TEST_F(Animators, BooleanParametersMoveBetweenStates) {
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_EQ(animator->currentState(1), "Calm") << "a layer without a default starts in its first state";
    animator->setBool("Carry", true);
    // Setting a parameter changes no state by itself; transitions are looked at when a frame runs.
    engine.frame(1.0 / 60);
    EXPECT_TRUE(animator->getBool("Carry"));
    EXPECT_TRUE(animator->isInState("Carry"));
    animator->setBool("Carry", false);
    engine.frame(1.0 / 60);
    EXPECT_EQ(animator->currentState(), "Idle");
    // An exit time holds a transition until the state has played that far.
    animator->setFloat("Speed", 1);
    // Idle was entered again just before this. After 15 frames it is short of its exit time
    // although the speed condition already holds; 18 more bring it to 0.55 s and let the
    // transition through.
    seconds(0.25);
    EXPECT_EQ(animator->currentState(), "Idle");
    seconds(0.3);
    EXPECT_EQ(animator->currentState(), "Run");
}

TEST_F(Animators, PlayJumpsToAStateThatRunsOnInGameTime) {
    // Unlike a parameter, play changes the state at once, with no frame in between.
    EXPECT_TRUE(animator->play("JumpBig"));
    EXPECT_EQ(animator->currentState(), "JumpBig");
    engine.clock().setTimeScale(0);
    seconds(2);
    EXPECT_EQ(animator->currentState(), "JumpBig") << "no game time, no progress";
    engine.clock().setTimeScale(1);
    seconds(0.6);
    // 0.6 s of a 1.2 s state is half way. The tolerance of 0.02 is a little more than one frame,
    // which is about 0.014 of this state's length.
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 0.02f);
    // Brings the total to 1.3 s of game time, past the end at 1.2. The two seconds spent at time
    // scale 0 do not count.
    seconds(0.7);
    EXPECT_EQ(animator->currentState(), "Idle") << "played once through, then on to its next state";
    EXPECT_TRUE(animator->play("Angry", 1));
    EXPECT_EQ(animator->currentState(1), "Angry");
    // Emptied first so that the last line read below can only come from the failed play.
    Log::clear();
    // An unknown state is refused with false and a warning that names the object, and the layer
    // stays in the state it was in.
    EXPECT_FALSE(animator->play("Fly"));
    EXPECT_EQ(animator->currentState(), "Idle");
    ASSERT_FALSE(Log::lines().empty());
    EXPECT_EQ(Log::lines().back().text, "Animator on /Soldier: no state Fly");
}

TEST_F(Animators, TriggersFireOnceAndUnknownParametersAreReported) {
    animator->setTrigger("Jump");
    engine.frame(1.0 / 60);
    EXPECT_EQ(animator->currentState(), "JumpBig");
    // If the trigger stayed set, the transition from Any could fire again and restart the jump.
    EXPECT_FALSE(animator->getBool("Jump")) << "a trigger is used up by its transition";
    Log::clear();
    // The same unknown name is set twice with different values, yet one warning is expected. Code
    // that sets a parameter every frame would otherwise flood the log.
    animator->setBool("Carrying", true);
    animator->setBool("Carrying", false);
    ASSERT_EQ(Log::lines().size(), 1u) << "said once";
    EXPECT_EQ(Log::lines()[0].text,
              "Animator on /Soldier: controller animators/soldier.json has no parameter Carrying");
    // Without a controller the values are still kept, for code that only sets and reads them.
    Animator* bare = engine.createObject("Bare")->addComponent<Animator>();
    bare->setBool("Walk", true);
    EXPECT_TRUE(bare->getBool("Walk"));
    EXPECT_EQ(bare->currentState(), "");
}

TEST(AnimatorFiles, MistakesAreRefusedWithTheirPlace) {
    cbtest::presentationSetUp();
    // Each text holds one deliberate mistake, so the error can be traced to it. The error column
    // is the part of the message that has to appear, often the path to the faulty value, with list
    // positions counted from 0.
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {"[]", "expected an object"},
        {R"({"layers": []})", "/layers: expected a list of at least one layer"},
        {R"({"layers": [{"states": []}]})", "/layers/0/states: expected a list of at least one state"},
        {R"({"layers": [{"states": [{"name": "A", "next": "B"}]}]})", "state A goes next to no state B"},
        {R"({"layers": [{"default": "B", "states": [{"name": "A"}]}]})", "/layers/0/default: no state B"},
        {R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})", "two states named A"},
        {R"({"layers": [{"states": [{"name": "A", "length": 0}]}]})",
         "/layers/0/states/0/length: must be more than 0"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B"}]}]})",
         "/layers/0/transitions/0/to: no state B"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "when": [{"param": "X", "is": true}]}]}]})",
         "/layers/0/transitions/0/when/0/param: no parameter X"},
        {R"({"parameters": [{"name": "X", "type": "colour"}], "layers": [{"states": [{"name": "A"}]}]})",
         "/parameters/0/type"},
        {R"({"layers": [{"states": [{"name": "A", "speed": 2}]}]})", "/layers/0/states/0/speed: unknown key"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AnimatorController::parse(c.json, &error)) << c.json;
        // Searched for as a part of the message, so wording may be added around it without
        // breaking the test.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " -> " << error;
    }
}

// The numbers make poses easy to work out: the height is twice the time and the light's intensity
// half of it. A curve without a path moves the object that holds the animation, and "Lamp" is the
// child of that name.
const char* kDoor = R"({"name": "open", "length": 2, "curves": [
  {"property": "localPosition.y", "keys": [[0, 0], [2, 4]]},
  {"path": "Lamp", "property": "active", "keys": [[0, 0], [1, 1]]},
  {"path": "Lamp", "property": "Light.intensity", "keys": [[0, 0], [2, 1]]}]})";

// Builds a door with a lamp below it and both clips on the door, matching the paths used in the
// clip above.
class Clips : public ::testing::Test {
  protected:
    void SetUp() override {
        cbtest::presentationSetUp(engine);
        std::string error;
        open = AnimationClip::parse(kDoor, &error);
        ASSERT_TRUE(open) << error;
        // This clip gives no length, so its last key at 0.5 s decides it.
        shut = AnimationClip::parse(
            R"({"name": "shut", "curves": [{"property": "localScale.x", "keys": [[0, 1], [0.5, 2]]}]})",
            &error);
        ASSERT_TRUE(shut) << error;
        door = engine.createObject("Door");
        lamp = engine.createObject("Lamp", door);
        lamp->addComponent<Light>();
        // The lamp starts switched off, so the clip has to find and change an inactive child in
        // order to turn it on.
        lamp->setActive(false);
        anim = door->addComponent<Animation>();
        // Nothing may play before a test asks for it, or the times worked out below would be off.
        anim->playAutomatically = false;
        // Added in the opposite order to their parsing, so a list of names in the order shut, open
        // shows that the component's own order is used.
        anim->clips.push_back({"", shut});
        anim->clips.push_back({"", open});
    }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) engine.frame(1.0 / 60);
    }
    Engine engine;
    std::shared_ptr<AnimationClip> open, shut;
    Object* door = nullptr;
    Object* lamp = nullptr;
    Animation* anim = nullptr;
};

TEST_F(Clips, AClipPlaysOnceForwardSettingItsCurvesThenStops) {
    EXPECT_EQ(anim->clipNames(), (std::vector<std::string>{"shut", "open"})) << "in the component's order";
    EXPECT_NEAR(anim->state("open")->length(), 2, 1e-6);
    ASSERT_TRUE(anim->play("open"));
    // At 0.5 s the height is 1 and the lamp is still off. The next second brings the clip to 1.5
    // s, with height 3, intensity 0.75 and the lamp on, since its last key was at 1 s.
    seconds(0.5);
    EXPECT_NEAR(door->localPosition().y, 1, 1e-3);
    EXPECT_FALSE(lamp->activeSelf());
    seconds(1);
    EXPECT_NEAR(door->localPosition().y, 3, 1e-3);
    EXPECT_TRUE(lamp->activeSelf());
    EXPECT_NEAR(lamp->getComponent<Light>()->intensity, 0.75f, 1e-3);
    // Now 2.5 s have passed for a 2 s clip. The end pose has to be applied exactly, not left at
    // the last frame before the end, hence the tighter tolerance on the height.
    seconds(1);
    EXPECT_FALSE(anim->isPlaying("open"));
    EXPECT_NEAR(door->localPosition().y, 4, 1e-6) << "left at the end pose";
    EXPECT_EQ(anim->state("open")->time, 0) << "and rewound";
}

TEST_F(Clips, ANegativeSpeedFromTheEndPlaysItBackwards) {
    ASSERT_TRUE(anim->playWithSpeed("open", -1));
    EXPECT_NEAR(anim->state("open")->time, 2, 1e-6) << "starts from the end";
    // Half a second back from 2 s is 1.5 s, where the height is 3.
    seconds(0.5);
    EXPECT_NEAR(door->localPosition().y, 3, 1e-3);
    EXPECT_TRUE(anim->isPlaying());
    // Playing again while it runs goes on from where it is.
    anim->play("open");
    // With 1.5 s left to run backwards, 1.6 s is enough to reach the start. Had the second play
    // begun again from the end, or turned the clip forwards, it would still be running or stand at
    // another height.
    seconds(1.6);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_NEAR(door->localPosition().y, 0, 1e-6);
    // The same by hand, at double speed: the state's time and speed are the clip's to set.
    AnimationState* s = anim->state("open");
    s->speed = -2;
    // Play begins from the time the state holds, so a backward run needs it set to the end. Half a
    // second at speed -2 goes from 2 s to 1 s, where the height is 2.
    s->time = s->length();
    anim->play("open");
    seconds(0.5);
    EXPECT_NEAR(door->localPosition().y, 2, 1e-3);
}

TEST_F(Clips, WrapModesDecideWhatHappensAtTheEnd) {
    // The heights follow from a 2 s clip. At 2.5 s a loop is 0.5 s into its second round, height
    // 1, while ping-pong is on its way back at 1.5 s, height 3. At 3 s both clamping modes rest at
    // 4, and differ just in whether the clip still counts as playing.
    struct Case {
        WrapMode mode;
        double after;
        float y;
        bool playing;
    } cases[] = {
        {WrapMode::Loop, 2.5, 1, true},
        {WrapMode::PingPong, 2.5, 3, true},
        {WrapMode::ClampForever, 3, 4, true},
        {WrapMode::Once, 3, 4, false},
    };
    for (const Case& c : cases) {
        // Stops and rewinds what the case before left running. Without the rewind, ping-pong would
        // start from the loop's 0.5 s and stand at height 2 instead of 3.
        anim->stop();
        AnimationState* s = anim->state("open");
        s->wrapMode = c.mode;
        anim->play("open");
        seconds(c.after);
        EXPECT_NEAR(door->localPosition().y, c.y, 1e-3) << static_cast<int>(c.mode);
        EXPECT_EQ(anim->isPlaying("open"), c.playing) << static_cast<int>(c.mode);
    }
}

TEST_F(Clips, PlayingOneClipStopsTheOthersOnItsLayerUnlessAskedNot) {
    anim->play("shut");
    anim->play("open");
    EXPECT_FALSE(anim->isPlaying("shut"));
    // False leaves the other clips on the layer running.
    anim->play("shut", false);
    EXPECT_TRUE(anim->isPlaying("shut"));
    EXPECT_TRUE(anim->isPlaying("open"));
    engine.clock().setTimeScale(0);
    seconds(1);
    // No frame has run since open was played, apart from those at time scale 0, so it has not left
    // its first pose.
    EXPECT_NEAR(door->localPosition().y, 0, 1e-6) << "frozen game time holds clips too";
    engine.clock().setTimeScale(1);
    EXPECT_FALSE(anim->play("slam"));
}

TEST(ClipFiles, MistakesAreRefusedWithTheirPlace) {
    cbtest::presentationSetUp();
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"curves": [{"property": "localPosition.w", "keys": [[0, 1]]}]})",
         "unknown property localPosition.w"},
        {R"({"curves": [{"property": "Nothing.value", "keys": [[0, 1]]}]})", "no component type Nothing"},
        {R"({"curves": [{"property": "Light.color", "keys": [[0, 1]]}]})", "Light has no float field color"},
        {R"({"curves": [{"property": "active", "keys": [[1, 1], [0, 0]]}]})", "keys must go forward in time"},
        {R"({"curves": [{"property": "active", "keys": [[1]]}]})",
         "/curves/0/keys/0: expected [time, value]"},
        {R"({"wrapMode": "Sometimes"})", "/wrapMode"},
        {R"({"length": -1})", "/length"},
        {R"({"speed": 2})", "/speed: unknown key"},
    };
    // Property names are checked while parsing, with no object to animate yet, so a misspelt field
    // is reported on loading the clip and not when it first plays.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AnimationClip::parse(c.json, &error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " -> " << error;
    }
    std::string error;
    // No length is given, and the keys run from 0 to 3 s, so the length has to come out as 3.
    auto clip =
        AnimationClip::parse(R"({"curves": [{"property": "active", "keys": [[0, 0], [3, 1]]}]})", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_NEAR(clip->length, 3, 1e-6) << "without a length, the last key";
}

}  // namespace
