#pragma once
// Hands calls from the ad SDK's threads to the main thread: queued from any thread, run on the main
// thread at one fixed point of the frame (the ad services' late frame), in the order queued, and
// dropped when their target component is gone by then. Calls queued while the queue runs wait for
// the next frame.
#include <atomic>
#include <functional>
#include <mutex>
#include <type_traits>
#include <vector>

#include "platform/engine/Component.h"

namespace cb {

class AdDelivery {
  public:
    // Thread-safe. Take the reference on the main thread and keep a copy for the other thread.
    template <class T>
    void post(const Ref<T>& target, std::type_identity_t<std::function<void(T&)>> fn) {
        static_assert(std::is_base_of_v<Component, T>, "post targets a component");
        postTo(target, [fn = std::move(fn)](Component& c) { fn(static_cast<T&>(c)); });
    }
    // Main thread: runs what was queued before this call.
    void run();
    std::size_t pending() const;

  private:
    struct Posted {
        RefBase target;
        std::function<void(Component&)> fn;
    };
    void postTo(RefBase target, std::function<void(Component&)> fn);

    mutable std::mutex mutex_;
    std::vector<Posted> posted_;
    std::atomic<bool> hasPosted_{false};
};

}  // namespace cb
