#pragma once
// Timed routines as C++20 coroutines:
//
//   cb::Routine Door::openSlowly() {
//       co_await cb::wait(2.0f);      // two seconds of game time
//       co_await cb::nextFrame();
//       co_await blink();             // another routine, to its end
//   }
//   ... startRoutine(openSlowly());
//
// A routine runs at once up to its first wait; the engine resumes it after the frame call once its wait
// is over. It stops at its end, on stopAllRoutines(), when its object is deactivated, or destroyed.
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace cb {

struct TimeState;

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, Seconds, Realtime, Frame, Until, Child };
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;
        long long frame = 0;
        std::function<bool()> condition;
        Handle child;  // a routine awaited by this one, owned
        bool childStarted = false;
        const TimeState* clock = nullptr;  // its engine's, set when the engine first runs it

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        ~promise_type() {
            if (child) child.destroy();
        }
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    Handle release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return static_cast<bool>(h_); }

    // Awaiting a routine runs it to its end before going on.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        void await_suspend(Handle parent) noexcept {
            parent.promise().wait = WaitKind::Child;
            parent.promise().child = child;
            parent.promise().childStarted = false;
        }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() && { return Awaiter{release()}; }

  private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Awaitables.
struct WaitSeconds {
    float seconds;
    bool realtime;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = Routine::WaitKind::Until;
        h.promise().condition = std::move(condition);
    }
    void await_resume() const noexcept {}
};

inline WaitSeconds wait(float seconds) {
    return {seconds, false};
}
inline WaitSeconds waitRealtime(float seconds) {
    return {seconds, true};
}
inline WaitFrame nextFrame() {
    return {};
}
inline WaitUntil waitUntil(std::function<bool()> condition) {
    return {std::move(condition)};
}

}  // namespace cb
