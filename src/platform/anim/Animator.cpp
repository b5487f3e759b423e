/*
 * Runs the state machine described by a shared AnimatorController for one object. Parameters of
 * every type live as floats in values_, and layers_ holds the current state and its time, index
 * for index with the controller's layers. Setters only store values; advance() acts on them,
 * moving each layer through its transitions. Entry points that use layers_ call setup() first, so
 * that the list matches the controller now assigned.
 */
#include "platform/anim/Animator.h"

#include <cmath>

namespace cb {

void Animator::describe(Type<Animator>& t) {
    t.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .op("Play", &Animator::playState);
}

// Rebuilds only when the controller pointer differs from the last one seen, so repeated calls cost
// little. Changing the controller puts each layer back at its default state.
void Animator::setup() {
    const AnimatorController* c = controller.get();
    if (c == setupFor_) return;
    setupFor_ = c;
    layers_.clear();
    if (!c) return;
    for (const AnimatorParameter& p : c->parameters) {
        // A value already stored is kept, so a parameter set before the controller arrived, or
        // carried over from the previous one, is not reset to its default.
        if (!values_.count(p.name)) values_[p.name] = p.initialValue();
    }
    for (const AnimatorLayer& l : c->layers) layers_.push_back({l.defaultState, 0});
}

void Animator::onEnable() {
    setup();
}

void Animator::onFrame() {
    advance(clock().deltaTime() * speed);
}

// A name that was never stored reads as 0, which is also false and an unset trigger.
float Animator::value(std::string_view name) const {
    auto it = values_.find(std::string(name));
    return it == values_.end() ? 0.0f : it->second;
}

void Animator::set(std::string_view name, float v) {
    const std::string key(name);
    // insert().second is true only the first time a name goes in, which limits the warning to one
    // per name for this animator.
    const AnimatorController* c = controller.get();
    // A parameter the controller lacks is a scene-data slip: keep the value but say so once.
    if (c && !c->parameter(key) && warned_.insert(key).second) {
        Log::warning("Animator on " + object().path() + ": controller " + c->path + " has no parameter " +
                     key);
    }
    values_[key] = v;
}

void Animator::setBool(std::string_view name, bool v) {
    set(name, v ? 1.0f : 0.0f);
}
bool Animator::getBool(std::string_view name) const {
    return value(name) != 0;
}
void Animator::setFloat(std::string_view name, float v) {
    set(name, v);
}
float Animator::getFloat(std::string_view name) const {
    return value(name);
}
void Animator::setInteger(std::string_view name, int v) {
    set(name, static_cast<float>(v));
}
int Animator::getInteger(std::string_view name) const {
    // Rounds to the nearest whole number, so a stored 2.6 reads as 3 where a plain cast would give
    // 2.
    return static_cast<int>(std::lround(value(name)));
}
void Animator::setTrigger(std::string_view name) {
    set(name, 1);
}
void Animator::resetTrigger(std::string_view name) {
    // Writes directly rather than through set(), so an unknown name gives no warning here.
    values_[std::string(name)] = 0;
}
bool Animator::hasParameter(std::string_view name) const {
    const AnimatorController* c = controller.get();
    return c && c->parameter(std::string(name));
}

// The result refers into layers_: it changes with later transitions and is no longer valid once
// setup() rebuilds the list.
const std::string& Animator::currentState(int layer) const {
    static const std::string none;
    const_cast<Animator*>(this)->setup();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return none;
    return layers_[static_cast<std::size_t>(layer)].state;
}

// Grows past 1 in a state that neither loops nor has a next state, because advance() keeps adding
// time to it.
float Animator::normalizedTime(int layer) const {
    const_cast<Animator*>(this)->setup();
    const AnimatorController* c = controller.get();
    if (!c || layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
    const LayerState& ls = layers_[static_cast<std::size_t>(layer)];
    const AnimatorStateInfo* s = c->layers[static_cast<std::size_t>(layer)].state(ls.state);
    return s ? ls.time / s->length : 0;
}

bool Animator::isInState(std::string_view state, int layer) const {
    return currentState(layer) == state;
}

void Animator::enter(std::size_t layer, const std::string& state, float normalizedTime) {
    const AnimatorStateInfo* s = controller->layers[layer].state(state);
    layers_[layer].state = state;
    layers_[layer].time = s ? normalizedTime * s->length : 0;
}

// Ignores transitions and their conditions, and playing the current state again restarts it at the
// given time.
bool Animator::play(std::string_view state, int layer, float normalizedTime) {
    setup();
    const AnimatorController* c = controller.get();
    const std::string name(state);
    if (c) {
        for (std::size_t i = 0; i < c->layers.size(); ++i) {
            if ((layer < 0 || static_cast<int>(i) == layer) && c->layers[i].state(name)) {
                enter(i, name, normalizedTime);
                return true;
            }
        }
    }
    Log::warning("Animator on " + object().path() + ": no state " + name +
                 (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()));
    return false;
}

bool Animator::holds(const AnimatorCondition& c) const {
    const float v = value(c.param);
    switch (c.test) {
        case AnimatorCondition::Test::Is:
            return (v != 0) == c.is;
        case AnimatorCondition::Test::Greater:
            return v > c.value;
        case AnimatorCondition::Test::Less:
            return v < c.value;
        case AnimatorCondition::Test::Equals:
            // Both sides are rounded, so a value of 1.6 equals 2.
            return std::lround(v) == std::lround(c.value);
        case AnimatorCondition::Test::Triggered:
            // Only looks at the trigger; advance() clears it once a transition is really taken.
            return v != 0;
    }
    return false;
}

// Layers run in index order over shared values, so a trigger used by one layer is already cleared
// when the later ones are tested.
void Animator::advance(float seconds) {
    setup();
    const AnimatorController* c = controller.get();
    if (!c) return;
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const AnimatorLayer& layer = c->layers[i];
        LayerState& ls = layers_[i];
        ls.time += seconds;
        // A few hops at most per frame, so transitions that point at each other cannot spin forever.
        for (int hop = 0; hop < 4; ++hop) {
            const AnimatorStateInfo* s = layer.state(ls.state);
            if (!s) break;
            const float t = ls.time / s->length;
            const AnimatorTransition* taken = nullptr;
            for (const AnimatorTransition& tr : layer.transitions) {
                if (tr.from != "Any" && tr.from != ls.state) continue;
                // Without this, an "Any" transition whose conditions stay true would keep
                // re-entering its own target and hold it at time 0.
                if (tr.from == "Any" && tr.to == ls.state) continue;
                if (tr.exitTime >= 0 && t < tr.exitTime) continue;
                bool ok = true;
                // An empty condition list holds, so such a transition depends on exitTime alone.
                for (const AnimatorCondition& cond : tr.when) ok = ok && holds(cond);
                if (ok) {
                    // The first match in file order wins.
                    taken = &tr;
                    break;
                }
            }
            if (taken) {
                // Only the taken transition's triggers are used up; others stay set until a
                // transition takes them or resetTrigger() is called.
                for (const AnimatorCondition& cond : taken->when) {
                    if (cond.test == AnimatorCondition::Test::Triggered) values_[cond.param] = 0;
                }
                enter(i, taken->to, 0);
                continue;
            }
            // Reached only when no transition was taken, so transitions go before the state's own
            // next.
            if (t >= 1 && !s->next.empty()) {
                // Time past the end carries over: 1.3 seconds into a state of length 1.2 starts
                // the next one at 0.1, so chained states do not drift with the frame rate.
                const float over = ls.time - s->length;
                enter(i, s->next, 0);
                ls.time = over;
                continue;
            }
            // Wrapping comes last so that the frame crossing the end still sees t >= 1 and can
            // satisfy an exitTime of 1. A time of 2.5 in a state of length 1 becomes 0.5.
            if (t >= 1 && s->loop) ls.time = std::fmod(ls.time, s->length);
            break;
        }
    }
}

}  // namespace cb
