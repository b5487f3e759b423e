/*
 * Turns box, sphere and capsule colliders into triangles in world space and tracks their bounding
 * box. collect walks the engine's objects, isStatic decides which colliders go in and counts why
 * others stay out, and addCollider sends each shape to addBox or addRound. Those two write through
 * a Shaper, which appends to a shared Geometry, so successive colliders pile up in it.
 * colliderBounds fills a temporary Geometry the same way just to read the box.
 */
#include "platform/nav/NavGeometry.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace cb::nav {

namespace {

// Rounded shapes: enough sides that a pillar's foot is round to within a cell or two.
constexpr int kSegments = 16;
constexpr int kRings = 8;  // per half, pole to equator

// Appends one convex shape to g. Indices count from the start of g.verts, not from this shape, so
// shapes added earlier stay valid.
struct Shaper {
    Geometry& g;
    Vec3 centre;  // any inside point: triangles are wound to face away from it
    int base = 0;

    int vertex(Vec3 p) {
        g.verts.insert(g.verts.end(), {p.x, p.y, p.z});
        g.min = {std::min(g.min.x, p.x), std::min(g.min.y, p.y), std::min(g.min.z, p.z)};
        g.max = {std::max(g.max.x, p.x), std::max(g.max.y, p.y), std::max(g.max.z, p.z)};
        return static_cast<int>(g.verts.size() / 3) - 1;
    }
    Vec3 at(int i) const { return {g.verts[3 * i], g.verts[3 * i + 1], g.verts[3 * i + 2]}; }
    // The normal's side follows the winding; if it points towards centre, two corners are swapped.
    // That test suits only convex shapes around centre. Slivers whose cross product is shorter
    // than 1e-6 are dropped, though their vertices still count in min and max.
    void triangle(int a, int b, int c) {
        const Vec3 pa = at(a), pb = at(b), pc = at(c);
        const Vec3 n = cross(pb - pa, pc - pa);
        if (n.lengthSquared() < 1e-12f) return;
        if (dot(n, (pa + pb + pc) / 3 - centre) < 0) std::swap(b, c);
        g.tris.insert(g.tris.end(), {a, b, c});
    }
    // The corners must go round the edge in order, in either direction, since the split runs from
    // a to c.
    void quad(int a, int b, int c, int d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
};

void addBox(const Object& o, const ColliderShape& s, Geometry& g) {
    const Quat r = o.rotation();
    const Vec3 p = o.position();
    Shaper sh{g, p + r * s.center};
    int v[8];
    // Bits 0, 1 and 2 of i pick the sign of x, y and z, so corner 5 is +x, -y, +z; the faces below
    // rely on this numbering.
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{(i & 1) ? s.halfExtents.x : -s.halfExtents.x,
                          (i & 2) ? s.halfExtents.y : -s.halfExtents.y,
                          (i & 4) ? s.halfExtents.z : -s.halfExtents.z};
        v[i] = sh.vertex(p + r * (s.center + corner));
    }
    sh.quad(v[0], v[1], v[3], v[2]);  // -z
    sh.quad(v[4], v[5], v[7], v[6]);  // +z
    sh.quad(v[0], v[1], v[5], v[4]);  // -y
    sh.quad(v[2], v[3], v[7], v[6]);  // +y
    sh.quad(v[0], v[2], v[6], v[4]);  // -x
    sh.quad(v[1], v[3], v[7], v[5]);  // +x
}

// A sphere (halfLength 0) or a capsule: rings of latitude around `axis`, the two halves pushed apart
// by halfLength.
void addRound(const Object& o, const ColliderShape& s, float halfLength, int axis, Geometry& g) {
    const Quat r = o.rotation();
    const Vec3 centre = o.position() + r * s.center;
    Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
    const Vec3 w = r * axes[axis], u = r * axes[(axis + 1) % 3], v = r * axes[(axis + 2) % 3];
    Shaper sh{g, centre};
    const int top = sh.vertex(centre + w * (halfLength + s.radius));
    // Rings from the top pole down; the equator is doubled when the halves are apart.
    std::vector<std::vector<int>> rings;
    auto ring = [&](float polar, float offset) {
        std::vector<int> out;
        for (int k = 0; k < kSegments; ++k) {
            const float a = 2 * kPi * static_cast<float>(k) / kSegments;
            const Vec3 d = (u * std::cos(a) + v * std::sin(a)) * (s.radius * std::sin(polar));
            out.push_back(sh.vertex(centre + d + w * (s.radius * std::cos(polar) + offset)));
        }
        rings.push_back(std::move(out));
    };
    // The polar angle grows by 90 / 8 = 11.25 degrees a ring. Ring 8 is the equator, made once for
    // a sphere (15 rings) and twice for a capsule (16), whose straight side spans the two copies.
    for (int i = 1; i <= kRings; ++i) ring(kPi / 2 * static_cast<float>(i) / kRings, halfLength);
    for (int i = halfLength > 0 ? kRings : kRings + 1; i < 2 * kRings; ++i)
        ring(kPi / 2 * static_cast<float>(i) / kRings, -halfLength);
    const int bottom = sh.vertex(centre - w * (halfLength + s.radius));
    for (int k = 0; k < kSegments; ++k) {
        const int n = (k + 1) % kSegments;
        sh.triangle(top, rings.front()[k], rings.front()[n]);
        sh.triangle(bottom, rings.back()[k], rings.back()[n]);
        for (std::size_t i = 0; i + 1 < rings.size(); ++i)
            sh.quad(rings[i][k], rings[i][n], rings[i + 1][n], rings[i + 1][k]);
    }
}

}  // namespace

