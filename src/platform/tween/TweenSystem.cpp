/*
 * Runs tweens from a table of reusable slots. Starting one fills a slot and hands back a Tween
 * holding the slot's index and generation; the handle's methods look the entry up again on each
 * call, so a stale handle finds nothing. Advancing steps the used slots: it spends the delay,
 * reads the start value, builds a tweeny segment, then writes the eased value to the target and
 * runs the step callback. Callbacks may start or cancel tweens in the middle of an advance, so
 * entry pointers must not be kept across them.
 */
#include "platform/tween/TweenSystem.h"

// tweeny's headers use the fixed-width integers without including <cstdint> themselves.
#include <cstdint>
// clang-format off
#include <tweeny/tweeny.h>
// clang-format on

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace cb {
namespace {
// tweeny measures a segment in 16-bit steps; the whole range keeps seeking fine-grained.
constexpr std::uint16_t kSegmentSteps = 60000;
using Segment = tweeny::tween<float, float, float, float>;
}  // namespace

// One slot of the table. The defaults describe a free slot, and release() restores them except for
// the generation. Components a property does not use stay 0 in both from and to, so the segment
// carries them along unchanged.
struct TweenSystem::Entry {
    std::uint32_t generation = 1;
    bool used = false;
    bool fresh = false;  // started during the advance under way: first moves in the next one
    bool paused = false;
    bool started = false;  // the delay is over and the start value read
    bool pingPong = false;
    bool forward = true;
    Property property = Property::Color;
    Ease ease = Ease::Linear;
    RefBase target;
    float from[4] = {};
    float to[4] = {};
    float seconds = 0;
    float delay = 0;
    float elapsed = 0;  // into the current step
    std::function<void()> onStepEnd;
    Segment segment;
};

TweenSystem::TweenSystem(Engine& engine) : engine_(engine) {}
// Defined here because destroying the entries needs Entry to be a complete type.
TweenSystem::~TweenSystem() = default;

// Can be called repeatedly: a second call returns the system already installed. The reference is
// taken before ownership moves to the engine, and it stays good because the move transfers the
// pointer, not the object.
TweenSystem& installTweens(Engine& engine) {
    if (TweenSystem* s = TweenSystem::of(engine)) return *s;
    auto owned = std::make_unique<TweenSystem>(engine);
    TweenSystem& s = *owned;
    engine.addSubsystem(std::move(owned));
    return s;
}

// ---- reading and writing the tweened value ----

namespace {
using Property = TweenSystem::Property;

// The property alone decides which type the target is cast to, with no check at run time. A new
// property needs matching cases here and in writeValue(), and a starter that passes the matching
// type.
void readValue(Property property, Handled* target, float out[4]) {
    switch (property) {
        case Property::Color: {
            const Color c = static_cast<Image*>(target)->color;
            out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
            break;
        }
        case Property::Fill:
            out[0] = static_cast<Image*>(target)->fillAmount;
            break;
        case Property::AnchoredPosition: {
            const Vec3 p = static_cast<RectTransform*>(target)->anchoredPosition;
            out[0] = p.x, out[1] = p.y, out[2] = p.z;
            break;
        }
        case Property::Scale: {
            const Vec3 s = static_cast<Object*>(target)->localScale();
            out[0] = s.x, out[1] = s.y, out[2] = s.z;
            break;
        }
    }
}

void writeValue(Property property, Handled* target, const std::array<float, 4>& v) {
    switch (property) {
        case Property::Color:
            static_cast<Image*>(target)->color = {v[0], v[1], v[2], v[3]};
            break;
        case Property::Fill:
            static_cast<Image*>(target)->fillAmount = v[0];
            break;
        case Property::AnchoredPosition:
            static_cast<RectTransform*>(target)->anchoredPosition = {v[0], v[1], v[2]};
            break;
        case Property::Scale:
            static_cast<Object*>(target)->setLocalScale({v[0], v[1], v[2]});
            break;
    }
}

Segment makeSegment(const float* from, const float* to, Ease ease) {
    Segment s =
        tweeny::from(from[0], from[1], from[2], from[3]).to(to[0], to[1], to[2], to[3]).during(kSegmentSteps);
    if (ease == Ease::BounceOut) {
        s.via(tweeny::easing::bounceOut);
    } else {
        s.via(tweeny::easing::linear);
    }
    return s;
}

// The value at a fraction of the way from the start value to the target.
void apply(Property property, Handled* target, Segment& segment, float fraction) {
    // Seeking takes a fraction of the whole segment, not a step forward, so a tween can jump to
    // either end or run backwards. The second argument keeps tweeny from running its own
    // callbacks; step() calls onStepEnd itself.
    const auto& v = segment.seek(std::clamp(fraction, 0.0f, 1.0f), true);
    writeValue(property, target, v);
}

}  // namespace

// ---- starting ----

Tween TweenSystem::start(Property property, const Handled& target, const float* to, float seconds) {
    // Reuses the most recently freed slot before growing the table. Growing can move the entries,
    // so a pointer or reference to one does not outlast a start.
    std::uint32_t slot = 0;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[slot];
    e.used = true;
    // A callback may start a tween in a slot the running loop has yet to reach. Marking it fresh
    // stops it from being moved by time that passed before it existed.
    e.fresh = advancing_;
    e.property = property;
    e.target.assign(&target);
    // Copies four floats whatever the property, so callers pad the unused ones with 0.
    std::copy(to, to + 4, e.to);
    e.seconds = std::max(seconds, 0.0f);
    return Tween(this, slot, e.generation);
}

Tween TweenSystem::color(Image& image, Color to, float seconds) {
    const float v[4] = {to.r, to.g, to.b, to.a};
    return start(Property::Color, image, v, seconds);
}

Tween TweenSystem::fill(Image& image, float to, float seconds) {
    const float v[4] = {to, 0, 0, 0};
    return start(Property::Fill, image, v, seconds);
}

Tween TweenSystem::anchoredPosition(RectTransform& rect, Vec3 to, float seconds) {
    const float v[4] = {to.x, to.y, to.z, 0};
    return start(Property::AnchoredPosition, rect, v, seconds);
}

Tween TweenSystem::scale(Object& object, Vec3 to, float seconds) {
    const float v[4] = {to.x, to.y, to.z, 0};
    return start(Property::Scale, object, v, seconds);
}

// ---- running ----

TweenSystem::Entry* TweenSystem::find(std::uint32_t slot, std::uint32_t generation) {
    // A handle matches only while its slot is in use under the same generation. If slot 3 is
    // released at generation 1 and reused at generation 2, the old handle gets null instead of the
    // new tween.
    if (slot >= entries_.size()) return nullptr;
    Entry& e = entries_[slot];
    return e.used && e.generation == generation ? &e : nullptr;
}

const TweenSystem::Entry* TweenSystem::find(std::uint32_t slot, std::uint32_t generation) const {
    return const_cast<TweenSystem*>(this)->find(slot, generation);
}

void TweenSystem::release(std::uint32_t slot) {
    Entry& e = entries_[slot];
    // The generation is saved across the reset, since going back to 1 would bring old handles to
    // life again. The reset also drops the callback and whatever it captured.
    const std::uint32_t next = e.generation + 1;
    e = Entry{};
    e.generation = next;
    free_.push_back(slot);
}

std::size_t TweenSystem::count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.used; }));
}

