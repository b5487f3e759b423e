/*
 * Queues calls under mutex_ and makes them from run with the lock released; hasPosted_ tells run
 * whether there is anything to take.
 */
#include "platform/ads/AdDelivery.h"

namespace cb {

void AdDelivery::postTo(RefBase target, std::function<void(Component&)> fn) {
    std::lock_guard lock(mutex_);
    posted_.push_back({target, std::move(fn)});
    hasPosted_.store(true, std::memory_order_release);
}

std::size_t AdDelivery::pending() const {
    std::lock_guard lock(mutex_);
    return posted_.size();
}

void AdDelivery::run() {
    // Most frames have nothing queued; they skip the lock.
    if (!hasPosted_.load(std::memory_order_acquire)) return;
    std::vector<Posted> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the queue in one step, so a handler may post again without deadlocking
        // on mutex_.
        batch.swap(posted_);
        hasPosted_.store(false, std::memory_order_relaxed);
    }
    for (Posted& p : batch) {
        if (auto* c = static_cast<Component*>(p.target.target()); c && !c->destroying()) p.fn(*c);
    }
}

}  // namespace cb
