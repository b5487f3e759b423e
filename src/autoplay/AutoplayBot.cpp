/*
 * Decides once per frame what input the bot gives. beforeFrame takes the gameplay path when the
 * three gameplay singletons exist and the front-end path otherwise, and either path ends in at
 * most one tap or one step of BotPlay. runs_.back() is the mission being played, so gameplay opens
 * a run before the dialog handling reads it. The verdict leaves Playing through won, giveUp or the
 * end of a chain, and from then on beforeFrame only tends and releases the input.
 */
#include "autoplay/AutoplayBot.h"

#include <sstream>

#include "autoplay/BotInput.h"
#include "autoplay/BotPlay.h"
#include "autoplay/BotTaps.h"
#include "autoplay/BotText.h"
#include "gameplay/GameDialogs_KT70.h"
#include "gameplay/GameManager_KT70.h"
#include "missions/ObjectiveHandler.h"
#include "platform/ui/Button.h"

namespace cb {
namespace {

// Simulated seconds the bot gives the front end to reach a mission, and one mission to be won.
constexpr double kFrontEndLimit = 180;
// Counted from the run's start, and a restart keeps its run, so all retries of a mission share
// this one budget.
constexpr double kMissionLimit = 900;
// Deaths in one mission the bot retries after; one more and it gives up.
constexpr int kDeathsAllowed = 3;

// An empty reference counts as hidden, so callers need no null check of their own.
bool shown(const Ref<Object>& o) {
    const Object* obj = o.get();
    return obj && obj->activeInHierarchy();
}

// A level outside AllObjectives gives 0, so a Progress of 0 or more then reads as finished and
// gameplay stays idle.
std::size_t objectiveCount(const ObjectiveHandler& h) {
    if (h.currentLevel < 0 || h.currentLevel >= static_cast<std::int32_t>(h.AllObjectives.size())) return 0;
    return h.AllObjectives[static_cast<std::size_t>(h.currentLevel)].All.size();
}

}  // namespace

// hands_ is declared before play_, so it exists when BotPlay takes the reference and is destroyed
// after it.
AutoplayBot::AutoplayBot(Engine& engine, AutoplayPlan plan)
    : engine_(engine),
      plan_(plan),
      hands_(std::make_unique<BotInput>(engine.input())),
      tapper_(std::make_unique<BotTapper>()),
      play_(std::make_unique<BotPlay>(engine, *hands_)),
      start_(engine.time().unscaledTime),
      frontEndSince_(engine.time().unscaledTime) {}

AutoplayBot::~AutoplayBot() {
    // Nothing stays pressed once the bot is done.
    hands_->letGo();
    hands_->liftFinger();
}

double AutoplayBot::seconds() const {
    return engine_.time().unscaledTime - start_;
}

void AutoplayBot::beforeFrame() {
    hands_->beforeFrame();
    if (verdict_ != Verdict::Playing) {
        hands_->letGo();
        return;
    }
    // All three are needed, since gameplay dereferences them without checking; while one is
    // missing, the frame counts as front end and its time limit runs.
    if (ObjectiveHandler::instance.get() && GameManager_KT70::instance.get() &&
        GameDialogs_KT70::instance.get()) {
        gameplay();
    } else {
        frontEnd();
    }
}

bool AutoplayBot::tapCall(const std::vector<Button*>& buttons, std::string_view component,
                          std::string_view op, int arg, bool withArg) {
    // Without withArg the argument stays empty, so the default -1 is not passed on as a real
    // value.
    ButtonCall call{component, op, withArg ? std::optional<int>(arg) : std::nullopt};
    Button* b = buttonFor(buttons, call);
    if (!b) return false;
    tapper_->tap(engine_, *hands_, *b);
    return true;
}

void AutoplayBot::frontEnd() {
    play_->idle();
    // Forgetting the handler makes the next gameplay scene count as a new one, so play_ restarts
    // there.
    handler_.reset();
    // gameplay() refreshes frontEndSince_ on every frame, so the limit covers one unbroken stretch
    // in the front end, not the sum of them.
    if (engine_.time().unscaledTime - frontEndSince_ > kFrontEndLimit) {
        std::string tappable;
        for (Button* b : reachableButtons(engine_))
            tappable += (tappable.empty() ? "" : ", ") + b->object().path();
        giveUp("no mission reached from the front end within " + showSeconds(kFrontEndLimit),
               "in the scene " + engine_.activeSceneName() +
                   ", buttons within reach: " + (tappable.empty() ? "none" : tappable));
        return;
    }
    const std::vector<Button*> buttons = reachableButtons(engine_);
    // Whatever lies over the menu first: the privacy dialog, a rating prompt, the consent screen.
    if (tapCall(buttons, "ConsentDialog", "Accept")) return;
    if (tapCall(buttons, "StarRateUs", "ClosePanal")) return;
    if (tapCall(buttons, "permissionDialogue", "consent", 1, true)) return;
    if (tapCall(buttons, "permissionDialogue", "loadLevel")) return;
    // The mission list: the mission to win when it is open, else the furthest open one before it.
    Button* pick = nullptr;
    int picked = -1;
    for (Button* b : buttons) {
        for (const Binding& binding : b->onClick) {
            if (binding.component != "LevelSelection" || binding.op != "SelectLevel") continue;
            // Checked before arg.i is read, as only an Int argument carries a mission number.
            if (binding.arg.kind != Value::Kind::Int) continue;
            const int n = binding.arg.i;
            // With plan_.mission 5 and buttons for 2, 4 and 7, 2 is taken, then 4 replaces it, and
            // 7 is passed over. A negative plan_.mission lifts the cap.
            if ((plan_.mission < 0 || n <= plan_.mission) && n > picked) {
                pick = b;
                picked = n;
            }
        }
    }
    if (pick) {
        tapper_->tap(engine_, *hands_, *pick);
        return;
    }
    // Tried last, when no mission button qualifies; the result is ignored because the next frame
    // looks again.
    tapCall(buttons, "MainScene_PP", "OnPlayButtonClicked");
}

void AutoplayBot::gameplay() {
    ObjectiveHandler* handler = ObjectiveHandler::instance.get();
    GameManager_KT70* manager = GameManager_KT70::instance.get();
    GameDialogs_KT70* dialogs = GameDialogs_KT70::instance.get();
    const double now = seconds();
    frontEndSince_ = engine_.time().unscaledTime;

    if (!(RefBase(handler) == handler_)) {
        // A gameplay scene of its own: the first, the next mission's, or a restart's.
        handler_ = RefBase(handler);
        play_->restart();
        // A reload of the same unwon mission keeps its run, with its start time and deaths.
        // Another mission, or one already won, opens a new run.
        if (runs_.empty() || runs_.back().won >= 0 || runs_.back().mission != handler->currentLevel)
            runs_.push_back({handler->currentLevel, now, -1, 0});
    }
    // There is a run by now: a live handler differs from the empty handler_ the bot begins with,
    // so the first gameplay frame pushed one.
    MissionRun& run = runs_.back();
    if (run.won < 0 && now - run.started > kMissionLimit) {
        giveUp("mission " + std::to_string(run.mission) + " not won within " + showSeconds(kMissionLimit),
               play_->doing(handler, manager->player.get()));
        return;
    }

    // What is on screen first, as a player answers a dialog before anything else.
    if (shown(dialogs->RateUsPanel)) {
        play_->idle();
        tapCall(reachableButtons(engine_, dialogs->RateUsPanel.get()), "StarRateUs", "ClosePanal");
        return;
    }
    if (shown(dialogs->successPanel)) {
        play_->idle();
        // won() makes run.won non-negative, so the win is recorded once however many frames the
        // panel stays open.
        if (run.won < 0) won(run.mission);
        // won() may have settled the verdict, and then the next button must not be tapped.
        if (verdict_ != Verdict::Playing) return;
        if (tapCall(reachableButtons(engine_, dialogs->successPanel.get()), "GameManager_KT70", "OnTapNext"))
            return;
        // A continue button that is shown but not yet within reach only means trying again on a
        // later frame.
        if (!shown(manager->ContinueBtn)) {
            // The last mission: nothing comes after it.
            if (plan_.chain) {
                verdict_ = Verdict::Won;
            } else {
                // plan_.mission names a real target here, since without chain a negative one
                // already ended in won().
                giveUp("mission " + std::to_string(run.mission) + " is the last, and mission " +
                           std::to_string(plan_.mission) + " was not reached",
                       play_->doing(handler, manager->player.get()));
            }
        }
        return;
    }
    if (shown(dialogs->failedPanel)) {
        play_->idle();
        // The panel stays open over several frames; the flag makes one opening count as one death.
        if (!failureSeen_) {
            failureSeen_ = true;
            ++run.deaths;
            botSays(engine_, "the player died in mission " + std::to_string(run.mission) + " (" +
                                 std::to_string(run.deaths) + (run.deaths == 1 ? " time)" : " times)"));
        }
        if (run.deaths > kDeathsAllowed) {
            giveUp("the player died " + std::to_string(run.deaths) + " times",
                   play_->doing(handler, manager->player.get()));
            return;
        }
        // A restart reloads the scene (and the goals start over) or puts the player back where it fell.
        if (tapCall(reachableButtons(engine_, dialogs->failedPanel.get()), "GameManager_KT70",
                    "RestartOnFail"))
            play_->resume();
        return;
    }
    // Reached only with the failure panel closed, so its next opening counts as a new death.
    failureSeen_ = false;
    if (shown(dialogs->pausedPanel)) {
        play_->idle();
        tapCall(reachableButtons(engine_, dialogs->pausedPanel.get()), "GameManager_KT70", "OnTapResume");
        return;
    }
    if (shown(manager->PlayButton)) {
        play_->idle();
        tapCall(reachableButtons(engine_, manager->PlayButton.get()), "GameManager_KT70", "StartGame");
        return;
    }
    // The intro, the fade between objectives, the wait for the success dialog: hands off.
    if (!handler->Started || handler->fading ||
        handler->Progress >= static_cast<std::int32_t>(objectiveCount(*handler))) {
        play_->idle();
        return;
    }
    Object* player = manager->player.get();
    if (!player) {
        giveUp("the gameplay manager names no player character", play_->doing(handler, nullptr));
        return;
    }
    // A false step ends the whole session, not just the objective, with problem() as the reason.
    if (!play_->step(*handler, *player)) giveUp(play_->problem(), play_->doing(handler, player));
}

void AutoplayBot::won(int mission) {
    runs_.back().won = seconds();
    botSays(engine_, "mission " + std::to_string(mission) + " won");
    // With 5 as the target, winning 3 leaves the verdict at Playing and gameplay goes on to the
    // next button; winning 5 settles it. In a chain, no single win does.
    if (!plan_.chain && (plan_.mission < 0 || mission == plan_.mission)) verdict_ = Verdict::Won;
}

void AutoplayBot::giveUp(const std::string& why, const std::string& doing) {
    verdict_ = Verdict::GaveUp;
    // A caller that loops while the verdict is Playing makes no further beforeFrame call, so the
    // input is let go here.
    hands_->letGo();
    std::ostringstream out;
    out << "autoplay gave up: " << why << "\n  " << doing << "\n  after " << showSeconds(seconds())
        << " of simulated play";
    report_ = out.str();
}

}  // namespace cb
