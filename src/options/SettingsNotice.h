#pragma once
// Tells the player something once, on screen over whatever scene is up, for a few seconds: that the
// settings file was damaged and the defaults are in force. Kept across scene loads until it goes.
#include <string>

#include "platform/engine/Engine.h"

namespace cb {

class SettingsNotice : public Component {
  public:
    float seconds = 8;

    static void describe(Type<SettingsNotice>& t);
    void onFrame() override;

    // Puts the notice up with `text`; returns its object (/SettingsNotice).
    static Object* show(Engine& engine, const std::string& text);

  private:
    float shown_ = 0;
};

}  // namespace cb
