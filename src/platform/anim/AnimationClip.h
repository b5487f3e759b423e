#pragma once
// A clip for clip animations: a length, a wrap mode and curves of keyed values, each driving one
// property of the animated object or of a child found by path. File format (.json in the asset folder):
//   {"name": "open", "length": 1.5, "wrapMode": "Once",
//    "curves": [{"path": "", "property": "localPosition.y", "keys": [[0, 0], [1.5, 2]]},
//               {"path": "Hinge", "property": "localEulerAngles.y", "keys": [[0, 0], [1.5, 90]]},
//               {"path": "Bar", "property": "Image.fillAmount", "keys": [[0, 1], [1.5, 0]]},
//               {"path": "Lamp", "property": "active", "keys": [[0, 0], [0.5, 1]]}]}
// Properties: localPosition.x|y|z, localEulerAngles.x|y|z, localScale.x|y|z, active (stepped), or
// TYPE.FIELD for a float field of a registered component type. Values between keys are linear. A clip
// without a length lasts until its last key; one without a name takes its file's.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"

namespace cb {

class Object;
class RecordRead;
template <class T>
class Type;

enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

struct Keyframe {
    float time = 0;
    float value = 0;
    static void describe(Type<Keyframe>& t);  // written [time, value]
};

struct AnimationCurve {
    std::string path;            // child path from the animated object; "" for itself
    std::string property;        // see above
    std::vector<Keyframe> keys;  // by time
    float evaluate(float time) const;
    float step(float time) const;  // the value of the last key at or before `time`
    static void describe(Type<AnimationCurve>& t);
    void onRead(RecordRead& r);
};

class AnimationClip : public Asset {
  public:
    std::string name;
    float length = 1;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimationCurve> curves;

    // Sets every curve's property on `root` and its children at `time`.
    void sample(Object& root, float time) const;
    static std::shared_ptr<AnimationClip> parse(const std::string& json, std::string* error);
    static void describe(Type<AnimationClip>& t);
    void onRead(RecordRead& r);
};

std::shared_ptr<Asset> loadAnimationClipAsset(Assets& assets, const std::string& path, std::string* error);

}  // namespace cb
