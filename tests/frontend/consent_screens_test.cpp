// The consent screen for personalised ads, the privacy-policy dialog of the first start, and the
// privacy text.
#include "FrontendFixture.h"
#include "core/StoreKeys.h"
#include "frontend/gdpr.h"
#include "frontend/permissionDialogue.h"
#include "frontend/privacypolicy.h"
#include "platform/consent/ConsentDialog.h"

using namespace cb;

namespace cbtest {
namespace {

// Builds the least scene permissionDialogue can work on: Continue starts inactive and Answers
// active, so a test can see the two swap once an answer is given. The store keys and the next
// scene keep the component's own defaults, which most tests here count on.
void buildConsent(Engine& e) {
    auto* screen = e.createObject("Consent")->addComponent<permissionDialogue>();
    screen->privacyURL = "https://cellblock.example/privacy";
    screen->privacyText = e.createObject("Question")->addComponent<Text>();
    screen->privacyText->text = "May we show you ads picked for you?";
    screen->closeButton = inactiveObject(e, "Continue");
    screen->consentButtonsPanel = e.createObject("Answers");
}

class ConsentScreen : public FrontendTest {
  protected:
    // This only assigns the scene's builder. Nothing is built until a test calls load(2), so a
    // test can still put another builder in its place first.
    void SetUp() override {
        FrontendTest::SetUp();
        consentScene = buildConsent;
    }
    // The component is looked up afresh on each call, because load(2) builds the scene anew and a
    // reference kept from before would belong to the old one. The result is dereferenced
    // unchecked, so call it only while the consent scene is loaded.
    permissionDialogue& screen() { return *engine().findObjectOfType<permissionDialogue>(); }
};

TEST_F(ConsentScreen, AnAnswerIsRecordedAndWrittenToDiskAtOnce) {
    struct Case {
        bool agree;
        int result;
        std::string message;
    };
    // The messages are compared character for character, so a change of wording in
    // permissionDialogue has to be made here too.
    const Case cases[] = {{true, 1, "Great. We hope you enjoyyour personalized ad experience."},
                          {false, 0,
                           "Ad Networks won't collect your data through this app for personalized "
                           "advertising. If you consent yo Ad "
                           "Networks personalizing your advertising experience in a different app, we will "
                           "still collect your data "
                           "through that app."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.agree ? "agree" : "decline");
        // Without this the second case would find firstTime still at 1 from the first, and the
        // screen would move on to init in the frame below instead of waiting for an answer.
        store().deleteAll();
        load(2);
        frame();
        EXPECT_EQ(scene(), "Consent");
        screen().consent(c.agree);
        EXPECT_EQ(store().getInt(StoreKeys::result_gdpr), c.result);
        // A declined answer is stored as 0, so the value alone would not tell a recorded refusal
        // from a missing key.
        EXPECT_TRUE(store().hasKey(StoreKeys::result_gdpr));
        EXPECT_EQ(store().getInt(StoreKeys::firstTime), 1);
        EXPECT_EQ(store().acknowledged(), store().queued());  // flushed, not left to the writer
        EXPECT_EQ(screen().privacyText->text, c.message);
        EXPECT_TRUE(active("Continue"));
        EXPECT_FALSE(active("Answers"));
        frame();
        EXPECT_EQ(scene(), "Consent");  // answering does not leave the screen
        screen().loadLevel();
        frame();
        EXPECT_EQ(scene(), "init");
    }
}

TEST_F(ConsentScreen, OnceAnsweredTheNextStartGoesStraightToTheMenu) {
    load(2);
    // Declining is used here on purpose: what skips the screen next time is that it was answered,
    // not that the answer was yes.
    screen().consent(false);
    load(2);  // the next start of the screen
    EXPECT_EQ(scene(), "Consent");
    frame();
    EXPECT_EQ(scene(), "init");
    EXPECT_EQ(store().getInt(StoreKeys::result_gdpr), 0);
}

TEST_F(ConsentScreen, ItsKeysAndNextSceneAreSettings) {
    // The settings are changed inside the builder so that they are in place before the first
    // frame, and so that the second load(2) below builds the screen with the same keys.
    consentScene = [](Engine& e) {
        buildConsent(e);
        auto* s = e.findObjectOfType<permissionDialogue>(true);
        s->consentResultKey = "adsAnswer";
        s->alreadyAsked = "asked";
        s->sceneName = "Gameplay";
    };
    load(2);
    screen().consent(true);
    EXPECT_EQ(store().getInt("adsAnswer"), 1);
    EXPECT_EQ(store().getInt("asked"), 1);
    // The default key must stay untouched, or alreadyAsked would be an addition to it and not a
    // replacement.
    EXPECT_FALSE(store().hasKey(StoreKeys::firstTime));
    load(2);
    frame();
    EXPECT_EQ(scene(), "Gameplay");
}

TEST_F(ConsentScreen, ThePrivacyPageOpensThroughTheSafeOpenerAndCancelLeaves) {
    load(2);
    screen().openUrl();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::vector<std::string>{"xdg-open", "https://cellblock.example/privacy"}));
    // The string begins with the address accepted above, so this shows that the whole of it is
    // judged. The count of opened programs stays at 1 from the first call.
    screen().privacyURL = "https://cellblock.example/privacy; rm -rf ~";
    markLog();
    screen().openUrl();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(
        logged("refused to open address: https://cellblock.example/privacy; rm -rf ~", LogLevel::Warning));
    screen().cancel();
    EXPECT_TRUE(engine().quitRequested());
}

