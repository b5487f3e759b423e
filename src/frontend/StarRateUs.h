#pragma once
// The five-star rating panel. In the main menu it only thanks the player; in the gameplay scene a low
// rating goes on as "later" and four or five stars as "rated", two seconds after the choice.
#include <array>
#include <cstdint>

#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"

namespace cb {

class StarRateUs : public Component {
  public:
    // The panel to close.
    Ref<Object> RateUsPanal;
    // The highlighted stars, first star first.
    std::array<Ref<Object>, 5> Stars;
    // The main menu's panel: closing it reports nothing to the gameplay manager.
    bool IsMainManu = false;
    // The thanks; its object is hidden until a star is chosen.
    Ref<Text> text;
    Ref<Object> Laterbtn;

    static void describe(Type<StarRateUs>& t);
    void onEnable() override;
    void onStart() override;

    void GivenStar(std::int32_t Star);
    void ClosePanal();
    void ClosePanalRated();

  private:
    void reset();
    // A star was chosen and its follow-up is on its way: later choices change nothing.
    bool chosen_ = false;
};

}  // namespace cb
