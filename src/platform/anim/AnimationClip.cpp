/*
 * Turns keyed curves into values and writes them into a hierarchy of objects. While a clip is
 * read, AnimationCurve::onRead vets each property name and key list, and AnimationClip::onRead
 * settles the length. sample() then trusts those checks: it finds the target by path, evaluates
 * the curve and picks a setter from the property name. Both sides split names with axisOf(), so a
 * new kind of property has to be added to validProperty() and sample() alike.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>

#include "platform/engine/AssetFile.h"
#include "platform/engine/Engine.h"

namespace cb {

float AnimationCurve::evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The two returns above leave t strictly between the first and last key, so hi is neither
    // begin() nor end() and hi - 1 exists. Where two keys share a time, lo is the later one at
    // exactly that time, which makes the value jump there.
    auto hi =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    auto lo = hi - 1;
    const float span = hi->time - lo->time;
    return span > 0 ? lerp(lo->value, hi->value, (t - lo->time) / span) : hi->value;
}

// Before the first key this gives the first value. The last match wins, so of several keys at one
// time the later one counts.
float AnimationCurve::step(float t) const {
    if (keys.empty()) return 0;
    float v = keys.front().value;
    for (const Keyframe& k : keys) {
        if (k.time <= t) v = k.value;
    }
    return v;
}

namespace {
// A property name split into what it acts on and which axis.
bool axisOf(const std::string& p, const char* base, int* axis) {
    const std::string b(base);
    // The size must be the base plus a dot and one letter, so "localScale.y" passes with axis 1
    // and "localScale.yy" does not. *axis is written only on success.
    if (p.size() != b.size() + 2 || p.compare(0, b.size(), b) != 0 || p[b.size()] != '.') return false;
    const char c = p[b.size() + 1];
    if (c < 'x' || c > 'z') return false;
    *axis = c - 'x';
    return true;
}
float& axisRef(Vec3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

bool validProperty(const std::string& p, std::string* why) {
    int axis = 0;
    if (p == "active" || axisOf(p, "localPosition", &axis) || axisOf(p, "localEulerAngles", &axis) ||
        axisOf(p, "localScale", &axis)) {
        return true;
    }
    const std::size_t dot = p.find('.');
    const std::string base = p.substr(0, dot);
    // A transform name with a bad axis, such as "localScale.w", is refused here, or it would be
    // looked up as a component type and give a misleading message.
    if (dot == std::string::npos || base == "localPosition" || base == "localEulerAngles" ||
        base == "localScale") {
        *why = "unknown property " + p;
        return false;
    }
    const TypeInfo* type = registry().find(p.substr(0, dot));
    if (!type || !type->isComponent) {
        *why = "no component type " + p.substr(0, dot);
        return false;
    }
    const Field* f = type->findField(p.substr(dot + 1));
    // sample() writes through a float pointer without looking at the kind again, so this check
    // must stay as strict as that cast.
    if (!f || f->type->kind != FieldKind::Float) {
        *why = type->name + " has no float field " + p.substr(dot + 1);
        return false;
    }
    return true;
}
}  // namespace

// Curves apply in list order, so a later curve on the same property overwrites an earlier one.
void AnimationClip::sample(Object& root, float time) const {
    for (const AnimationCurve& c : curves) {
        Object* target = c.path.empty() ? &root : root.findChild(c.path);
        if (!target) continue;
        const float v = c.evaluate(time);
        int axis = 0;
        if (c.property == "active") {
            // Uses step() rather than v: with keys [0, 0] and [0.5, 1], the linear value at 0.4 is
            // already 0.8 and would switch the object on early.
            target->setActive(c.step(time) >= 0.5f);
        } else if (axisOf(c.property, "localPosition", &axis)) {
            // The whole vector is read and written back so that the other two axes keep their
            // current values.
            Vec3 p = target->localPosition();
            axisRef(p, axis) = v;
            target->setLocalPosition(p);
        } else if (axisOf(c.property, "localEulerAngles", &axis)) {
            Vec3 e = target->localEulerAngles();
            axisRef(e, axis) = v;
            target->setLocalEulerAngles(e);
        } else if (axisOf(c.property, "localScale", &axis)) {
            Vec3 s = target->localScale();
            axisRef(s, axis) = v;
            target->setLocalScale(s);
        } else {
            const std::size_t dot = c.property.find('.');
            const TypeInfo* type = registry().find(c.property.substr(0, dot));
            if (!type) continue;
            Component* comp = target->getComponent(*type);
            const Field* f = type->findField(c.property.substr(dot + 1));
            // A target without the component is skipped, just as a missing child is.
            if (comp && f) *static_cast<float*>(f->in(static_cast<void*>(comp))) = v;
        }
    }
}

void Keyframe::describe(Type<Keyframe>& t) {
    t.asList().field("time", &Keyframe::time).field("value", &Keyframe::value);
}

void AnimationCurve::describe(Type<AnimationCurve>& t) {
    t.field("path", &AnimationCurve::path)
        .required("property", &AnimationCurve::property)
        .required("keys", &AnimationCurve::keys);
}

void AnimationCurve::onRead(RecordRead& r) {
    std::string why;
    if (!validProperty(property, &why)) return r.fail("property", why);
    if (keys.empty()) return r.fail("keys", "expected a list of [time, value]");
    for (std::size_t i = 1; i < keys.size(); ++i) {
        // Equal times pass, which allows a jump; falling times would break the binary search in
        // evaluate().
        if (keys[i].time < keys[i - 1].time)
            return r.fail("keys/" + std::to_string(i), "keys must go forward in time");
    }
}

void AnimationClip::describe(Type<AnimationClip>& t) {
    t.field("name", &AnimationClip::name)
        .field("length", &AnimationClip::length)
        .field("wrapMode", &AnimationClip::wrapMode)
        .field("curves", &AnimationClip::curves);
}

void AnimationClip::onRead(RecordRead& r) {
    if (r.given("length")) {
        if (length <= 0) r.fail("length", "expected a number above 0");
        return;
    }
    // Curves ending at 1.5 and 0.5 give a length of 1.5. With no curves, or no last key above 0,
    // the length is 1, so it stays positive. back() needs the non-empty key list that
    // AnimationCurve::onRead asks for.
    float last = 0;
    for (const AnimationCurve& c : curves) last = std::max(last, c.keys.back().time);
    length = last > 0 ? last : 1;
}

std::shared_ptr<AnimationClip> AnimationClip::parse(const std::string& text, std::string* error) {
    return readAssetFile<AnimationClip>(text, error);
}

std::shared_ptr<Asset> loadAnimationClipAsset(Assets& assets, const std::string& path, std::string* error) {
    auto clip = assets.parseFile(path, error, [](const std::string& text, std::string* why) {
        return AnimationClip::parse(text, why);
    });
    if (!clip) return nullptr;
    if (clip->name.empty()) {
        const std::size_t slash = path.find_last_of('/');
        std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        // Cuts at the first dot, so "doors/open.anim.json" is named "open".
        clip->name = base.substr(0, base.find('.'));
    }
    return clip;
}

}  // namespace cb
