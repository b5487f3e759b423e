#pragma once
// Subtitles for the mission texts: while the player has them on, each new text of the watched labels
// (the mission statement, the objective messages) is shown as a caption for a few seconds of real
// time, on a plate of its own at the bottom of the screen.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"

namespace cb {

class Subtitles : public Component {
  public:
    std::vector<Ref<Text>> sources;
    Ref<Text> caption;
    // Shown while a caption is up.
    Ref<Object> plate;
    float seconds = 5;

    static void describe(Type<Subtitles>& t);
    void onStart() override;
    void onFrame() override;

  private:
    std::vector<std::string> seen_;
    float left_ = 0;
};

}  // namespace cb
