#pragma once
// An event of an ad SDK object. SDKs raise their events on threads of their own; a subscriber's
// handler always runs on the main thread, in a later frame, through the post of the engine the
// subscriber lives in, and not at all once the subscriber is gone.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

struct AdEventArgs {};

struct AdFailedToLoadEventArgs {
    std::string message;
};

struct Reward {
    double amount = 0;
    std::string type;
};

template <class Sender, class Args>
class AdEvent {
  public:
    AdEvent() = default;
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    // Main thread.
    template <class T>
    void subscribe(T& target, void (T::*handler)(Sender*, const Args&)) {
        std::lock_guard lock(mutex_);
        subscribers_.push_back(
            [engine = &target.engine(), ref = Ref<T>(&target), handler](Sender* sender, const Args& args) {
                engine->post(ref, [handler, sender, args](T& t) { (t.*handler)(sender, args); });
            });
    }
    std::size_t subscribers() const {
        std::lock_guard lock(mutex_);
        return subscribers_.size();
    }

    // Any thread.
    void raise(Sender* sender, const Args& args) {
        std::vector<Subscriber> now;
        {
            std::lock_guard lock(mutex_);
            now = subscribers_;
        }
        for (const Subscriber& deliver : now) deliver(sender, args);
    }

  private:
    // Posts one raise to the subscriber, bound to it by a checked reference.
    using Subscriber = std::function<void(Sender*, const Args&)>;
    mutable std::mutex mutex_;
    std::vector<Subscriber> subscribers_;
};

}  // namespace cb
