/*
 * Feeds stick, pointer and application events into the engine's input, and checks how far an
 * object stands from a point. Each step function reads its arguments when the step is built and
 * returns a lambda that acts when the step runs, so a malformed argument is refused before the
 * step touches the game. Only move runs frames itself; the other input steps leave their change
 * for a frame that a later step runs.
 */
#include "app/ScenarioInput.h"

#include <cmath>
#include <sstream>

#include "app/Scenario.h"
#include "app/ScenarioValues.h"

namespace cb::scenario {
namespace {

std::string show(Vec3 v) {
    std::ostringstream out;
    out << "[" << showFloat(v.x) << ", " << showFloat(v.y) << ", " << showFloat(v.z) << "]";
    return out.str();
}

// The range is checked on the double before narrowing, so 1.00000001 is refused even though it
// would round to 1 as a float.
float stickValue(Args& a, const char* what) {
    const double v = a.number(what);
    if (v < -1 || v > 1) a.fail(std::string(what) + " " + showFloat(v) + " is outside -1..1");
    return static_cast<float>(v);
}

// Holds the left stick over frames, then lets it go: the player controller reads it like a pad's.
Step move(Args& a) {
    const float x = stickValue(a, "a stick x");
    const float y = stickValue(a, "a stick y");
    const long long frames = a.integer("a number of frames", 1, 100'000'000);
    a.end();
    return [=](Context& c) {
        Input& in = c.engine.input();
        in.setAxis("Horizontal", x);
        in.setAxis("Vertical", y);
        // The outcome is kept rather than returned from the loop, so both axes are zeroed even
        // when a frame breaks. An early return would leave the stick held for later steps.
        Outcome out = Outcome::pass();
        for (long long i = 0; i < frames && !c.engine.quitRequested(); ++i) {
            std::string why;
            if (!c.frame(&why)) {
                out = Outcome::broken(why);
                break;
            }
        }
        in.setAxis("Horizontal", 0);
        in.setAxis("Vertical", 0);
        return out;
    };
}

Step look(Args& a) {
    const double dx = a.number("a pointer movement across, in pixels");
    const double dy = a.number("a pointer movement up, in pixels");
    a.end();
    return [=](Context& c) {
        c.engine.input().pointerDelta(static_cast<float>(dx), static_cast<float>(dy));
        return Outcome::pass();
    };
}

// Unlike move, this checks no range and never puts the axis back to zero; a scenario has to set it
// again to let go.
Step axis(Args& a) {
    const std::string name = a.word("an axis name");
    const double v = a.number("an axis value");
    a.end();
    return [=](Context& c) {
        c.engine.input().setAxis(name, static_cast<float>(v));
        return Outcome::pass();
    };
}

// What the window or the phone tells the game (focus, background, a controller pulled out), read with
// the next frame's input as the backend's events are.
Step app(Args& a) {
    const std::string name = a.word("an application event");
    a.end();
    constexpr AppEvent events[] = {AppEvent::FocusLost, AppEvent::FocusGained, AppEvent::EnteredBackground,
                                   AppEvent::EnteredForeground, AppEvent::ControllerLost};
    // The name is settled at build time and only the matching event is captured. An event missing
    // from the array above can't be written in a scenario.
    for (AppEvent e : events) {
        if (name == appEventName(e)) {
            return [e](Context& c) {
                c.engine.input().appEvent(e);
                return Outcome::pass();
            };
        }
    }
    std::string known;
    for (AppEvent e : events) known += (known.empty() ? "" : ", ") + std::string(appEventName(e));
    a.fail("unknown application event " + name + " (" + known + ")");
}

Step expectNear(Args& a) {
    const ObjectPath path = a.path();
    const Token point = a.token("a point [x, y, z]");
    // Read as a Vec3 field value, which demands a list of exactly three finite numbers.
    const FieldValue want = parseFieldValue(point, fieldTypeOf<Vec3>(), a.engine());
    const double radius = a.number("a radius");
    if (radius < 0) a.fail("the radius " + showFloat(radius) + " is negative");
    a.end();
    const Vec3 p{want.f[0], want.f[1], want.f[2]};
    return [=](Context& c) {
        std::string why;
        Object* o = c.resolve(path, &why);
        if (!o) return Outcome::fail("an object at " + path.text, why);
        const Vec3 at = o->position();
        const double d = distance(at, p);
        // The radius is inclusive: with the point [0, 0, 0] and the object at [3, 0, 4], 5 passes
        // and 4.9 fails.
        if (d <= radius) return Outcome::pass();
        return Outcome::fail("within " + showFloat(radius) + " of " + show(p),
                             show(at) + ", " + showFloat(d) + " away");
    };
}

}  // namespace

void addInputSteps() {
    addStep("move", move);
    addStep("look", look);
    addStep("axis", axis);
    addStep("app", app);
    addStep("expect near", expectNear);
}

}  // namespace cb::scenario
