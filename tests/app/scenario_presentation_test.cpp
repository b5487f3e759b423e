// The presentation's scenario steps: what they accept, what they report.
#include <gtest/gtest.h>

#include <sstream>

#include "app/Scenario.h"
#include "app/Types.h"
#include "platform/backend/Presentation.h"

using namespace cb;

namespace {

const std::string kDir = CELLBLOCK_SOURCE_DIR "/tests/platform/presentation";

class PresentationSteps : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        registerAllTypes();
        engine.assets().setRoot(CELLBLOCK_SOURCE_DIR "/assets");
        installNullPresentation(engine, {480, 320});
    }
    int play(const std::string& body) {
        std::ostringstream out;
        const int status = scenario::run(engine, "scene load data/fixture_scene.json\nframes 1\n" + body,
                                         kDir + "/t.scenario", out);
        report = out.str();
        return status;
    }
    Engine engine;
    std::string report;
};

TEST_F(PresentationSteps, FailuresNameWhatWasExpectedAndWhatWasThere) {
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
    EXPECT_EQ(play("expect sound\n"), 2) << "a clip must be named";
}

TEST_F(PresentationSteps, AButtonWithNoRectangleOnScreenIsPressedDirectly) {
    EXPECT_EQ(play("set /UICanvas/PlayButton RectTransform sizeDelta [0, 0, 0]\n"
                   "set /UICanvas/Curtain Image raycastTarget true\n"
                   "tap /UICanvas/PlayButton\nexpect sound click\n"),
              0)
        << report;
}

}  // namespace
