#include "app/ScenarioPresentation.h"

#include <cmath>
#include <sstream>

#include "app/Scenario.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

namespace cb::scenario {

namespace {

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

std::string number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// "sounds/click.wav (one-shot), sounds/music.ogg", or "none".
std::string listed(const std::vector<SoundStart>& started) {
    if (started.empty()) return "none";
    std::string out;
    for (const SoundStart& s : started) {
        if (!out.empty()) out += ", ";
        out += s.clip.empty() ? s.name : s.clip;
        if (s.oneShot) out += " (one-shot)";
    }
    return out;
}

Step expectSound(Args& a, bool wanted) {
    const std::string clip = a.word("a clip: its asset path or file name");
    a.end();
    return [=](Context& c) {
        AudioSystem* audio = AudioSystem::of(c.engine);
        if (!audio) return Outcome::broken("expect sound: the engine has no sound system");
        const std::vector<SoundStart> started = audio->since(audio->watchMark());
        bool found = false;
        for (const SoundStart& s : started) found = found || s.is(clip);
        if (found == wanted) return Outcome::pass();
        return Outcome::fail(std::string(wanted ? "sound " : "no sound ") + clip + " since the last mark",
                             "sounds started: " + listed(started));
    };
}

Step expectText(Args& a) {
    const ObjectPath path = a.path();
    const std::string want = a.word("the text, in quotes");
    a.end();
    return [=](Context& c) {
        std::string why;
        Object* o = c.resolve(path, &why);
        if (!o) return Outcome::fail("a text label at " + path.text, why);
        // A button names its label child as readily as the label itself.
        const Text* t = o->getComponent<Text>();
        if (!t) t = o->getComponentInChildren<Text>(true);
        if (!t) return Outcome::fail("a Text on " + o->path(), "none");
        if (t->text == want) return Outcome::pass();
        return Outcome::fail(quoted(want), quoted(t->text));
    };
}

Step expectFill(Args& a) {
    const ObjectPath path = a.path();
    const double want = a.number("a fill amount");
    a.end();
    return [=](Context& c) {
        std::string why;
        Object* o = c.resolve(path, &why);
        if (!o) return Outcome::fail("an image at " + path.text, why);
        const Image* img = o->getComponent<Image>();
        if (!img) return Outcome::fail("an Image on " + o->path(), "none");
        if (std::fabs(img->fillAmount - want) <= 1e-4) return Outcome::pass();
        return Outcome::fail("fill " + number(want), "fill " + number(img->fillAmount));
    };
}

// As the console's own tap, but a button with a rectangle on screen is tapped at its middle through
// the hit test, so whatever covers it gets in the way as it would for a finger.
Step tap(Args& a) {
    const ObjectPath path = a.path();
    a.end();
    return [=](Context& c) {
        std::string why;
        Object* o = c.resolve(path, &why);
        if (!o) return Outcome::fail("a button at " + path.text, why);
        auto* button = o->getComponent<Button>();
        if (!button) return Outcome::fail("a Button on " + o->path(), "none");
        if (!button->interactable)
            return Outcome::fail("an interactable Button on " + o->path(), "not interactable");
        if (!button->isActiveAndEnabled()) {
            return Outcome::fail("an active Button on " + o->path(),
                                 o->activeInHierarchy() ? "disabled" : "inactive");
        }
        UiSystem* ui = UiSystem::of(c.engine);
        UiRect r;
        if (!ui || !uiScreenRect(*o, &r)) {
            button->press();
            return Outcome::pass();
        }
        const float x = r.centerX(), y = r.centerY();
        const std::string at = "(" + number(x) + ", " + number(y) + ")";
        if (x < 0 || y < 0 || x >= static_cast<float>(Screen::of(c.engine).width()) ||
            y >= static_cast<float>(Screen::of(c.engine).height())) {
            return Outcome::fail(o->path() + " on screen", "its middle is off screen at " + at);
        }
        Selectable* hit = uiHitTest(c.engine, x, y);
        if (hit != button) {
            return Outcome::fail(
                "a tap at " + at + " to reach " + o->path(),
                hit ? "it reaches " + hit->object().path() : "something that is not a button covers it");
        }
        ui->tap(x, y);
        return Outcome::pass();
    };
}

}  // namespace

void addPresentationSteps() {
    addStep("expect sound", [](Args& a) { return expectSound(a, true); });
    addStep("expect no-sound", [](Args& a) { return expectSound(a, false); });
    addStep("expect text", expectText);
    addStep("expect fill", expectFill);
    addStep("tap", tap);
    // The log mark is the sound record's mark too.
    addStep("mark log", [](Args& a) -> Step {
        a.end();
        return [](Context& c) {
            c.logMark = Log::written();
            if (AudioSystem* audio = AudioSystem::of(c.engine)) audio->setWatchMark();
            return Outcome::pass();
        };
    });
}

}  // namespace cb::scenario
