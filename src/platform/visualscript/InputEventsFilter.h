#pragma once
// The state of one key in this frame: Key Down in the frame it went down, Key Held while it is down,
// Key Up in the frame it was let go. Mouse and controller buttons are keys too (Mouse0 is 323).
#include "platform/engine/Input.h"
#include "platform/visualscript/Node.h"

namespace cb::nodes {

class InputEventsFilter : public Node {
  public:
    static constexpr std::string_view Title = "Input Events Filter";

    Key KeyCode = Key::None;

    bool KeyDown = false;
    bool KeyHeld = false;
    bool KeyUp = false;

    void In(const Input& input);
};

}  // namespace cb::nodes
