/*
 * Reads a controller file into parameters, layers, states and transitions and checks that the
 * names in it refer to something. The describe() tables map keys to members, and each onRead()
 * checks what its own record can see: a condition its test, a layer its state names, the
 * controller the parameters its conditions use. Animator leans on these checks, for instance when
 * it divides by a state's length.
 */
#include "platform/anim/AnimatorController.h"

#include "platform/engine/AssetFile.h"

namespace cb {

// Returns the first match or null. The pointer goes into the states vector, so changing that list
// can leave it dangling.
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

// Goes by how the default was written, not by the declared type: true gives 1 and a whole 3 gives
// 3.0. A missing default gives 0.
float AnimatorParameter::initialValue() const {
    switch (defaultValue.kind) {
        case Value::Kind::Bool:
            return defaultValue.b ? 1.0f : 0.0f;
        case Value::Kind::Int:
            return static_cast<float>(defaultValue.i);
        case Value::Kind::Float:
            return defaultValue.f;
        default:
            return 0;
    }
}

void AnimatorParameter::describe(Type<AnimatorParameter>& t) {
    t.required("name", &AnimatorParameter::name)
        .field("type", &AnimatorParameter::type)
        .field("default", &AnimatorParameter::defaultValue);
}

void AnimatorParameter::onRead(RecordRead& r) {
    if (name.empty()) return r.fail("name", "expected a name");
    const Value::Kind k = defaultValue.kind;
    // None is let through because the default is optional.
    if (k != Value::Kind::None && k != Value::Kind::Bool && k != Value::Kind::Int && k != Value::Kind::Float)
        r.fail("default", "expected a bool or a number");
}

void AnimatorCondition::describe(Type<AnimatorCondition>& t) {
    // "greater", "less" and "equals" all give the value; which of them the file uses is the test.
    t.required("param", &AnimatorCondition::param)
        .field("is", &AnimatorCondition::is)
        .field("greater", &AnimatorCondition::value)
        .field("less", &AnimatorCondition::value)
        .field("equals", &AnimatorCondition::value);
}

// Three keys share one member, so the value alone cannot tell which test was meant; the keys
// present in the file decide it.
void AnimatorCondition::onRead(RecordRead& r) {
    using T = Test;
    const std::pair<const char*, T> tests[] = {
        {"is", T::Is}, {"greater", T::Greater}, {"less", T::Less}, {"equals", T::Equals}};
    int given = 0;
    test = T::Triggered;  // the controller checks that the parameter is a trigger
    for (const auto& [key, kind] : tests) {
        // {"param": "Speed", "greater": 0.1} ends with Greater and a count of 1. Giving both
        // "greater" and "less" counts 2 and is refused below, since the second would have
        // overwritten the first's value.
        if (r.given(key)) test = kind, ++given;
    }
    if (given > 1) r.fail("", "give one of is, greater, less or equals");
}

void AnimatorTransition::describe(Type<AnimatorTransition>& t) {
    t.required("from", &AnimatorTransition::from)
        .required("to", &AnimatorTransition::to)
        .field("when", &AnimatorTransition::when)
        .field("exitTime", &AnimatorTransition::exitTime);
}

// Only emptiness can be checked here; whether the states exist is checked by
// AnimatorLayer::onRead, which has the list.
void AnimatorTransition::onRead(RecordRead& r) {
    if (from.empty()) r.fail("from", "expected a name");
    if (to.empty()) r.fail("to", "expected a name");
}

void AnimatorStateInfo::describe(Type<AnimatorStateInfo>& t) {
    t.required("name", &AnimatorStateInfo::name)
        .field("length", &AnimatorStateInfo::length)
        .field("loop", &AnimatorStateInfo::loop)
        .field("next", &AnimatorStateInfo::next);
}

void AnimatorStateInfo::onRead(RecordRead& r) {
    if (name.empty()) r.fail("name", "expected a name");
    // Leaving "next" out is fine and means no following state, so the empty name is an error only
    // when the key was written.
    if (r.given("next") && next.empty()) r.fail("next", "expected a name");
    // Animator divides by the length and takes remainders with it, so 0 cannot be allowed.
    if (length <= 0) r.fail("length", "must be more than 0");
}

void AnimatorLayer::describe(Type<AnimatorLayer>& t) {
    t.field("name", &AnimatorLayer::name)
        .field("default", &AnimatorLayer::defaultState)
        .field("states", &AnimatorLayer::states)
        .field("transitions", &AnimatorLayer::transitions);
}

void AnimatorLayer::onRead(RecordRead& r) {
    // Returns at once because the default below takes states.front(), which needs at least one
    // state.
    if (states.empty()) return r.fail("states", "expected a list of at least one state");
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string at = "states/" + std::to_string(i);
        // state() finds the first of a name, so a later duplicate gets a different address back.
        // For Idle, Walk, Idle the entry at index 2 finds index 0 and is reported as
        // states/2/name.
        if (state(states[i].name) != &states[i]) r.fail(at + "/name", "two states named " + states[i].name);
        if (!states[i].next.empty() && !state(states[i].next)) {
            r.fail(at + "/next", "state " + states[i].name + " goes next to no state " + states[i].next);
        }
    }
    // An omitted default is filled in, while a written one must name a state of this layer, as
    // Animator starts the layer there.
    if (!r.given("default"))
        defaultState = states.front().name;
    else if (!state(defaultState))
        r.fail("default", "no state " + defaultState);
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransition& tr = transitions[i];
        const std::string at = "transitions/" + std::to_string(i);
        // "Any" is accepted only as a source; the target has to be a real state of the layer.
        if (tr.from != "Any" && !state(tr.from)) r.fail(at + "/from", "no state " + tr.from);
        if (!state(tr.to)) r.fail(at + "/to", "no state " + tr.to);
    }
}

