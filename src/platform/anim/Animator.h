#pragma once
// An animation controller on an object: parameter values and, per layer of its controller asset, the
// current state and how far it has played, advanced in game time. Transitions whose conditions hold
// move it on; play() jumps to a state directly. The states carry no poses: they time what the game
// and its scenes hang on them.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/engine/Engine.h"

namespace cb {

class Animator : public Component {
  public:
    AssetRef<AnimatorController> controller;
    float speed = 1;

    static void describe(Type<Animator>& t);
    void onEnable() override;
    void onFrame() override;

    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name) const;
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool hasParameter(std::string_view name) const;

    // Jumps to a state on a layer (-1: the first layer that has it), at a normalised time. False with
    // a warning when there is no such state.
    bool play(std::string_view state, int layer = -1, float normalizedTime = 0);
    void playState(std::string state) { play(state); }  // for scene bindings: Animator.Play
    // The current state of a layer ("" without a controller), and its time: 1 is once through.
    const std::string& currentState(int layer = 0) const;
    float normalizedTime(int layer = 0) const;
    bool isInState(std::string_view state, int layer = 0) const;
    int layerCount() const { return static_cast<int>(layers_.size()); }

    // Advances by `seconds` of animation time (the per-frame step uses game time times speed).
    void advance(float seconds);

  private:
    struct LayerState {
        std::string state;
        float time = 0;  // seconds in the state
    };
    void setup();
    float value(std::string_view name) const;
    void set(std::string_view name, float v);
    bool holds(const AnimatorCondition& c) const;
    void enter(std::size_t layer, const std::string& state, float normalizedTime);

    const AnimatorController* setupFor_ = nullptr;
    std::vector<LayerState> layers_;
    std::unordered_map<std::string, float> values_;
    std::unordered_set<std::string> warned_;
};

}  // namespace cb
