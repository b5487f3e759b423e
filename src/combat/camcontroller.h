#pragma once
// The camera tour that opens the gameplay scene: the intro camera visits each stop for a frame, then the
// gameplay camera takes over, the play button is shown and time stands still until it is pressed.
#include <cstdint>
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

class camcontroller : public Component {
  public:
    Ref<Object> Maincam;
    // Carries the SmoothFollow that the tour steers.
    Ref<Object> introcam;
    // The stop that lastcam shows.
    Ref<Object> campoint;
    std::vector<Ref<Object>> camposition;
    // The next stop.
    std::int32_t num = 0;
    // A copy of the mission index; kept for the gameplay manager, which writes it.
    std::int32_t currentLevel = 0;

    static void describe(Type<camcontroller>& t);

    void onStart() override;

    void swichposition();
    void lastcam();

  private:
    void setPlayButton(bool active);
    void follow(const Ref<Object>& stop);
};

}  // namespace cb
