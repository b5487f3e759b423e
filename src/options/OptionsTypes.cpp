/*
 * Puts five settings-related types into the shared registry under fixed string names; the static
 * flag makes every call after the first return at once.
 */
#include "options/OptionsTypes.h"

#include "options/GameSettings.h"
#include "options/HudScale.h"
#include "options/OptionsMenu.h"
#include "options/SettingsNotice.h"
#include "options/Subtitles.h"

namespace cb {

void registerOptionsTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = registry();
    r.add<GameSettings>("GameSettings");
    r.add<OptionsMenu>("OptionsMenu");
    r.add<HudScale>("HudScale");
    r.add<Subtitles>("Subtitles");
    r.add<SettingsNotice>("SettingsNotice");
}

}  // namespace cb
