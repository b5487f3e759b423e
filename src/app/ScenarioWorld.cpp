/*
 * Provides a scenario step that checks how far an object is from a fixed point: the arguments are
 * parsed once into a closure, and the closure looks the object up anew each time it runs.
 */
#include "app/ScenarioWorld.h"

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

// expect near PATH [x, y, z] RADIUS: the object's world position is within RADIUS of the point.
Step expectNear(Args& a) {
    const ObjectPath path = a.path();
    const FieldValue want = parseFieldValue(a.token("a point [x, y, z]"), fieldTypeOf<Vec3>());
    const double radius = a.number("a radius");
    if (radius < 0) a.fail("the radius " + showFloat(radius) + " is negative");
    a.end();
    const Vec3 p{want.f[0], want.f[1], want.f[2]};
    // Captures by value, because the step runs after this call's locals are gone.
    return [=](Context& c) {
        std::string why;
        Object* o = c.resolve(path, &why);
        if (!o) return Outcome::fail("an object at " + path.text, why);
        const Vec3 at = o->position();
        const double d = distance(at, p);
        // The boundary counts as near: with radius 2, a distance of exactly 2 passes.
        if (d <= radius) return Outcome::pass();
        return Outcome::fail("within " + showFloat(radius) + " of " + show(p), show(at) + ", " + showFloat(d) + " away");
    };
}

}  // namespace

void addWorldSteps() {
    addStep("expect near", expectNear);
}

}  // namespace cb::scenario
