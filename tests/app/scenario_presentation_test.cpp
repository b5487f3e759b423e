// The presentation's scenario steps: what they accept, what they report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Scenario.h"
#include "app/Types.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backend/Presentation.h"

using namespace cb;

namespace {

// Scenario text is passed to the runner in memory under the path kDir + "/t.scenario"; the path
// names the text in reports and places it in this folder.
const std::string kDir = CELLBLOCK_SOURCE_DIR "/tests/scenarios/presentation";

// Holds one engine per test. The engine outlives a single play() call, while report holds just the
// latest run's output, so a test must check it before playing again.
class PresentationSteps : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        registerAllTypes();
        engine.assets().setRoot(CELLBLOCK_SOURCE_DIR "/assets");
        // The off-screen case depends on this size: it sets the button's anchored x to 400 and
        // expects the middle to fall outside a 480 x 320 screen.
        installNullPresentation(engine, {480, 320});
    }
    int play(const std::string& body) {
        std::ostringstream out;
        const int status = scenario::run(engine, "scene load scenes/fixture_scene.json\nframes 1\n" + body,
                                         kDir + "/t.scenario", out);
        report = out.str();
        return status;
    }
    Engine engine;
    std::string report;
};

TEST_F(PresentationSteps, FailuresNameWhatWasExpectedAndWhatWasThere) {
    // These bodies are well formed but fail when run, hence status 1. The second taps first so
    // that the click really starts, then expects silence. The curtain case makes the image catch
    // hits, so the tap meets it before the button.
    struct Case {
        const char* body;
        const char* said;
    } cases[] = {
        {"expect sound click\n", "sounds started: none"},
        {"tap /UICanvas/PlayButton\nexpect no-sound click\n", "sounds started: sounds/click.wav"},
        {"expect text /UICanvas/TitlePanel/Title \"Cellblock\"\n", "\"CELLBLOCK\""},
        {"expect text /UICanvas/Loading \"x\"\n", "a Text on /UICanvas/Loading"},
        {"expect fill /UICanvas/Loading 0.3\n", "fill 0.25"},
        {"expect fill /UICanvas/TitlePanel/Title 1\n", "an Image on /UICanvas/TitlePanel/Title"},
        {"set /UICanvas/Curtain Image raycastTarget true\ntap /UICanvas/PlayButton\n",
         "something that is not a button covers it"},
        {"set /UICanvas/PlayButton RectTransform anchoredPosition [400, 20, 0]\ntap /UICanvas/PlayButton\n",
         "its middle is off screen"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(play(c.body), 1) << c.body << report;
        EXPECT_NE(report.find(c.said), std::string::npos) << c.body << report;
    }
}

TEST_F(PresentationSteps, ATapReachesAnUncoveredButtonThroughTheHitTest) {
    EXPECT_EQ(play("tap /UICanvas/PlayButton\nexpect sound click\n"), 0) << report;
    EXPECT_EQ(play("set /UICanvas/PlayButton Button interactable false\ntap /UICanvas/PlayButton\n"), 1)
        << report;
    EXPECT_NE(report.find("not interactable"), std::string::npos) << report;
    // Status 2, not 1: the step is rejected as written, before there is any sound to compare.
    EXPECT_EQ(play("expect sound\n"), 2) << "a clip must be named";
}

// A player cannot press what has no place on screen, so neither can a tap: it says why and calls nothing.
TEST_F(PresentationSteps, AButtonWithNoRectangleOnScreenCannotBeTapped) {
    const std::filesystem::path scene =
        std::filesystem::temp_directory_path() / ("cb_no_rect_" + std::to_string(::getpid()) + ".json");
    // The three buttons share this working click handler, which plays the clip on the object with
    // id "click". Silence after a tap therefore shows that no handler was called.
    const std::string click =
        R"({"type": "Button", "onClick": [{"target": "#click", "component": "AudioSource",
                                  "op": "Play"}]})";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the scenario loads it.
    std::ofstream(scene) << R"({"objects": [
        {"name": "Click", "id": "click", "components": [{"type": "AudioSource", "clip": "asset:sounds/click.wav",
                                                         "playOnAwake": false}]},
        {"name": "UICanvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Bare", "components": [)"
                         << click << R"(]},
            {"name": "Flat", "components": [{"type": "RectTransform", "sizeDelta": [0, 40, 0]}, )"
                         << click << R"(]},
            {"name": "Off", "components": [{"type": "Canvas", "enabled": false}], "children": [
                {"name": "Hidden", "components": [{"type": "RectTransform"}, )"
                         << click << R"(]}]}]}]})";
    struct Case {
        const char* path;
        const char* said;
    } cases[] = {
        {"/UICanvas/Bare", "it has no RectTransform"},
        {"/UICanvas/Flat", "its rectangle is empty (0 x 40)"},
        {"/UICanvas/Off/Hidden", "it is not below an enabled canvas"},
    };
    AudioSystem* audio = AudioSystem::of(engine);
    for (const Case& c : cases) {
        // Taken anew for each case, so the check below looks just at sounds started by this tap.
        const std::size_t mark = audio->mark();
        std::ostringstream out;
        const std::string text = "scene load " + scene.string() + "\nframes 1\ntap " + c.path + "\n";
        EXPECT_EQ(scenario::run(engine, text, kDir + "/t.scenario", out), 1) << c.path << out.str();
        EXPECT_NE(out.str().find(std::string(c.path) + " on screen"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find(c.said), std::string::npos) << out.str();
        EXPECT_FALSE(audio->startedSince(mark, "click")) << c.path;
    }
    std::filesystem::remove(scene);
}

}  // namespace
