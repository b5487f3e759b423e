#pragma once
// The autoplay bot: plays the game as a player does, through input alone. In the front end it taps its
// way through the consent screen, the privacy dialog, the menu and the mission list; in the gameplay
// scene it taps play, then follows the AutoplayGoals the scene gives the objective in force — walking
// on the navigation mesh, riding lifts, shooting targets and soldiers — and answers the dialogs
// (success, rating, failure, pause) with their buttons.
//
// It reads what a player sees: the screen's buttons, where things are, the mission handler's objective
// in force and which dialog is open. It writes nothing and calls nothing of the game: everything it does
// is a key, a stick, a mouse movement or a tap, given to the engine's Input before a frame.
//
//   AutoplayBot bot(engine, plan);
//   while (bot.verdict() == AutoplayBot::Verdict::Playing) {
//       bot.beforeFrame();
//       engine.frame(1.0 / 60.0);
//   }
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

class BotInput;
class BotPlay;
class Button;
class BotTapper;

struct AutoplayPlan {
    // The mission to win (a play number): missions before it that the mission list keeps locked are won
    // first, through the success dialog's next button. -1: the mission that comes first.
    int mission = -1;
    // Go on through the next button after every success, to the last mission.
    bool chain = false;
};

// One mission the bot played, in simulated seconds (the engine's unscaled time).
struct MissionRun {
    int mission = 0;
    double started = 0;  // its gameplay scene was there
    double won = -1;     // its success dialog opened; -1 while not
    int deaths = 0;
};

class AutoplayBot {
  public:
    enum class Verdict { Playing, Won, GaveUp };

    AutoplayBot(Engine& engine, AutoplayPlan plan);
    ~AutoplayBot();
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    // Looks at the game and gives the input of the next frame. Call once before every frame.
    void beforeFrame();

    Verdict verdict() const { return verdict_; }
    // Why and where it gave up: the goal, the objective, where the player was, for how long it tried.
    const std::string& report() const { return report_; }
    const std::vector<MissionRun>& runs() const { return runs_; }
    // Simulated seconds since the bot began.
    double seconds() const;

  private:
    void frontEnd();
    void gameplay();
    void won(int mission);
    void giveUp(const std::string& why, const std::string& doing);
    bool tapCall(const std::vector<Button*>& buttons, std::string_view component, std::string_view op,
                 int arg = -1, bool withArg = false);

    Engine& engine_;
    AutoplayPlan plan_;
    std::unique_ptr<BotInput> hands_;
    std::unique_ptr<BotTapper> tapper_;
    std::unique_ptr<BotPlay> play_;
    Verdict verdict_ = Verdict::Playing;
    std::string report_;
    std::vector<MissionRun> runs_;
    double start_ = 0;
    // The gameplay scene being played (its mission handler) and since when the bot has been off it.
    RefBase handler_;
    double frontEndSince_ = 0;
    bool failureSeen_ = false;
};

}  // namespace cb
