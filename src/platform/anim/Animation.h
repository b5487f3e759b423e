#pragma once
// Clip animation: named clips in the component's order, each with a play state (time, speed, wrap
// mode, weight, layer). Playing clips advance in game time every frame and set their curves on the
// object. A negative speed plays backwards; set the time to the clip's length first to play it back
// from its end. With wrap mode Once a clip stops at either end and its time returns to 0.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/engine/Engine.h"

namespace cb {

struct AnimationState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float time = 0;
    float speed = 1;
    float weight = 1;
    int layer = 0;
    WrapMode wrapMode = WrapMode::Default;  // Default: the component's, else the clip's
    bool playing = false;
    float length() const { return clip ? clip->length : 0; }
    float normalizedTime() const { return length() > 0 ? time / length() : 0; }
};

class Animation : public Component {
  public:
    AssetRef<AnimationClip> clip;  // the default clip; unset: the first of clips
    std::vector<AssetRef<AnimationClip>> clips;
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;

    static void describe(Type<Animation>& t);
    void onEnable() override;
    void onFrame() override;

    // Plays a clip by name (or the default clip), stopping the others on its layer unless asked not
    // to. A clip that is already playing goes on from where it is. False when there is no such clip.
    bool play(std::string_view name, bool stopOthers = true);
    bool play();
    // Plays at a speed factor; a negative one starts from the clip's end and runs it backwards.
    bool playWithSpeed(std::string_view name, float speed, bool stopOthers = true);
    void stop();
    void stop(std::string_view name);
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;
    AnimationState* state(std::string_view name);
    const std::vector<AnimationState>& states() const { return states_; }
    std::vector<std::string> clipNames() const;
    int clipCount() const { return static_cast<int>(states_.size()); }

    // Moves playing clips on by `seconds` and samples them.
    void advance(float seconds);

  private:
    void playNamed(std::string name) { play(name); }
    void stopAll() { stop(); }
    void build();  // adds a state for each clip that has none yet
    WrapMode wrapOf(const AnimationState& s) const;
    std::vector<AnimationState> states_;
};

}  // namespace cb
