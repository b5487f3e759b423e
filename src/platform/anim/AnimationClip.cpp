#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/Engine.h"

namespace cb {

float AnimationCurve::evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().first) return keys.front().second;
    if (t >= keys.back().first) return keys.back().second;
    auto hi =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const auto& k) { return v < k.first; });
    auto lo = hi - 1;
    const float span = hi->first - lo->first;
    return span > 0 ? lerp(lo->second, hi->second, (t - lo->first) / span) : hi->second;
}

float AnimationCurve::step(float t) const {
    if (keys.empty()) return 0;
    float v = keys.front().second;
    for (const auto& [time, value] : keys) {
        if (time <= t) v = value;
    }
    return v;
}

namespace {
// A property name split into what it acts on and which axis.
bool axisOf(const std::string& p, const char* base, int* axis) {
    const std::string b(base);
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
    if (!f || f->type->kind != FieldKind::Float) {
        *why = type->name + " has no float field " + p.substr(dot + 1);
        return false;
    }
    return true;
}
}  // namespace

void AnimationClip::sample(Object& root, float time) const {
    for (const AnimationCurve& c : curves) {
        Object* target = c.path.empty() ? &root : root.findChild(c.path);
        if (!target) continue;
        const float v = c.evaluate(time);
        int axis = 0;
        if (c.property == "active") {
            target->setActive(c.step(time) >= 0.5f);
        } else if (axisOf(c.property, "localPosition", &axis)) {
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
            if (comp && f) *static_cast<float*>(f->in(static_cast<void*>(comp))) = v;
        }
    }
}

std::shared_ptr<AnimationClip> AnimationClip::parse(const std::string& text, std::string* error) {
    using nlohmann::json;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    auto clip = std::make_shared<AnimationClip>();
    bool lengthGiven = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        if (k == "name") {
            if (!v.is_string()) return fail("/name: expected a string");
            clip->name = v.get<std::string>();
        } else if (k == "length") {
            if (!v.is_number() || v.get<float>() <= 0) return fail("/length: expected a number above 0");
            clip->length = v.get<float>();
            lengthGiven = true;
        } else if (k == "wrapMode") {
            static const std::pair<const char*, WrapMode> modes[] = {
                {"Default", WrapMode::Default},
                {"Once", WrapMode::Once},
                {"Loop", WrapMode::Loop},
                {"PingPong", WrapMode::PingPong},
                {"ClampForever", WrapMode::ClampForever}};
            bool found = false;
            for (auto [n, m] : modes) {
                if (v.is_string() && v == n) clip->wrapMode = m, found = true;
            }
            if (!found) return fail("/wrapMode: expected Once, Loop, PingPong or ClampForever");
        } else if (k == "curves") {
            if (!v.is_array()) return fail("/curves: expected a list");
            for (std::size_t i = 0; i < v.size(); ++i) {
                const std::string where = "/curves/" + std::to_string(i);
                const json& c = v[i];
                if (!c.is_object()) return fail(where + ": expected an object");
                AnimationCurve curve;
                for (auto ck = c.begin(); ck != c.end(); ++ck) {
                    if (ck.key() != "path" && ck.key() != "property" && ck.key() != "keys")
                        return fail(where + "/" + ck.key() + ": unknown key");
                }
                if (c.contains("path")) {
                    if (!c["path"].is_string()) return fail(where + "/path: expected a string");
                    curve.path = c["path"].get<std::string>();
                }
                if (!c.contains("property") || !c["property"].is_string())
                    return fail(where + "/property: expected a name");
                curve.property = c["property"].get<std::string>();
                std::string why;
                if (!validProperty(curve.property, &why)) return fail(where + "/property: " + why);
                if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty())
                    return fail(where + "/keys: expected a list of [time, value]");
                for (std::size_t ki = 0; ki < c["keys"].size(); ++ki) {
                    const json& key = c["keys"][ki];
                    if (!key.is_array() || key.size() != 2 || !key[0].is_number() || !key[1].is_number()) {
                        return fail(where + "/keys/" + std::to_string(ki) + ": expected [time, value]");
                    }
                    const float t = key[0].get<float>();
                    if (!curve.keys.empty() && t < curve.keys.back().first)
                        return fail(where + "/keys/" + std::to_string(ki) + ": keys must go forward in time");
                    curve.keys.emplace_back(t, key[1].get<float>());
                }
                clip->curves.push_back(std::move(curve));
            }
        } else {
            return fail("/" + k + ": unknown key");
        }
    }
    if (!lengthGiven) {
        float last = 0;
        for (const AnimationCurve& c : clip->curves) last = std::max(last, c.keys.back().first);
        clip->length = last > 0 ? last : 1;
    }
    return clip;
}

std::shared_ptr<Asset> loadAnimationClipAsset(Assets& assets, const std::string& path, std::string* error) {
    auto clip = assets.parseFile(path, error, [](const std::string& text, std::string* why) {
        return AnimationClip::parse(text, why);
    });
    if (!clip) return nullptr;
    if (clip->name.empty()) {
        const std::size_t slash = path.find_last_of('/');
        std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        clip->name = base.substr(0, base.find('.'));
    }
    return clip;
}

}  // namespace cb