void AnimatorController::describe(Type<AnimatorController>& t) {
    t.field("parameters", &AnimatorController::parameters).field("layers", &AnimatorController::layers);
}

// Conditions are checked here rather than in their own onRead() because only the controller holds
// the parameter list.
void AnimatorController::onRead(RecordRead& r) {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // Same address comparison as for states: the second parameter of a name finds the first
        // one and is reported.
        if (parameter(parameters[i].name) != &parameters[i]) {
            r.fail("parameters/" + std::to_string(i) + "/name", "two parameters named " + parameters[i].name);
        }
    }
    if (layers.empty()) return r.fail("layers", "expected a list of at least one layer");
    for (std::size_t li = 0; li < layers.size(); ++li) {
        for (std::size_t ti = 0; ti < layers[li].transitions.size(); ++ti) {
            const std::vector<AnimatorCondition>& when = layers[li].transitions[ti].when;
            for (std::size_t ci = 0; ci < when.size(); ++ci) {
                // Builds the place of the fault, such as layers/0/transitions/1/when/0, so the
                // message points at one condition.
                const std::string at = "layers/" + std::to_string(li) + "/transitions/" + std::to_string(ti) +
                                       "/when/" + std::to_string(ci);
                const AnimatorParameter* p = parameter(when[ci].param);
                if (!p) {
                    r.fail(at + "/param", "no parameter " + when[ci].param);
                } else if (when[ci].test == AnimatorCondition::Test::Triggered &&
                           p->type != AnimatorParameterType::Trigger) {
                    r.fail(at, "needs is, greater, less or equals");
                }
            }
        }
    }
}

std::shared_ptr<AnimatorController> AnimatorController::parse(const std::string& text, std::string* error) {
    return readAssetFile<AnimatorController>(text, error);
}

std::shared_ptr<Asset> loadAnimatorControllerAsset(Assets& assets, const std::string& path,
                                                   std::string* error) {
    // Nothing is filled in after parsing, unlike the animation clip loader, which supplies a
    // missing name.
    return assets.parseFile(path, error, [](const std::string& text, std::string* why) {
        return AnimatorController::parse(text, why);
    });
}

}  // namespace cb