void TweenSystem::advance(float seconds) {
    advancing_ = true;
    // The count is taken before stepping, so slots appended by callbacks wait for the next
    // advance; reused slots below it are held back by their fresh flag.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (entries_[i].used && !entries_[i].fresh) step(static_cast<std::uint32_t>(i), seconds);
    }
    for (Entry& e : entries_) e.fresh = false;
    advancing_ = false;
}

void TweenSystem::step(std::uint32_t slot, float seconds) {
    Entry* e = &entries_[slot];
    const std::uint32_t generation = e->generation;
    const Property property = e->property;
    // Checked before the pause, so a paused tween whose target is gone still frees its slot.
    if (!e->target.target()) {
        release(slot);
        return;
    }
    if (e->paused) return;
    // Time left after the delay goes into the first step: with 0.5 s of delay and an advance of
    // 0.8 s, the tween starts 0.3 s in.
    if (e->delay > 0) {
        const float used = std::min(e->delay, seconds);
        e->delay -= used;
        seconds -= used;
        if (e->delay > 0) return;
    }
    if (!e->started) {
        // Read this late so that a delayed tween sets out from whatever value the target has by
        // then.
        readValue(property, e->target.target(), e->from);
        e->segment = makeSegment(e->from, e->to, e->ease);
        e->started = true;
    }
    e->elapsed += seconds;
    // One long advance can finish several steps. For a 1 s back-and-forth loop with 2.25 s
    // elapsed, it writes the target, then the start value, calling back each time, and leaves 0.25
    // s on the way forward.
    while (e->elapsed >= e->seconds) {
        e->elapsed = e->seconds > 0 ? e->elapsed - e->seconds : 0;
        apply(property, e->target.target(), e->segment, e->forward ? 1.0f : 0.0f);
        // Decided before the callback, so turning on looping from inside the final callback does
        // not keep the tween alive.
        const bool last = !e->pingPong;
        if (e->pingPong) e->forward = !e->forward;
        if (e->onStepEnd) {
            // The callback may start or cancel tweens, which can move the entries.
            const std::function<void()> callback = e->onStepEnd;
            callback();
            // Looked up again by generation: the entry may have moved, or its slot may already
            // belong to another tween.
            e = find(slot, generation);
            if (!e) return;  // cancelled from inside
            if (!e->target.target()) {
                release(slot);
                return;
            }
        }
        if (last) {
            release(slot);
            return;
        }
        // A pause made in the callback takes effect here, with the leftover time kept for after
        // resume(). Without the zero-length test the loop would never end, as 0 >= 0 stays true.
        if (e->paused || e->seconds <= 0) return;  // a step of no length turns once per advance
    }
    // The way back seeks the same segment from its far end, so a bounce is replayed in reverse:
    // 0.25 s into a 1 s return step seeks 0.75.
    apply(property, e->target.target(), e->segment,
          e->forward ? e->elapsed / e->seconds : 1 - e->elapsed / e->seconds);
}

