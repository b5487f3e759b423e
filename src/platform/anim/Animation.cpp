/*
 * Plays named clips on an object by keeping one AnimationState per clip and moving the playing
 * ones on each frame. build turns the public clip fields into states, and the calls that look up,
 * play or advance run it first, so clips added later are picked up. play only marks a state as
 * playing; advance moves its time, maps that to a place in the clip by wrap mode and samples it
 * there.
 */
#include "platform/anim/Animation.h"

#include <cmath>

namespace cb {

void Animation::describe(Type<Animation>& t) {
    t.field("clip", &Animation::clip)
        .field("clips", &Animation::clips)
        .field("playAutomatically", &Animation::playAutomatically)
        .field("wrapMode", &Animation::wrapMode)
        .op("Play", &Animation::playNamed)
        .op("Stop", &Animation::stopAll);
}

void Animation::build() {
    // Clips added to the lists after creation join in order; states already made keep their times.
    auto add = [&](const std::shared_ptr<AnimationClip>& c) {
        if (!c) return;
        // Clips are matched by pointer, so a default clip that is also in the list gets one state.
        for (const AnimationState& s : states_) {
            if (s.clip == c) return;
        }
        AnimationState s;
        s.name = c->name.empty() ? c->path : c->name;
        s.clip = c;
        states_.push_back(std::move(s));
    };
    for (const AssetRef<AnimationClip>& c : clips) add(c.ptr);
    add(clip.ptr);
}

void Animation::onEnable() {
    build();
    if (playAutomatically) {
        const std::shared_ptr<AnimationClip> c =
            clip ? clip.ptr : (clips.empty() ? nullptr : clips.front().ptr);
        if (c) play(c->name.empty() ? c->path : c->name);
    }
}

void Animation::onFrame() {
    advance(clock().deltaTime());
}

// The pointer leads into states_, so a later build that adds a clip can move the states and leave
// it dangling.
AnimationState* Animation::state(std::string_view name) {
    build();
    for (AnimationState& s : states_) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

std::vector<std::string> Animation::clipNames() const {
    const_cast<Animation*>(this)->build();
    std::vector<std::string> out;
    for (const AnimationState& s : states_) out.push_back(s.name);
    return out;
}

bool Animation::play(std::string_view name, bool stopOthers) {
    AnimationState* s = state(name);
    if (!s) {
        Log::warning("Animation on " + object().path() + ": no clip named " + std::string(name));
        return false;
    }
    if (stopOthers) {
        for (AnimationState& o : states_) {
            if (&o != s && o.layer == s->layer && o.playing) {
                o.playing = false;
                o.time = 0;
            }
        }
    }
    s->playing = true;
    return true;
}

bool Animation::playWithSpeed(std::string_view name, float speed, bool stopOthers) {
    AnimationState* s = state(name);
    if (!s) return play(name, stopOthers);  // says what is missing
    s->speed = speed;
    // Without this, a Once clip at time 0 would end on its first frame, since a backward run stops
    // at 0.
    if (speed < 0) s->time = s->length();
    return play(name, stopOthers);
}

bool Animation::play() {
    build();
    if (clip) return play(clip->name.empty() ? clip->path : clip->name);
    if (states_.empty()) return false;
    return play(states_.front().name);
}

void Animation::stop() {
    for (AnimationState& s : states_) {
        s.playing = false;
        s.time = 0;
    }
}

void Animation::stop(std::string_view name) {
    if (AnimationState* s = state(name)) {
        s->playing = false;
        s->time = 0;
    }
}

bool Animation::isPlaying() const {
    for (const AnimationState& s : states_) {
        if (s.playing) return true;
    }
    return false;
}

bool Animation::isPlaying(std::string_view name) const {
    for (const AnimationState& s : states_) {
        if (s.name == name) return s.playing;
    }
    return false;
}

// Never returns Default: Once stands in when the state, the component and the clip all leave the
// mode open.
WrapMode Animation::wrapOf(const AnimationState& s) const {
    if (s.wrapMode != WrapMode::Default) return s.wrapMode;
    if (wrapMode != WrapMode::Default) return wrapMode;
    return s.clip && s.clip->wrapMode != WrapMode::Default ? s.clip->wrapMode : WrapMode::Once;
}

void Animation::advance(float seconds) {
    build();
    for (std::size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = states_[i];
        if (!s.playing || !s.clip) continue;
        const float length = s.clip->length;
        s.time += seconds * s.speed;
        float at = s.time;
        switch (wrapOf(s)) {
            case WrapMode::Default:
            case WrapMode::Once:
                if ((s.speed > 0 && s.time >= length) || (s.speed < 0 && s.time <= 0)) {
                    // The end pose is still sampled, though the stored time goes back to 0 for the
                    // next play. With length 2 and a positive speed, a time of 2.1 samples at 2.
                    at = std::clamp(s.time, 0.0f, length);
                    s.playing = false;
                    s.time = 0;
                }
                break;
            case WrapMode::Loop:
                // floor also brings negative times into range: with length 2, 2.5 becomes 0.5 and
                // -0.5 becomes 1.5.
                at = s.time = s.time - std::floor(s.time / length) * length;
                break;
            case WrapMode::PingPong: {
                // The stored time runs on unwrapped; only the sampled place turns back. With
                // length 2, a time of 3 samples at 1 on the way back.
                const float cycle = s.time - std::floor(s.time / (2 * length)) * 2 * length;
                at = cycle <= length ? cycle : 2 * length - cycle;
                break;
            }
            case WrapMode::ClampForever:
                // The clip stays playing and its time keeps running, so the end pose is set again
                // each frame.
                at = std::clamp(s.time, 0.0f, length);
                break;
        }
        // Sampling may deactivate objects, but never this component's list.
        states_[i].clip->sample(object(), at);
    }
}

}  // namespace cb