class PolicyDialog : public FrontendTest {
  protected:
    // The frame after load lets gdpr do its starting work before a test looks for the dialog. A
    // second call rebuilds the menu but keeps the store, which is how a later start is played.
    void loadMenuWithPolicy() {
        menuScene = [](Engine& e) {
            buildMenu(e);
            e.createObject("Privacy")->addComponent<gdpr>()->privacyURL = "https://cellblock.example/privacy";
        };
        load(0);
        frame();
    }
    // Gives null when no dialog is found, and the tests read that as the dialog being gone, so
    // check the result before using it.
    ConsentDialog* dialog() { return engine().findObjectOfType<ConsentDialog>(); }
};

TEST_F(PolicyDialog, TheFirstStartShowsThePacksDialogUntilItIsAccepted) {
    loadMenuWithPolicy();
    ConsentDialog* d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->showing());
    EXPECT_EQ(d->termsOfServiceLink, "");
    EXPECT_EQ(d->privacyPolicyLink, "https://cellblock.example/privacy");
    markLog();
    d->Accept();
    EXPECT_TRUE(logged("Policy accepted", LogLevel::Warning));
    EXPECT_EQ(store().getInt(StoreKeys::policy), 1);
    // The dialog is gone after this frame, so d must not be used from here on.
    frame();
    EXPECT_EQ(dialog(), nullptr);

    loadMenuWithPolicy();  // the next start of the menu
    EXPECT_EQ(engine().findObjectOfType<ConsentDialog>(true), nullptr);
}

TEST_F(PolicyDialog, AStoredAcceptanceKeepsTheDialogAway) {
    // Stored before the menu is loaded, because the decision to show the dialog is taken as the
    // menu comes up.
    store().setInt(StoreKeys::policy, 1);
    loadMenuWithPolicy();
    EXPECT_EQ(engine().findObjectOfType<ConsentDialog>(true), nullptr);
}

TEST_F(PolicyDialog, LeavingTheMenuWithTheDialogUpRecordsNothing) {
    loadMenuWithPolicy();
    menu().OnClickNewGame();
    frame();
    EXPECT_EQ(scene(), "Gameplay");
    // Checks for the key itself, since a stored 0 would also be a record of something the player
    // did not answer.
    EXPECT_FALSE(store().hasKey(StoreKeys::policy));
}

TEST_F(FrontendTest, ThePrivacyTextOpensAndCloses) {
    menuScene = [](Engine& e) {
        auto* p = e.createObject("Privacy")->addComponent<privacypolicy>();
        p->scrollview = inactiveObject(e, "Text");
        p->crossbt = inactiveObject(e, "Cross");
        p->privacyButton = e.createObject("Open");
    };
    load(0);
    auto* p = engine().findObjectOfType<privacypolicy>();
    p->OnPrivacyButtonClicked();
    EXPECT_TRUE(active("Text") && active("Cross") && !active("Open"));
    p->OnExitButtonClicked();
    EXPECT_TRUE(!active("Text") && !active("Cross") && active("Open"));
}

}  // namespace
}  // namespace cbtest
