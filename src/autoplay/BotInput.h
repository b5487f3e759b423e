#pragma once
// The autoplay bot's hands. Everything the bot does reaches the game through the engine's Input, as a
// player's devices would: a controller's left stick, the mouse's movement and buttons, keys, and a
// finger's taps. Nothing else of the game is written.
#include <cstdint>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Math.h"

namespace cb {

// A walk's push of the stick in one frame: a flat direction in the world and how hard (0.5 walks, 1
// runs), and whether to jump.
struct Stride {
    Vec3 direction;
    float magnitude = 0;
    bool jump = false;
};

class BotInput {
  public:
    explicit BotInput(Input& input) : input_(input) {}
    BotInput(const BotInput&) = delete;
    BotInput& operator=(const BotInput&) = delete;

    // The left stick, x right and y forward, each -1..1; it stays where it is put.
    void stick(float x, float y);
    // Pushes the stick for a stride through the world, relative to where the view looks, as the player
    // controller reads it; `jump` is the key that jumps.
    void steer(const Stride& stride, Vec3 viewForward, Key jump);
    // Moves the mouse by this many pixels this frame (up and right positive).
    void turn(float dx, float dy);
    // Puts the mouse pointer at a screen point (pixels from the bottom-left).
    void point(float x, float y);
    // A key or mouse button goes down and stays down, or comes up; nothing is sent when it already is.
    void hold(Key key, bool down);
    // Down on the next frame, up on the one after.
    void press(Key key);
    // A finger goes down at a screen point (pixels from the bottom-left) on the next frame and lifts on
    // the one after. False while the last tap is still under way.
    bool tap(float x, float y);
    bool tapping() const { return tapPhase_ != 0; }

    // Called once before every frame: moves a tap along.
    void beforeFrame();
    // Stick centred, every key up (a tap under way goes on).
    void letGo();
    // A finger that is down lifts off the screen, tapping nothing.
    void liftFinger();

  private:
    Input& input_;
    float stickX_ = 0, stickY_ = 0;
    std::vector<Key> held_;
    int tapPhase_ = 0;  // 1: goes down next frame; 2: lifts next frame; 3: gone next frame
    float tapX_ = 0, tapY_ = 0;
};

}  // namespace cb
