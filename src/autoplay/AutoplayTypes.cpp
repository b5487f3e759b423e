/*
 * Enters the bot's actions and its goal component in the registry, on the first call only.
 */
#include "autoplay/AutoplayTypes.h"

#include "autoplay/AutoplayGoal.h"

namespace cb {

void registerAutoplayTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = registry();
    // The numbers repeat those of AutoplayAction and must change with it.
    r.addEnum<AutoplayAction>(
        "AutoplayAction",
        {{"GoTo", 0}, {"Shoot", 1}, {"KillAll", 2}, {"Carry", 3}, {"Ride", 4}, {"Press", 5}, {"Wait", 6}});
    r.add<AutoplayGoal>("AutoplayGoal");
}

}  // namespace cb
