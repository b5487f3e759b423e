#pragma once
// Input state for one frame, fed by a device backend or injected by tests and scenarios. Keys use one
// numbering that also names mouse and controller buttons (the primary pointer button is Mouse0 = 323).
#include <bitset>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cb {

enum class Key : std::int32_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Pause = 19,
    Escape = 27,
    Space = 32,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    Keypad0 = 256,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadPeriod,
    KeypadDivide,
    KeypadMultiply,
    KeypadMinus,
    KeypadPlus,
    KeypadEnter,
    KeypadEquals,
    UpArrow = 273,
    DownArrow,
    RightArrow,
    LeftArrow,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    F1 = 282,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    F13,
    F14,
    F15,
    RightShift = 303,
    LeftShift,
    RightControl,
    LeftControl,
    RightAlt,
    LeftAlt,
    Mouse0 = 323,
    Mouse1,
    Mouse2,
    Mouse3,
    Mouse4,
    Mouse5,
    Mouse6,
    JoystickButton0 = 330,
    JoystickButton1,
    JoystickButton2,
    JoystickButton3,
    JoystickButton4,
    JoystickButton5,
    JoystickButton6,
    JoystickButton7,
    JoystickButton8,
    JoystickButton9,
    JoystickButton10,
    JoystickButton11,
    JoystickButton12,
    JoystickButton13,
    JoystickButton14,
    JoystickButton15,
    JoystickButton16,
    JoystickButton17,
    JoystickButton18,
    JoystickButton19,
};
constexpr int kKeyCount = 512;

// "Space", "A", "Mouse0", "F12", or a number; false when the text names no key.
bool parseKey(std::string_view text, Key* key);
std::string keyName(Key key);

struct Touch {
    int id = 0;
    float x = 0, y = 0;  // pixels from the bottom-left corner
    enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

// What the window or the phone says happened to the application, beside keys and pointers. Each one
// reaches every component with the matching operation at the start of the frame that reads it:
// "OnApplicationFocus" (false, true), "OnApplicationPause" (true, false) and "OnControllerLost".
enum class AppEvent : std::uint8_t {
    FocusLost,  // another window took the keyboard
    FocusGained,
    EnteredBackground,  // minimised, or the phone went to another app
    EnteredForeground,
    ControllerLost,  // the controller the player was using was unplugged
};
const char* appEventName(AppEvent e);

class Input {
  public:
    // Everything one frame's queries read, as a replay keeps it and puts it back.
    struct Frame {
        std::bitset<kKeyCount> held, down, up;
        float pointerX = 0, pointerY = 0;
        float deltaX = 0, deltaY = 0, scroll = 0;
        int controllers = 0;
        std::vector<Touch> touches;
        std::map<std::string, float> axes;
        std::vector<AppEvent> events;
    };

    // Queries for this frame.
    bool held(Key k) const { return valid(k) && held_[index(k)]; }
    bool down(Key k) const { return valid(k) && down_[index(k)]; }
    bool up(Key k) const { return valid(k) && up_[index(k)]; }
    bool anyDown() const { return down_.any(); }
    // Pointer position in pixels from the bottom-left corner of the window, as touches are.
    float pointerX() const { return pointerX_; }
    float pointerY() const { return pointerY_; }
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Named axes in -1..1 ("Horizontal", "Vertical", "Mouse X", ...): set by a device, or derived from keys.
    float axis(std::string_view name) const;
    // What a device (or a scenario, or an on-screen control) set the axis to; keys play no part. "Mouse X"
    // and "Mouse Y" are this frame's pointer movement in tenths of a pixel, "Mouse ScrollWheel" the
    // wheel's turn, unless a device set them.
    float deviceAxis(std::string_view name) const;
    // How far the pointer moved this frame, in pixels (up and right positive), captured or not.
    float pointerDeltaX() const { return deltaX_; }
    float pointerDeltaY() const { return deltaY_; }
    // Wheel notches turned this frame (away from the player positive).
    float scrollDelta() const { return scroll_; }
    // Mouse look asks for the pointer to be held and hidden; the window backend honours the request.
    bool pointerCaptured() const { return captured_; }
    void setPointerCaptured(bool captured) { captured_ = captured; }
    // A game controller is plugged in (its sticks and triggers are axes, its buttons JoystickButton keys).
    bool controllerConnected() const { return controllers_ > 0; }
    int controllerCount() const { return controllers_; }
    void setControllerCount(int n) { controllers_ = n < 0 ? 0 : n; }
    // What happened to the application this frame, in order.
    const std::vector<AppEvent>& appEvents() const { return events_; }

    // Feeding: events queue up and take effect at the start of the next frame.
    void keyEvent(Key k, bool pressed) { queue_.push_back({Event::KeyChange, k, pressed, 0, 0, {}}); }
    // Down on the next frame, up on the one after: a key press as a scenario step means it.
    void press(Key k);
    void pointerMoved(float x, float y) { queue_.push_back({Event::Pointer, Key::None, false, x, y, {}}); }
    // Relative pointer movement (also while captured, when the position stands still).
    void pointerDelta(float dx, float dy) { queue_.push_back({Event::Delta, Key::None, false, dx, dy, {}}); }
    void scrolled(float notches) { queue_.push_back({Event::Scroll, Key::None, false, 0, notches, {}}); }
    void setTouches(std::vector<Touch> touches) {
        queue_.push_back({Event::Touches, Key::None, false, 0, 0, std::move(touches)});
    }
    void setAxis(const std::string& name, float value) { axes_[name] = value; }
    void appEvent(AppEvent e) { queue_.push_back({Event::App, Key::None, false, 0, 0, {}, e}); }
    // Releases everything (focus lost, scene tests).
    void reset();

    // The engine calls this once at the start of each frame.
    void beginFrame();

    // This frame's state, whole.
    Frame frame() const;
    // Puts a recorded frame in place of what the devices gave (a replay, right after beginFrame).
    void setFrame(const Frame& frame);

  private:
    struct Event {
        enum Type { KeyChange, Pointer, Delta, Scroll, Touches, App } type;
        Key key;
        bool pressed;
        float x, y;
        std::vector<Touch> touches;
        AppEvent app = AppEvent::FocusLost;
    };
    static bool valid(Key k) { return static_cast<int>(k) > 0 && static_cast<int>(k) < kKeyCount; }
    static std::size_t index(Key k) { return static_cast<std::size_t>(k); }

    std::bitset<kKeyCount> held_, down_, up_;
    float pointerX_ = 0, pointerY_ = 0;
    float deltaX_ = 0, deltaY_ = 0, scroll_ = 0;
    bool captured_ = false;
    int controllers_ = 0;
    std::vector<Touch> touches_;
    std::unordered_map<std::string, float> axes_;
    std::vector<AppEvent> events_;
    std::vector<Event> queue_, later_;
};

}  // namespace cb