// Gives, say, "5 colliders: 2 triggers, 1 disabled or inactive"; reasons with a count of zero are
// skipped.
std::string Census::describe() const {
    std::string out = std::to_string(seen) + (seen == 1 ? " collider" : " colliders");
    std::string why;
    auto add = [&](int n, const char* one, const char* many) {
        if (n > 0) why += (why.empty() ? "" : ", ") + std::to_string(n) + " " + (n == 1 ? one : many);
    };
    add(triggers, "trigger", "triggers");
    add(bodies, "on a simulated rigid body", "on simulated rigid bodies");
    add(controllers, "character controller", "character controllers");
    add(otherLayers, "on a layer the surface leaves out", "on layers the surface leaves out");
    add(off, "disabled or inactive", "disabled or inactive");
    return why.empty() ? out : out + ": " + why;
}

bool isStatic(const Collider& c, LayerMask layers, Census* census) {
    Census scratch;
    Census& n = census ? *census : scratch;
    ++n.seen;
    int* leftOut = nullptr;
    const Rigidbody* body = c.object().getComponent<Rigidbody>();
    // The first test that matches takes the collider, so it is counted under one reason at most: a
    // disabled trigger falls under off, not triggers.
    if (!c.isActiveAndEnabled() || c.destroying())
        leftOut = &n.off;
    else if (dynamic_cast<const CharacterController*>(&c))
        leftOut = &n.controllers;
    else if (c.trigger())
        leftOut = &n.triggers;
    else if (!layers.contains(c.object().layer()))
        leftOut = &n.otherLayers;
    else if (body && body->enabled() && !body->isKinematic)
        leftOut = &n.bodies;
    if (leftOut) ++*leftOut;
    return leftOut == nullptr;
}

void addCollider(const Collider& c, Geometry& g) {
    const Object& o = c.object();
    const ColliderShape s = c.shape(o.lossyScale());
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            addBox(o, s, g);
            break;
        case ColliderShape::Kind::Sphere:
            addRound(o, s, 0, 1, g);
            break;
        case ColliderShape::Kind::Capsule:
            // Half the straight part: height 2 and radius 0.5 give 0.5, putting the poles 1 from
            // the centre. A height below twice the radius would go negative, and the clamp makes
            // it a sphere.
            addRound(o, s, std::max(0.0f, s.height / 2 - s.radius), s.axis, g);
            break;
    }
    ++g.colliders;
}

Geometry collect(const Engine& engine, LayerMask layers, Census* census) {
    Geometry g;
    for (const Object* o : engine.objects()) {
        for (const Collider* c : o->getComponents<Collider>()) {
            if (isStatic(*c, layers, census)) addCollider(*c, g);
        }
    }
    return g;
}

// Leaves out triggers but, unlike collect, applies no layer or body test. The outputs are written
// only on success.
bool colliderBounds(const Object& o, Vec3* min, Vec3* max) {
    Geometry g;
    for (const Collider* c : o.getComponentsInChildren<Collider>(true)) {
        if (!c->trigger()) addCollider(*c, g);
    }
    if (g.empty()) return false;
    *min = g.min;
    *max = g.max;
    return true;
}

}  // namespace cb::nav
