#pragma once
// The clock of one engine. The engine keeps a TimeState; game code reads and sets it through a Clock,
// which a component hands out as clock(): `clock().deltaTime()`, `clock().setTimeScale(0)`.
namespace cb {

// Time scales above this are taken as this, with a warning; one that is not a number is refused.
inline constexpr float kMaxTimeScale = 100;
// The time scale to use when `asked` is: itself from 0 to kMaxTimeScale, 0 below, kMaxTimeScale above
// (with a warning), and `fallback` for a value that is not a number (with a warning).
float soundTimeScale(float asked, float fallback);

struct TimeState {
    double time = 0;  // game time, scaled
    double unscaledTime = 0;
    double fixedTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    long long frameCount = 0;
    bool inFixedStep = false;
};

class Clock {
  public:
    explicit Clock(TimeState& state) : s_(&state) {}

    // The frame's scaled time, or the fixed step's during onPhysicsStep.
    float deltaTime() const { return s_->inFixedStep ? s_->fixedDeltaTime : s_->deltaTime; }
    float unscaledDeltaTime() const { return s_->unscaledDeltaTime; }
    float time() const { return static_cast<float>(s_->time); }
    float unscaledTime() const { return static_cast<float>(s_->unscaledTime); }
    float timeScale() const { return s_->timeScale; }
    // Refuses (keeps the scale, with a warning) a value that is not a number; see soundTimeScale.
    void setTimeScale(float scale) const { s_->timeScale = soundTimeScale(scale, s_->timeScale); }
    float fixedDeltaTime() const { return s_->fixedDeltaTime; }
    long long frameCount() const { return s_->frameCount; }

  private:
    TimeState* s_;
};

}  // namespace cb
