// The presentation side of two engines in one process: cameras, listeners, the audio pause, the
// screen, drawing settings and the default font belong to each engine.
#include <gtest/gtest.h>

#include "PresentationFixture.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"
#include "platform/ui/Font.h"

using namespace cb;

TEST(TwoEngines, RostersAndSettingsAreEachEnginesOwn) {
    Engine a, b;
    cbtest::presentationSetUp(a);
    installNullPresentation(a, {800, 600});
    installNullPresentation(b, {320, 240});
    EXPECT_EQ(Screen::of(a).width(), 800);
    EXPECT_EQ(Screen::of(b).width(), 320);

    Object* eye = a.createObject("Eye");
    eye->setTag("MainCamera");
    auto* cam = eye->addComponent<Camera>();
    auto* ears = b.createObject("Ears")->addComponent<AudioListener>();
    EXPECT_EQ(Camera::main(a), cam);
    EXPECT_EQ(Camera::main(b), nullptr);
    EXPECT_TRUE(Camera::allCameras(b).empty());
    EXPECT_EQ(AudioListener::active(b), ears);
    EXPECT_EQ(AudioListener::active(a), nullptr);

    AudioListener::setPause(a, true);
    AudioListener::setVolume(b, 0.5f);
    EXPECT_TRUE(AudioSystem::of(a)->paused());
    EXPECT_FALSE(AudioSystem::of(b)->paused());
    EXPECT_FLOAT_EQ(AudioListener::volume(a), 1);

    RenderSettings::of(a).ambientLight = Color{1, 0, 0, 1};
    EXPECT_EQ(RenderSettings::of(b).ambientLight, (Color{0.25f, 0.26f, 0.30f, 1}));

    // a reads the repository's assets; b has no asset folder and falls back to the system's font.
    const std::shared_ptr<Font> fontA = Font::defaultFont(a);
    ASSERT_TRUE(fontA);
    EXPECT_EQ(fontA->path, "fonts/DejaVuSans.ttf");
    EXPECT_EQ(Font::defaultFont(a), fontA) << "looked for once";
    EXPECT_NE(Font::defaultFont(b), fontA);
}
