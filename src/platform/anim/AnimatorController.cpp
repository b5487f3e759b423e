#include "platform/anim/AnimatorController.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace cb {

const AnimatorStateInfo* AnimatorLayer::state(const std::string& n) const {
    for (const AnimatorStateInfo& s : states) {
        if (s.name == n) return &s;
    }
    return nullptr;
}

const AnimatorParameter* AnimatorController::parameter(const std::string& n) const {
    for (const AnimatorParameter& p : parameters) {
        if (p.name == n) return &p;
    }
    return nullptr;
}

namespace {
using nlohmann::json;

struct Reader {
    std::string* error;
    bool fail(const std::string& where, const std::string& why) {
        if (error) *error = (where.empty() ? "" : where + ": ") + why;
        return false;
    }
    bool keys(const json& j, const std::string& where, std::initializer_list<const char*> allowed) {
        if (!j.is_object()) return fail(where, "expected an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool ok = false;
            for (const char* a : allowed) ok = ok || it.key() == a;
            if (!ok) return fail(where + "/" + it.key(), "unknown key");
        }
        return true;
    }
    bool string(const json& j, const char* key, const std::string& where, std::string* out, bool required) {
        if (!j.contains(key)) return !required || fail(where + "/" + key, "missing");
        if (!j[key].is_string() || j[key].get<std::string>().empty())
            return fail(where + "/" + key, "expected a name");
        *out = j[key].get<std::string>();
        return true;
    }
    bool number(const json& j, const char* key, const std::string& where, float* out) {
        if (!j.contains(key)) return true;
        if (!j[key].is_number()) return fail(where + "/" + key, "expected a number");
        *out = j[key].get<float>();
        return true;
    }
};
}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::parse(const std::string& text, std::string* error) {
    const json j = json::parse(text, nullptr, false);
    Reader r{error};
    if (j.is_discarded()) {
        r.fail("", "not JSON");
        return nullptr;
    }
    if (!r.keys(j, "", {"parameters", "layers"})) return nullptr;
    auto c = std::make_shared<AnimatorController>();
    if (j.contains("parameters")) {
        if (!j["parameters"].is_array()) return r.fail("/parameters", "expected a list"), nullptr;
        for (std::size_t i = 0; i < j["parameters"].size(); ++i) {
            const json& p = j["parameters"][i];
            const std::string where = "/parameters/" + std::to_string(i);
            AnimatorParameter param;
            std::string type = "bool";
            if (!r.keys(p, where, {"name", "type", "default"}) ||
                !r.string(p, "name", where, &param.name, true) || !r.string(p, "type", where, &type, false)) {
                return nullptr;
            }
            if (type == "bool")
                param.type = AnimatorParameterType::Bool;
            else if (type == "float")
                param.type = AnimatorParameterType::Float;
            else if (type == "int")
                param.type = AnimatorParameterType::Int;
            else if (type == "trigger")
                param.type = AnimatorParameterType::Trigger;
            else
                return r.fail(where + "/type", "expected bool, float, int or trigger"), nullptr;
            if (p.contains("default")) {
                if (p["default"].is_boolean())
                    param.defaultValue = p["default"].get<bool>() ? 1.0f : 0.0f;
                else if (p["default"].is_number())
                    param.defaultValue = p["default"].get<float>();
                else
                    return r.fail(where + "/default", "expected a bool or a number"), nullptr;
            }
            if (c->parameter(param.name))
                return r.fail(where + "/name", "two parameters named " + param.name), nullptr;
            c->parameters.push_back(param);
        }
    }
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty()) {
        return r.fail("/layers", "expected a list of at least one layer"), nullptr;
    }
    for (std::size_t li = 0; li < j["layers"].size(); ++li) {
        const json& l = j["layers"][li];
        const std::string where = "/layers/" + std::to_string(li);
        AnimatorLayer layer;
        if (!r.keys(l, where, {"name", "default", "states", "transitions"}) ||
            !r.string(l, "name", where, &layer.name, false)) {
            return nullptr;
        }
        if (!l.contains("states") || !l["states"].is_array() || l["states"].empty()) {
            return r.fail(where + "/states", "expected a list of at least one state"), nullptr;
        }
        for (std::size_t si = 0; si < l["states"].size(); ++si) {
            const json& s = l["states"][si];
            const std::string sw = where + "/states/" + std::to_string(si);
            AnimatorStateInfo st;
            if (!r.keys(s, sw, {"name", "length", "loop", "next"}) ||
                !r.string(s, "name", sw, &st.name, true) || !r.number(s, "length", sw, &st.length) ||
                !r.string(s, "next", sw, &st.next, false)) {
                return nullptr;
            }
            if (s.contains("loop")) {
                if (!s["loop"].is_boolean()) return r.fail(sw + "/loop", "expected true or false"), nullptr;
                st.loop = s["loop"].get<bool>();
            }
            if (st.length <= 0) return r.fail(sw + "/length", "must be more than 0"), nullptr;
            if (layer.state(st.name)) return r.fail(sw + "/name", "two states named " + st.name), nullptr;
            layer.states.push_back(st);
        }
        layer.defaultState = layer.states.front().name;
        if (!r.string(l, "default", where, &layer.defaultState, false)) return nullptr;
        if (!layer.state(layer.defaultState))
            return r.fail(where + "/default", "no state " + layer.defaultState), nullptr;
        for (const AnimatorStateInfo& st : layer.states) {
            if (!st.next.empty() && !layer.state(st.next))
                return r.fail(where, "state " + st.name + " goes next to no state " + st.next), nullptr;
        }
        if (l.contains("transitions")) {
            if (!l["transitions"].is_array())
                return r.fail(where + "/transitions", "expected a list"), nullptr;
            for (std::size_t ti = 0; ti < l["transitions"].size(); ++ti) {
                const json& t = l["transitions"][ti];
                const std::string tw = where + "/transitions/" + std::to_string(ti);
                AnimatorTransition tr;
                if (!r.keys(t, tw, {"from", "to", "when", "exitTime"}) ||
                    !r.string(t, "from", tw, &tr.from, true) || !r.string(t, "to", tw, &tr.to, true) ||
                    !r.number(t, "exitTime", tw, &tr.exitTime)) {
                    return nullptr;
                }
                if (tr.from != "Any" && !layer.state(tr.from))
                    return r.fail(tw + "/from", "no state " + tr.from), nullptr;
                if (!layer.state(tr.to)) return r.fail(tw + "/to", "no state " + tr.to), nullptr;
                if (t.contains("when")) {
                    if (!t["when"].is_array()) return r.fail(tw + "/when", "expected a list"), nullptr;
                    for (std::size_t ci = 0; ci < t["when"].size(); ++ci) {
                        const json& cj = t["when"][ci];
                        const std::string cw = tw + "/when/" + std::to_string(ci);
                        AnimatorCondition cond;
                        if (!r.keys(cj, cw, {"param", "is", "greater", "less", "equals"}) ||
                            !r.string(cj, "param", cw, &cond.param, true)) {
                            return nullptr;
                        }
                        const AnimatorParameter* p = c->parameter(cond.param);
                        if (!p) return r.fail(cw + "/param", "no parameter " + cond.param), nullptr;
                        if (cj.contains("is")) {
                            if (!cj["is"].is_boolean())
                                return r.fail(cw + "/is", "expected true or false"), nullptr;
                            cond.test = AnimatorCondition::Test::Is;
                            cond.value = cj["is"].get<bool>() ? 1.0f : 0.0f;
                        } else if (cj.contains("greater") || cj.contains("less") || cj.contains("equals")) {
                            const char* k = cj.contains("greater") ? "greater"
                                            : cj.contains("less")  ? "less"
                                                                   : "equals";
                            cond.test = cj.contains("greater") ? AnimatorCondition::Test::Greater
                                        : cj.contains("less")  ? AnimatorCondition::Test::Less
                                                               : AnimatorCondition::Test::Equals;
                            if (!cj[k].is_number()) return r.fail(cw + "/" + k, "expected a number"), nullptr;
                            cond.value = cj[k].get<float>();
                        } else if (p->type == AnimatorParameterType::Trigger) {
                            cond.test = AnimatorCondition::Test::Triggered;
                        } else {
                            return r.fail(cw, "needs is, greater, less or equals"), nullptr;
                        }
                        tr.when.push_back(cond);
                    }
                }
                layer.transitions.push_back(tr);
            }
        }
        c->layers.push_back(std::move(layer));
    }
    return c;
}

std::shared_ptr<Asset> loadAnimatorControllerAsset(Assets& assets, const std::string& path,
                                                   std::string* error) {
    return assets.parseFile(path, error, [](const std::string& text, std::string* why) {
        return AnimatorController::parse(text, why);
    });
}

}  // namespace cb
