// The consent pack's dialog: built with its links, shown over everything, closed once by Accept, and
// links opened only through the safe opener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/AudioTypes.h"
#include "platform/backend/Presentation.h"
#include "platform/consent/ConsentDialog.h"
#include "platform/engine/Application.h"
#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"

using namespace cb;

namespace {

class Consent : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        registerEngineTypes();
        registerRenderTypes();
        registerUiTypes();
        registerAudioTypes();
        registerConsentTypes();
        installNullPresentation(engine);
        Application::setLauncher([this](const std::vector<std::string>& argv, std::string*) {
            opened.push_back(argv);
            return true;
        });
    }
    void TearDown() override { Application::resetLauncher(); }

    // Taps the middle of a widget's rectangle through the UI's hit test, as a finger would.
    void tapOn(Object* o) {
        UiRect r;
        ASSERT_TRUE(uiScreenRect(*o, &r)) << o->path() << " has no rectangle on screen";
        EXPECT_NE(UiSystem::of(engine)->tap(r.centerX(), r.centerY()), nullptr) << o->path();
    }
    Object* part(ConsentDialog* d, const std::string& path) { return d->object().findChild(path); }

    Engine engine;
    std::vector<std::vector<std::string>> opened;
};

TEST_F(Consent, ShowsItsLinksAndClosesOnceOnAccept) {
    // A game canvas with a button below the dialog: the dialog's shade keeps taps from reaching it.
    Object* game = engine.createObject("Game");
    game->addComponent<Canvas>();
    Object* under = engine.createObject("Under", game);
    under->addComponent<RectTransform>()->stretch();
    under->addComponent<Image>();
    under->addComponent<Button>();

    ConsentDialog* d = ConsentDialog::create(engine);
    EXPECT_FALSE(d->object().activeSelf());
    d->setTermsOfServiceLink("").setPrivacyPolicyLink("https://cellblock.example/privacy");
    int closed = 0;
    d->show([&] { ++closed; });
    engine.frame(1.0 / 60);
    EXPECT_TRUE(d->showing());
    EXPECT_FALSE(part(d, "Panel/TermsButton")->activeSelf());
    EXPECT_TRUE(part(d, "Panel/PrivacyButton")->activeInHierarchy());
    EXPECT_EQ(uiHitTest(engine, 5, 5), nullptr);  // the shade, not the game's button

    tapOn(part(d, "Panel/PrivacyButton"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].back(), "https://cellblock.example/privacy");

    Ref<ConsentDialog> ref = d;
    tapOn(part(d, "Panel/AcceptButton"));
    EXPECT_EQ(closed, 1);
    d->Accept();  // again, as a second tap in the same frame would
    EXPECT_EQ(closed, 1);
    engine.frame(1.0 / 60);
    EXPECT_FALSE(ref);  // taken away
}

TEST_F(Consent, LinksShareTheRowAndOnlyWebAddressesOpen) {
    ConsentDialog* d = ConsentDialog::create(engine);
    d->setTermsOfServiceLink("https://cellblock.example/terms").setPrivacyPolicyLink("file:///etc/passwd");
    d->show(nullptr);
    engine.frame(1.0 / 60);
    UiRect terms, privacy;
    ASSERT_TRUE(uiScreenRect(*part(d, "Panel/TermsButton"), &terms));
    ASSERT_TRUE(uiScreenRect(*part(d, "Panel/PrivacyButton"), &privacy));
    EXPECT_LT(terms.x1, privacy.x0);  // side by side, not on top of each other

    const std::size_t mark = Log::written();
    d->OpenPrivacyPolicy();
    EXPECT_TRUE(opened.empty());
    ASSERT_FALSE(Log::since(mark).empty());
    EXPECT_EQ(Log::since(mark).back().text, "refused to open address: file:///etc/passwd");
    d->OpenTermsOfService();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].size(), 2u);  // the opener and the address, no shell
}

TEST_F(Consent, EveryButtonIsDrawnOnScreen) {
    ConsentDialog* d = ConsentDialog::create(engine);
    d->setTermsOfServiceLink("https://cellblock.example/terms")
        .setPrivacyPolicyLink("https://cellblock.example/p");
    d->show(nullptr);
    engine.frame(1.0 / 60);
    for (Button* b : d->object().getComponentsInChildren<Button>()) {
        UiRect r;
        EXPECT_TRUE(uiScreenRect(b->object(), &r)) << b->object().path();
        EXPECT_NE(b->getComponent<Image>(), nullptr) << b->object().path();
        EXPECT_GE(r.x0, 0);
        EXPECT_LE(r.x1, 1280);
    }
}

}  // namespace
