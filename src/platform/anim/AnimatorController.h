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
// The file is read through the field tables below.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Value.h"

namespace cb {

class RecordRead;
template <class T>
class Type;

enum class AnimatorParameterType { Bool, Float, Int, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    Value defaultValue;          // as written: true, false or a number; none for 0
    float initialValue() const;  // what an animator starts with: 1 or 0 for true or false
    static void describe(Type<AnimatorParameter>& t);
    void onRead(RecordRead& r);
};

// The test is the key the file gives: {"param": "Carry", "is": true}, {"param": "Speed", "greater":
// 0.1}; a trigger needs none.
struct AnimatorCondition {
    enum class Test { Is, Greater, Less, Equals, Triggered } test = Test::Is;
    std::string param;
    bool is = false;  // Is
    float value = 0;  // Greater, Less, Equals
    static void describe(Type<AnimatorCondition>& t);
    void onRead(RecordRead& r);
};

struct AnimatorTransition {
    std::string from;  // "Any" for any state
    std::string to;
    std::vector<AnimatorCondition> when;
    float exitTime = -1;  // normalised time the state must have reached; < 0: none
    static void describe(Type<AnimatorTransition>& t);
    void onRead(RecordRead& r);
};

struct AnimatorStateInfo {
    std::string name;
    float length = 1;  // seconds
    bool loop = true;
    std::string next;
    static void describe(Type<AnimatorStateInfo>& t);
    void onRead(RecordRead& r);
};

struct AnimatorLayer {
    std::string name;
    std::string defaultState;  // the first state unless the file names one
    std::vector<AnimatorStateInfo> states;
    std::vector<AnimatorTransition> transitions;
    const AnimatorStateInfo* state(const std::string& name) const;
    static void describe(Type<AnimatorLayer>& t);
    void onRead(RecordRead& r);
};

class AnimatorController : public Asset {
  public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    const AnimatorParameter* parameter(const std::string& name) const;
    static std::shared_ptr<AnimatorController> parse(const std::string& json, std::string* error);
    static void describe(Type<AnimatorController>& t);
    void onRead(RecordRead& r);
};

std::shared_ptr<Asset> loadAnimatorControllerAsset(Assets& assets, const std::string& path,
                                                   std::string* error);

}  // namespace cb
