#pragma once
// Refills the three process-wide ammunition counters when the second mission starts.
#include <cstdint>

#include "platform/engine/Engine.h"

namespace cb {

class bulletsManager : public Component {
  public:
    static inline std::int32_t Count1 = 0;
    static inline std::int32_t Count2 = 0;
    static inline std::int32_t Count3 = 0;

    Ref<Object> pistol;
    Ref<Object> MachineGun;
    Ref<Object> ShotGun;

    static void describe(Type<bulletsManager>& t);
    void onStart() override;
    void count() {}
};

}  // namespace cb
