// The options screen of the shipped gameplay scene, worked as a player works it: opened from the
// pause panel, sliders and toggles tapped, keys rebound by pressing them, the back key stepping out.
#include <fstream>

#include "OptionsFixture.h"
#include "gameplay/GameDialogs_KT70.h"
#include "platform/audio/AudioSystem.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/PlayerInput.h"
#include "platform/render/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

using namespace cb;
using namespace cbtest;

namespace {

// Works the options screen through taps and key presses and checks that a change shows up on its
// label, in the settings and in the part of the engine it controls. Most tests begin with
// openFromPause, which plays the scene, pauses it and taps the options button. Taps go through the
// UI hit test, so the panel or tab holding a control has to be showing on top before it is tapped.
// Frames are run between input and check, since the game reacts to input as its frames run.
class Options : public ShippedGameplay {
  protected:
    void openFromPause() {
        play();
        // While playing, Escape pauses; the options button sits on the panel this brings up. A
        // failed assertion in here ends only this helper, not the test that called it.
        press(Key::Escape);
        ASSERT_TRUE(active("/UICanvas/PausedPanel"));
        ASSERT_TRUE(tap(engine->findIncludingInactive("/UICanvas/PausedPanel/OptionsButton")));
        ASSERT_TRUE(options().isOpen());
    }
    // Looks among inactive objects too and asks for the whole chain of parents, so a panel under a
    // hidden parent counts as not active, and so does a path that leads nowhere.
    bool active(const std::string& path) {
        Object* o = engine->findIncludingInactive(path);
        return o && o->activeInHierarchy();
    }
    // Returns the text of one cell in the key list. A wrong row or device gives "(no cell)", so
    // that a comparison fails with a readable message instead of stopping on a null pointer.
    std::string label(const std::string& row, const char* device) {
        Object* cell = inOptions("Panel/Frame/Controls/List/" + row + "/" + device);
        const Text* t = cell ? cell->getComponentInChildren<Text>(true) : nullptr;
        return t ? t->text : "(no cell)";
    }
    // A cell counts as red when its text has the screen's own conflictColor, so the check holds
    // whatever colour the scene gives it. A missing cell counts as not red.
    bool red(const std::string& row, const char* device) {
        Object* cell = inOptions("Panel/Frame/Controls/List/" + row + "/" + device);
        return cell && cell->getComponentInChildren<Text>(true)->color == options().conflictColor;
    }
    // Taps a cell and presses a key for it.
    void rebind(const std::string& row, const char* device, Key key) {
        // The controls tab must be showing. The tap makes the screen wait for a key, the next key
        // pressed becomes the binding, and the closing frame lets the prompt go away before the
        // caller looks.
        ASSERT_TRUE(tap(inOptions("Panel/Frame/Controls/List/" + row + "/" + device))) << row;
        frames(1);
        ASSERT_TRUE(options().listening());
        press(key);
        frames(1);
    }
};

TEST_F(Options, ThePausePanelOpensItAndTheBackKeyStepsOutOneLayerAtATime) {
    openFromPause();
    EXPECT_TRUE(active("/UICanvas/PausedPanel")) << "the pause panel waits below";
    // Opening the options must not lift the pause, so game time stays stopped behind them.
    EXPECT_EQ(engine->time().timeScale, 0);
    // One press may close only one layer. The first leaves the game paused with its panel up, and
    // the second ends the pause and sets time running again.
    press(Key::Escape);
    EXPECT_FALSE(options().isOpen());
    EXPECT_TRUE(active("/UICanvas/PausedPanel"));
    EXPECT_EQ(manager().State, GameStates::Paused);
    press(Key::Escape);
    EXPECT_FALSE(active("/UICanvas/PausedPanel"));
    EXPECT_EQ(manager().State, GameStates::Start);
    EXPECT_EQ(engine->time().timeScale, 1);
}

TEST_F(Options, WhatIsChangedAppliesAtOnceAndClosingSavesIt) {
    openFromPause();
    // The music slider tapped a quarter of the way along.
    Object* music = inOptions("Panel/Frame/General/Music/MusicVolume");
    UiRect r;
    ASSERT_TRUE(uiScreenRect(*music, &r));
    // The tap position itself sets the value: a quarter of the width from the left edge gives
    // about 0.25. The small tolerance covers the rounding, and the label shows whole percent.
    ASSERT_TRUE(tapAt(*music, r.x0 + r.width() * 0.25f, r.centerY()));
    EXPECT_NEAR(settings().musicVolume, 0.25f, 0.01f);
    EXPECT_NEAR(AudioSystem::of(*engine)->groupVolume(AudioGroup::Music), 0.25f, 0.01f);
    EXPECT_EQ(options().musicValue->text, "25%");
    EXPECT_EQ(AudioSystem::of(*engine)->groupVolume(AudioGroup::Effects), 1) << "the effects keep theirs";

    ASSERT_TRUE(tap(inOptions("Panel/Frame/General/Subtitles/Subtitles")));
    EXPECT_TRUE(settings().subtitles);
    ASSERT_TRUE(tap(inOptions("Panel/Frame/General/MuteOnFocusLoss/MuteOnFocusLoss")));
    EXPECT_FALSE(AudioSystem::of(*engine)->muteWithoutFocus());
    // Applying the settings at start may already have asked for the window, so requests are
    // counted from here. Window mode, frame rate cap and window size each add one, which makes
    // asked + 3 after the three taps.
    const std::uint64_t asked = Screen::of(*engine).displayRequests();
    ASSERT_TRUE(tap(inOptions("Panel/Frame/General/WindowMode/WindowModeNext")));
    EXPECT_EQ(options().windowModeValue->text, "Borderless");
    EXPECT_EQ(Screen::of(*engine).display().window, WindowMode::Borderless);
    EXPECT_EQ(Screen::of(*engine).displayRequests(), asked + 1) << "the window is asked once";
    ASSERT_TRUE(tap(inOptions("Panel/Frame/General/FrameRateCap/FrameRateCapNext")));
    EXPECT_EQ(options().frameRateCapValue->text, "30 fps");
    ASSERT_TRUE(tap(inOptions("Panel/Frame/General/WindowSize/WindowSizeNext")));
    EXPECT_EQ(options().resolutionValue->text, "1366 x 768");
    EXPECT_EQ(Screen::of(*engine).displayRequests(), asked + 3);
    // Changes are in force by now but not yet on disk; leaving the screen is what writes the file.
    EXPECT_FALSE(std::filesystem::exists(PlayerSettings::of(*engine).file())) << "saved when it closes";

    ASSERT_TRUE(tap(inOptions("Panel/Frame/Back")));
    EXPECT_FALSE(options().isOpen());
    std::ifstream in(PlayerSettings::of(*engine).file());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    GameSettings saved;
    std::string error;
    // The file is read with the game's own parser and compared whole with the settings in force,
    // so a field lost or altered in writing shows up. Two fields are then compared with fixed
    // values as well.
    ASSERT_TRUE(readSettings(text, &saved, &error)) << error << "\n" << text;
    EXPECT_EQ(saved, settings());
    EXPECT_EQ(saved.windowMode, WindowMode::Borderless);
    EXPECT_EQ(saved.width, 1366);
}

TEST_F(Options, KeysAreReboundByPressingThemAndSharedKeysAreShown) {
    openFromPause();
    ASSERT_TRUE(tap(inOptions("Panel/Frame/ControlsTab")));
    EXPECT_EQ(label("Jump", "KeyboardMouse"), "Space");
    // An action with two keys shows both in one cell, joined by a slash; a stick is named as a
    // whole.
    EXPECT_EQ(label("MoveForward", "KeyboardMouse"), "W / Up");
    EXPECT_EQ(label("MoveForward", "Controller"), "Left stick");
    EXPECT_EQ(label("Fire", "Controller"), "RT");
    EXPECT_EQ(label("Reload", "KeyboardMouse"), "R");
    EXPECT_EQ(label("Reload", "Controller"), "X");

    rebind("Jump", "KeyboardMouse", Key::F);
    EXPECT_EQ(label("Jump", "KeyboardMouse"), "F");
    EXPECT_FALSE(options().listening());
    EXPECT_FALSE(options().prompt->activeSelf()) << "gone once the key is let go";
    EXPECT_TRUE(options().conflicts->text.empty());
    // Jump took F just before, so now both actions hold it. Both cells turn red, an action with a
    // key of its own does not, and the text below names the key and everyone sharing it.
    rebind("Fire", "KeyboardMouse", Key::F);
    EXPECT_TRUE(red("Jump", "KeyboardMouse"));
    EXPECT_TRUE(red("Fire", "KeyboardMouse"));
    EXPECT_FALSE(red("Aim", "KeyboardMouse"));
    EXPECT_NE(options().conflicts->text.find("F: Jump, Fire"), std::string::npos)
        << options().conflicts->text;
    // A conflict can also be with a default: Next weapon was never rebound here, yet it already
    // holds the button shown as Y.
    rebind("Pause", "Controller", Key::JoystickButton3);
    EXPECT_EQ(label("Pause", "Controller"), "Y");
    EXPECT_NE(options().conflicts->text.find("Y: Next weapon, Pause"), std::string::npos)
        << options().conflicts->text;

    // The back key gives up a wait for a key and leaves the screen open; so does the prompt's cancel,
    // whose click binds nothing.
    ASSERT_TRUE(tap(inOptions("Panel/Frame/Controls/List/Walk/KeyboardMouse")));
    frames(1);
    press(Key::Escape);
    EXPECT_FALSE(options().listening());
    EXPECT_TRUE(options().isOpen());
    EXPECT_EQ(label("Walk", "KeyboardMouse"), "Left Shift");
    ASSERT_TRUE(tap(inOptions("Panel/Frame/Controls/List/Walk/KeyboardMouse")));
    frames(1);
    UiRect cancel;
    ASSERT_TRUE(uiScreenRect(options().promptCancel->object(), &cancel));
    // The click is sent as a raw pointer move and mouse button, not through tap(), because a
    // waiting prompt also accepts mouse buttons as bindings. Over the cancel button, Mouse0 has to
    // cancel and not become the key for Walk.
    engine->input().pointerMoved(cancel.centerX(), cancel.centerY());
    press(Key::Mouse0);
    frames(1);
    EXPECT_FALSE(options().listening());
    EXPECT_EQ(label("Walk", "KeyboardMouse"), "Left Shift");
    // A mouse button binds, and its click lands on the prompt, not on what lies under it.
    rebind("Aim", "KeyboardMouse", Key::Mouse2);
    EXPECT_EQ(label("Aim", "KeyboardMouse"), "Middle mouse");

    // Back in play, F jumps.
    press(Key::Escape);
    // The first press closes the options and the second ends the pause, as in the layer test
    // above.
    press(Key::Escape);
    ASSERT_EQ(manager().State, GameStates::Start);
    auto* motor = manager().player->getComponent<CharacterMotor>();
    // The player has to be standing first; otherwise being off the ground after F would not prove
    // a jump. F is still shared with Fire here and must jump all the same.
    frames(30);
    ASSERT_TRUE(motor->isGrounded);
    press(Key::F);
    frames(2);
    EXPECT_FALSE(motor->isGrounded);

    // Reset: the defaults, nothing shared.
    options().Open();
    options().ShowControls();
    ASSERT_TRUE(tap(inOptions("Panel/Frame/Controls/Reset")));
    // The settings list only what differs from the defaults, so a reset empties the list, and the
    // remaps in the running input have to go with it.
    EXPECT_TRUE(settings().bindings.empty());
    EXPECT_TRUE(PlayerInput::of(*engine).remaps().empty());
    EXPECT_EQ(label("Jump", "KeyboardMouse"), "Space");
    EXPECT_TRUE(options().conflicts->text.empty());
}

TEST_F(Options, TheHudScalesAndMissionTextsGetSubtitles) {
    play();
    // This is a copy: editing it changes nothing until set() hands the whole of it back and
    // applies it.
    GameSettings s = settings();
    s.hudScale = 1.25f;
    s.subtitles = true;
    PlayerSettings::of(*engine).set(*engine, s);
    frames(1);
    // Only width and height grow; the depth scale stays 1.
    EXPECT_EQ(engine->find("/UICanvas/HealthBar")->localScale(), (Vec3{1.25f, 1.25f, 1}));
    EXPECT_EQ(engine->find("/UICanvas/PauseBtn")->localScale(), (Vec3{1.25f, 1.25f, 1}));
    // A new objective message comes up as a caption, and goes after a few seconds.
    auto* objective = engine->findIncludingInactive("/UICanvas/ObjectivePanel/Label")->getComponent<Text>();
    // The caption follows the text of the objective label, so writing to the label is enough to
    // stand for a new objective.
    objective->text = "Reach the gate";
    frames(1);
    ASSERT_TRUE(active("/UICanvas/Subtitle"));
    EXPECT_EQ(engine->findIncludingInactive("/UICanvas/Subtitle/Text")->getComponent<Text>()->text,
              "Reach the gate");
    // This is 360 frames, six seconds at 60 a second, longer than the caption stays up.
    engine->runFrames(6 * 60);
    EXPECT_FALSE(active("/UICanvas/Subtitle"));
    s.subtitles = false;
    s.hudScale = 1;
    PlayerSettings::of(*engine).set(*engine, s);
    // The text differs from the last one, so it would bring up a caption if subtitles were still
    // on.
    objective->text = "Find the tower";
    frames(1);
    EXPECT_FALSE(active("/UICanvas/Subtitle"));
    EXPECT_EQ(engine->find("/UICanvas/HealthBar")->localScale(), Vec3::one());
}

// Away from the game: a lost focus pauses as the player chose, the background and a pulled pad always,
// each through the pause the pause button gives; a dialog already up stays as it is.
TEST_F(Options, PlayPausesWhenThePlayerGoesAway) {
    // The background row pauses although pauseOnFocusLoss is off: that choice counts only for a
    // lost focus. Regaining focus pauses nothing.
    struct Case {
        const char* what;
        AppEvent event;
        bool pauseOnFocusLoss;
        bool pauses;
    } cases[] = {
        {"focus lost", AppEvent::FocusLost, true, true},
        {"focus lost, the player keeps playing", AppEvent::FocusLost, false, false},
        {"background", AppEvent::EnteredBackground, false, true},
        {"controller unplugged", AppEvent::ControllerLost, true, true},
        {"focus back", AppEvent::FocusGained, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh engine and folder by calling SetUp and TearDown by hand, inside
        // the pair the test framework runs anyway. The last TearDown then finds no engine and no
        // folder, which both of its steps accept.
        SetUp();
        GameSettings s = settings();
        s.pauseOnFocusLoss = c.pauseOnFocusLoss;
        PlayerSettings::of(*engine).set(*engine, s);
        play();
        // Taken after play(), so only lines written because of the event are searched for the
        // pause message.
        const std::size_t mark = Log::written();
        engine->input().appEvent(c.event);
        frames(1);
        EXPECT_EQ(manager().State, c.pauses ? GameStates::Paused : GameStates::Start);
        EXPECT_EQ(active("/UICanvas/PausedPanel"), c.pauses);
        EXPECT_EQ(engine->time().timeScale, c.pauses ? 0 : 1);
        int said = 0;
        for (const LogLine& l : Log::since(mark)) said += l.text.starts_with("paused: ");
        EXPECT_EQ(said, c.pauses ? 1 : 0);
        // Gone again while paused: nothing more happens.
        engine->input().appEvent(c.event);
        frames(1);
        EXPECT_EQ(active("/UICanvas/PausedPanel"), c.pauses);
        TearDown();
    }
}

}  // namespace
