#pragma once
// The shared part of an animation controller: its parameters, and per layer its states and the
// transitions between them. File format (.json in the asset folder):
//   {"parameters": [{"name": "Carry", "type": "bool", "default": false}, ...],   types bool, float, int,
//   trigger
//    "layers": [{"name": "Base", "default": "Idle",
//                "states": [{"name": "Idle", "length": 1, "loop": true},
//                           {"name": "JumpBig", "length": 1.2, "next": "Idle"}],
//                "transitions": [{"from": "Idle", "to": "Carry", "when": [{"param": "Carry", "is": true}]},
//                                {"from": "Any", "to": "Walk", "when": [{"param": "Speed", "greater": 0.1}],
//                                 "exitTime": 0.5}]}]}
// A state with "next" moves there when it has played once through; "Any" transitions leave any state.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"

namespace cb {

enum class AnimatorParameterType { Bool, Float, Int, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0;
};

struct AnimatorCondition {
    enum class Test { Is, Greater, Less, Equals, Triggered } test = Test::Is;
    std::string param;
    float value = 0;  // Is: 1 true, 0 false
};

struct AnimatorTransition {
    std::string from;  // "Any" for any state
    std::string to;
    std::vector<AnimatorCondition> when;
    float exitTime = -1;  // normalised time the state must have reached; < 0: none
};

struct AnimatorStateInfo {
    std::string name;
    float length = 1;  // seconds
    bool loop = true;
    std::string next;
};

struct AnimatorLayer {
    std::string name;
    std::string defaultState;
    std::vector<AnimatorStateInfo> states;
    std::vector<AnimatorTransition> transitions;
    const AnimatorStateInfo* state(const std::string& name) const;
};

class AnimatorController : public Asset {
  public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    const AnimatorParameter* parameter(const std::string& name) const;
    static std::shared_ptr<AnimatorController> parse(const std::string& json, std::string* error);
};

std::shared_ptr<Asset> loadAnimatorControllerAsset(Assets& assets, const std::string& path,
                                                   std::string* error);

}  // namespace cb
