#pragma once
// How the bot finds the button to tap: by what the button does (the operation its bindings call), the
// way a player reads its label, and only where a finger could reach it: active, interactable, on
// screen, first under the hit test at its middle, and standing still (a button flying in is waited for).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

class BotInput;
class Button;

// What a button's bindings call: a component type and operation, with this argument when `arg` is set
// (a yes or no is 1 or 0).
struct ButtonCall {
    std::string_view component;
    std::string_view op;
    std::optional<int> arg;
};

bool buttonCalls(const Button& button, const ButtonCall& call);

// The screen point at which a tap reaches the button now, or nothing.
std::optional<std::pair<float, float>> tapPoint(Engine& engine, Button& button);

// The buttons below `under` (or in the whole scene) that a tap could reach now, in scene order.
std::vector<Button*> reachableButtons(Engine& engine, const Object* under = nullptr);

// The first of `buttons` whose bindings make the call.
Button* buttonFor(const std::vector<Button*>& buttons, const ButtonCall& call);

class BotTapper {
  public:
    // Taps the button once it has stood at the same reachable point for two frames running; true on
    // the frame the tap is sent. A tap is followed by a pause, so a dialog has time to answer.
    bool tap(Engine& engine, BotInput& hands, Button& button);
    // Taps sent so far.
    int taps() const { return taps_; }

  private:
    Ref<Button> seen_;
    std::pair<float, float> at_{0, 0};
    double quietUntil_ = -1;
    int taps_ = 0;
};

}  // namespace cb
