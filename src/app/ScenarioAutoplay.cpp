/*
 * Adds a step that lets a bot play until it wins or gives up. The closure alternates the bot's
 * turn with one engine frame; a quit or giving up fails the step, and a refused scene breaks the
 * run.
 */
#include "app/ScenarioAutoplay.h"

#include "app/Scenario.h"
#include "autoplay/AutoplayBot.h"

namespace cb::scenario {
namespace {

Step autoplay(Args& a) {
    int mission = -1;
    if (!a.empty()) mission = static_cast<int>(a.integer("a mission number", 0, 4));
    a.end();
    return [=](Context& c) {
        const std::string wanted = mission < 0 ? "the bot to win the mission in front of it"
                                               : "the bot to win mission " + std::to_string(mission);
        AutoplayBot bot(c.engine, AutoplayPlan{mission, false});
        while (bot.verdict() == AutoplayBot::Verdict::Playing) {
            if (c.engine.quitRequested()) return Outcome::fail(wanted, "the game quit");
            bot.beforeFrame();
            // The verdict can change during the bot's turn, and then no further frame is run.
            if (bot.verdict() != AutoplayBot::Verdict::Playing) break;
            std::string why;
            if (!c.frame(&why)) return Outcome::broken(why);
        }
        if (bot.verdict() == AutoplayBot::Verdict::GaveUp) return Outcome::fail(wanted, bot.report());
        return Outcome::pass();
    };
}

}  // namespace

void addAutoplaySteps() {
    addStep("autoplay", autoplay);
}

}  // namespace cb::scenario
