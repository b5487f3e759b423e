#pragma once
// An event of an ad SDK object. SDKs raise their events on threads of their own; a subscriber's
// handler always runs on the main thread, in a later frame, through the delivery of the engine the
// subscriber lives in, and not at all once the subscriber is gone.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ads/AdDelivery.h"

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
    explicit AdEvent(AdDelivery& delivery) : delivery_(&delivery) {}
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    // Main thread.
    template <class T>
    void subscribe(T& target, void (T::*handler)(Sender*, const Args&)) {
        std::lock_guard lock(mutex_);
        subscribers_.push_back(
            [ref = Ref<T>(&target), handler](AdDelivery& delivery, Sender* sender, const Args& args) {
                delivery.post(ref, [handler, sender, args](T& t) { (t.*handler)(sender, args); });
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
        for (const Subscriber& deliver : now) deliver(*delivery_, sender, args);
    }

  private:
    // Hands one raise to the subscriber's delivery, bound to the subscriber by a checked reference.
    using Subscriber = std::function<void(AdDelivery&, Sender*, const Args&)>;
    AdDelivery* delivery_;
    mutable std::mutex mutex_;
    std::vector<Subscriber> subscribers_;
};

}  // namespace cb
