/*
 * Asks the navigation mesh for a path between two ends and compares whether it is complete with
 * what the step wanted. Both steps share expectPath and differ only in its flag. An end given as
 * an object is kept as a path and located when the step runs, so it follows an object that has
 * moved since the scenario was read.
 */
#include "app/ScenarioNavigation.h"

#include <cmath>
#include <sstream>

#include "app/Scenario.h"
#include "app/ScenarioValues.h"
#include "platform/nav/NavWorld.h"

namespace cb::scenario {
namespace {

// To the centimetre: the mesh is no finer than its cells.
float cm(float v) {
    // Adding 0.0f turns a negative zero into a plain one: -0.004 rounds to -0, which would
    // otherwise print as "-0".
    return std::round(v * 100) / 100 + 0.0f;
}

std::string show(Vec3 v) {
    std::ostringstream out;
    out << "[" << showFloat(cm(v.x)) << ", " << showFloat(cm(v.y)) << ", " << showFloat(cm(v.z)) << "]";
    return out.str();
}

// One end of a path: a point [x, y, z], or an object (where it stands when the step runs).
struct End {
    bool isPoint = true;
    Vec3 point;
    ObjectPath path;

    static End read(Args& a, const char* what) {
        End e;
        const Token t = a.token(what);
        if (t.kind == Token::Kind::List) {
            const FieldValue v = parseFieldValue(t, fieldTypeOf<Vec3>(), a.engine());
            e.point = {v.f[0], v.f[1], v.f[2]};
            return e;
        }
        std::string error;
        // A quoted text is refused even if it would parse as a path.
        if (t.kind == Token::Kind::Quoted || !parsePath(t.text, &e.path, &error))
            a.fail(std::string("expected ") + what + ", got " + t.text + (error.empty() ? "" : ": " + error));
        e.isPoint = false;
        return e;
    }
    std::string text() const { return isPoint ? show(point) : path.text; }
    // Where the end is now, or false with `why`.
    bool at(Context& c, Vec3* out, std::string* why) const {
        if (isPoint) {
            *out = point;
            return true;
        }
        Object* o = c.resolve(path, why);
        if (o) *out = o->position();
        return o != nullptr;
    }
};

Step expectPath(Args& a, bool wanted) {
    const End from = End::read(a, "a start: [x, y, z] or a path");
    const End to = End::read(a, "a goal: [x, y, z] or a path");
    a.end();
    return [=](Context& c) {
        const std::string expected =
            std::string(wanted ? "a path" : "no path") + " from " + from.text() + " to " + to.text();
        Vec3 start, goal;
        std::string why;
        if (!from.at(c, &start, &why) || !to.at(c, &goal, &why)) return Outcome::fail(expected, why);
        NavWorld& nav = NavWorld::of(c.engine);
        // An unresolved end or an absent mesh fails both forms, so expect no-path can't pass just
        // because there was nothing to ask.
        if (!nav.ready()) return Outcome::fail(expected, "no navigation mesh: " + nav.error());
        const NavPath path = nav.path(start, goal);
        // A path that stops short of the goal is not complete, so it satisfies expect no-path.
        if (path.complete() == wanted) return Outcome::pass();
        if (path.complete())
            return Outcome::fail(expected, "a path of " + showFloat(cm(path.length())) + " m with " +
                                               std::to_string(path.corners.size()) + " corners");
        // With no path at all, one end is blamed: the start if no mesh point is found near it,
        // otherwise the goal.
        if (path.status == NavPathStatus::None) {
            Vec3 p;
            const bool startOn = nav.nearest(start, &p);
            return Outcome::fail(expected, show(startOn ? goal : start) + " is not on the navigation mesh");
        }
        // Relies on a path that is neither complete nor None having at least one corner, since
        // back() on an empty list is undefined.
        const Vec3 end = path.corners.back().position;
        return Outcome::fail(expected, "the nearest it gets is " + show(end) + ", " +
                                           showFloat(cm(distance(end, goal))) + " m from the goal");
    };
}

}  // namespace

void addNavigationSteps() {
    addStep("expect path", [](Args& a) { return expectPath(a, true); });
    addStep("expect no-path", [](Args& a) { return expectPath(a, false); });
}

}  // namespace cb::scenario
