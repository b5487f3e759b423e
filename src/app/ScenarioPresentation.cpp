/*
 * Checks what the player hears and sees, and taps controls at their place on the screen. The
 * expect steps resolve their object when they run and compare one component's value with the
 * wanted one. A tap goes through a chain of checks (a usable control, a rectangle, a middle on
 * screen, a hit test that returns that same control) and presses only when all have passed. The
 * sound steps look back to the audio system's watch mark, which mark log moves forward.
 */
#include "app/ScenarioPresentation.h"

#include <cmath>
#include <sstream>

#include "app/Scenario.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

namespace cb::scenario {

namespace {

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Uses the stream's default six significant digits, so 0.123456789 is shown as 0.123457. It serves
// messages only; comparisons use the full values.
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
        // A sound with no clip path is listed under its name, so the entry is not blank.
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
        // Without a sound system both forms are broken, so expect no-sound can't pass merely
        // because nothing could play.
        if (!audio) return Outcome::broken("expect sound: the engine has no sound system");
        const std::vector<SoundStart> started = audio->since(audio->watchMark());
        bool found = false;
        // The whole record is scanned and one match is enough; how often the clip started makes no
        // difference.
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
        // A path that resolves to nothing and an object without a Text fail with different
        // messages, so a wrong path can be told from a wrong object.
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
        // The fill is compared with a double, so it needs some slack: 0.7 stored as a float is
        // about 0.699999988, which is within 1e-4 of 0.7 but not equal to it.
        if (std::fabs(img->fillAmount - want) <= 1e-4) return Outcome::pass();
        return Outcome::fail("fill " + number(want), "fill " + number(img->fillAmount));
    };
}

// What a tap step may press: a button (or a toggle, or a slider, which takes the tap at its middle) at
// the path, interactable, active and enabled. Otherwise null, with `failed` saying what was there.
Selectable* buttonToTap(Context& c, const ObjectPath& path, Outcome* failed) {
    std::string why;
    Object* o = c.resolve(path, &why);
    if (!o) {
        *failed = Outcome::fail("a button at " + path.text, why);
        return nullptr;
    }
    // The first kind found decides. If an object has both a Button and a Toggle, a Button that is
    // not interactable fails the tap; the Toggle is not tried in its place.
    Selectable* button = o->getComponent<Button>();
    if (!button) button = o->getComponent<Toggle>();
    if (!button) button = o->getComponent<Slider>();
    if (!button) {
        *failed = Outcome::fail("a Button on " + o->path(), "none");
    } else if (!button->interactable) {
        *failed = Outcome::fail("an interactable Button on " + o->path(), "not interactable");
    } else if (!button->isActiveAndEnabled()) {
        *failed = Outcome::fail("an active Button on " + o->path(),
                                o->activeInHierarchy() ? "disabled" : "inactive");
    } else {
        return button;
    }
    return nullptr;
}

// Why a button has no rectangle a finger could reach (uiScreenRect said no).
std::string noRectangle(const Object& o) {
    if (!o.getComponent<RectTransform>()) return "it has no RectTransform, so no rectangle on screen";
    UiFrame f;
    // The causes are ruled out in turn, so the last message, an empty rectangle, holds only
    // because the caller has already been refused by uiScreenRect.
    if (!uiFrameOf(o, &f)) return "it is not below an enabled canvas";
    const UiRect r = f.screen();
    return "its rectangle is empty (" + number(r.width()) + " x " + number(r.height()) + ")";
}

// A tap as a finger makes it: at the middle of the button's rectangle on screen, through the same hit
// test, so a button that a player could not see or reach cannot be tapped here either.
Step tap(Args& a) {
    const ObjectPath path = a.path();
    a.end();
    return [=](Context& c) {
        Outcome failed;
        Selectable* button = buttonToTap(c, path, &failed);
        if (!button) return failed;
        // From here on messages name the object that was found, by its full path, rather than the
        // path the scenario wrote.
        Object* o = &button->object();
        UiSystem* ui = UiSystem::of(c.engine);
        if (!ui) return Outcome::broken("tap: the engine has no UI to tap on");
        UiRect r;
        if (!uiScreenRect(*o, &r)) return Outcome::fail(o->path() + " on screen", noRectangle(*o));
        const float x = r.centerX(), y = r.centerY();
        const std::string at = "(" + number(x) + ", " + number(y) + ")";
        // The far edges are excluded because pixels count from zero: on a screen 1280 wide, x may
        // be 0 up to just under 1280.
        if (x < 0 || y < 0 || x >= static_cast<float>(Screen::of(c.engine).width()) ||
            y >= static_cast<float>(Screen::of(c.engine).height())) {
            return Outcome::fail(o->path() + " on screen", "its middle is off screen at " + at);
        }
        // The result must be the very component chosen above. Another control on top, or one
        // nested at the middle of this one, fails the step and is named in the message.
        Selectable* hit = uiHitTest(c.engine, x, y);
        if (hit != button) {
            return Outcome::fail(
                "a tap at " + at + " to reach " + o->path(),
                hit ? "it reaches " + hit->object().path() : "something that is not a button covers it");
        }
        // The tap uses the same x and y as the hit test, with no frame between them, so nothing
        // can move over the button in the meantime.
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
            // The log mark is set even when there is no sound system, so the step still works for
            // scenarios that only read the log.
            c.logMark = Log::written();
            if (AudioSystem* audio = AudioSystem::of(c.engine)) audio->setWatchMark();
            return Outcome::pass();
        };
    });
}

}  // namespace cb::scenario