// ---- the handle ----

Tween& Tween::setDelay(float seconds) {
    if (auto* e = system_ ? system_->find(slot_, generation_) : nullptr) {
        // Ignored once the start value has been read; before that it replaces whatever delay
        // remains.
        if (!e->started) e->delay = std::max(seconds, 0.0f);
    }
    return *this;
}

Tween& Tween::setEase(Ease ease) {
    if (auto* e = system_ ? system_->find(slot_, generation_) : nullptr) {
        e->ease = ease;
        // The rebuilt segment keeps the original start value and elapsed time, so the value may
        // jump to the new curve at the next advance.
        if (e->started) e->segment = makeSegment(e->from, e->to, ease);
    }
    return *this;
}

Tween& Tween::setLoopPingPong() {
    if (auto* e = system_ ? system_->find(slot_, generation_) : nullptr) e->pingPong = true;
    return *this;
}

Tween& Tween::setOnStepEnd(std::function<void()> callback) {
    if (auto* e = system_ ? system_->find(slot_, generation_) : nullptr) e->onStepEnd = std::move(callback);
    return *this;
}

Tween& Tween::pause() {
    if (auto* e = system_ ? system_->find(slot_, generation_) : nullptr) e->paused = true;
    return *this;
}

Tween& Tween::resume() {
    if (auto* e = system_ ? system_->find(slot_, generation_) : nullptr) e->paused = false;
    return *this;
}

void Tween::cancel() {
    // The target keeps the last value written, and the step callback is not called.
    if (system_ && system_->find(slot_, generation_)) system_->release(slot_);
}

bool Tween::alive() const {
    return system_ && system_->find(slot_, generation_);
}

bool Tween::paused() const {
    const auto* e = system_ ? system_->find(slot_, generation_) : nullptr;
    return e && e->paused;
}

bool Tween::forward() const {
    const auto* e = system_ ? system_->find(slot_, generation_) : nullptr;
    return e && e->forward;
}

// ---- the free functions ----

namespace tween {
namespace {
// Looks on the target's own engine. A null result becomes an empty Tween in the callers, so
// chained setters still work and do nothing.
TweenSystem* systemFor(const Engine& engine, const char* what) {
    TweenSystem* s = TweenSystem::of(engine);
    if (!s) Log::warning(std::string("tween: this engine has no tween system; no ") + what + " tween");
    return s;
}
}  // namespace

Tween color(Image& image, Color to, float seconds) {
    TweenSystem* s = systemFor(image.engine(), "colour");
    return s ? s->color(image, to, seconds) : Tween();
}

Tween fill(Image& image, float to, float seconds) {
    TweenSystem* s = systemFor(image.engine(), "fill");
    return s ? s->fill(image, to, seconds) : Tween();
}

Tween anchoredPosition(RectTransform& rect, Vec3 to, float seconds) {
    TweenSystem* s = systemFor(rect.engine(), "position");
    return s ? s->anchoredPosition(rect, to, seconds) : Tween();
}

Tween scale(Object& object, Vec3 to, float seconds) {
    TweenSystem* s = systemFor(object.engine(), "scale");
    return s ? s->scale(object, to, seconds) : Tween();
}
}  // namespace tween

}  // namespace cb
