#pragma once
// The player's actions in one frame, read from the input through a binding table. Two-way actions
// take, per direction, the strongest of what feeds them (a key and a stick do not add up); buttons
// remember the last frame so a press counts once.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/character/InputBinding.h"

namespace cb {

enum class PlayerAction : std::uint8_t {
    Move,
    Look,
    Fire,
    Aim,
    Crouch,
    Jump,
    Walk,
    WeaponNext,
    WeaponPrevious,
    Weapon1,
    Weapon2,
    Weapon3,
    Pause,
    Reload,
    Count
};
// False when the name is no action.
bool parsePlayerAction(const std::string& name, PlayerAction* action);

class PlayerActions {
  public:
    // Takes a table; lines naming no action are skipped, and listed in `unknown`.
    void bind(const std::vector<InputBinding>& table, std::vector<std::string>* unknown = nullptr);
    // Reads this frame; `dt` turns stick rates into this frame's look. Without `mouseButtons` the lines
    // of mouse buttons count as not pressed (the press belongs to a widget).
    void read(const Input& input, float dt, bool mouseButtons = true);

    // x right, y forward; each -1..1.
    Vec3 move() const { return move_; }
    // Degrees this frame: x to the right, y up.
    Vec3 look() const { return look_; }
    bool held(PlayerAction a) const { return held_[index(a)]; }
    // Went down this frame.
    bool pressed(PlayerAction a) const { return held_[index(a)] && !was_[index(a)]; }

  private:
    struct Line {
        PlayerAction action;
        Key key;
        std::string axis;
        Vec3 scale;
        bool perSecond;
    };
    static std::size_t index(PlayerAction a) { return static_cast<std::size_t>(a); }
    std::vector<Line> lines_;
    Vec3 move_, look_;
    std::array<bool, static_cast<std::size_t>(PlayerAction::Count)> held_{}, was_{};
};

}  // namespace cb
