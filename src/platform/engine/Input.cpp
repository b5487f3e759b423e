/*
 * Collects input events in a queue and turns them once per frame into state that stays fixed until
 * the next beginFrame: keys held, gone down or gone up, pointer, movement, scroll and touches.
 * Queries such as axis read that state, not the queue. frame and setFrame copy the state out and
 * put it back whole. Beside this, parseKey and keyName translate between keys and their names,
 * sharing one table for the irregular names and number ranges for the rest.
 */
#include "platform/engine/Input.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace cb {
namespace {
struct NamedKey {
    const char* name;
    Key key;
};
// Two names may share a key: "Enter" is read as Return, and keyName passes over it so that Return
// is written under one name.
constexpr NamedKey kNamed[] = {
    {"None", Key::None},
    {"Backspace", Key::Backspace},
    {"Tab", Key::Tab},
    {"Return", Key::Return},
    {"Enter", Key::Return},
    {"Pause", Key::Pause},
    {"Escape", Key::Escape},
    {"Space", Key::Space},
    {"Delete", Key::Delete},
    {"UpArrow", Key::UpArrow},
    {"DownArrow", Key::DownArrow},
    {"RightArrow", Key::RightArrow},
    {"LeftArrow", Key::LeftArrow},
    {"Insert", Key::Insert},
    {"Home", Key::Home},
    {"End", Key::End},
    {"PageUp", Key::PageUp},
    {"PageDown", Key::PageDown},
    {"RightShift", Key::RightShift},
    {"LeftShift", Key::LeftShift},
    {"RightControl", Key::RightControl},
    {"LeftControl", Key::LeftControl},
    {"RightAlt", Key::RightAlt},
    {"LeftAlt", Key::LeftAlt},
    {"KeypadPeriod", Key::KeypadPeriod},
    {"KeypadDivide", Key::KeypadDivide},
    {"KeypadMultiply", Key::KeypadMultiply},
    {"KeypadMinus", Key::KeypadMinus},
    {"KeypadPlus", Key::KeypadPlus},
    {"KeypadEnter", Key::KeypadEnter},
    {"KeypadEquals", Key::KeypadEquals},
};

bool startsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

// The number must fill the rest of the text: "F12" passes, while "F1x", a missing number and one
// too large for an int fail. The output may be written even on failure, so use it only after true.
bool numberAfter(std::string_view s, std::size_t from, int* out) {
    if (from >= s.size()) return false;
    const char* b = s.data() + from;
    const char* e = s.data() + s.size();
    auto r = std::from_chars(b, e, *out);
    return r.ec == std::errc() && r.ptr == e;
}
}  // namespace

// Tries the table, then single characters, then prefixes with a number, and last a plain code. The
// key is written only on success.
bool parseKey(std::string_view text, Key* key) {
    for (const NamedKey& n : kNamed) {
        if (text == n.name) {
            *key = n.key;
            return true;
        }
    }
    int n = 0;
    // Either case gives the lower-case character code: "A" and "a" are both 97.
    if (text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0]))) {
        *key = static_cast<Key>(std::tolower(static_cast<unsigned char>(text[0])));
        return true;
    }
    // The character code again, so "5" gives 53, the same key as "Alpha5" (48 + 5).
    if (text.size() == 1 && std::isdigit(static_cast<unsigned char>(text[0]))) {
        *key = static_cast<Key>(text[0]);
        return true;
    }
    if (startsWith(text, "Alpha") && numberAfter(text, 5, &n) && n >= 0 && n <= 9) {
        *key = static_cast<Key>(48 + n);
        return true;
    }
    if (startsWith(text, "Keypad") && numberAfter(text, 6, &n) && n >= 0 && n <= 9) {
        *key = static_cast<Key>(256 + n);
        return true;
    }
    if (startsWith(text, "Mouse") && numberAfter(text, 5, &n) && n >= 0 && n <= 6) {
        *key = static_cast<Key>(323 + n);
        return true;
    }
    if (startsWith(text, "JoystickButton") && numberAfter(text, 14, &n) && n >= 0 && n <= 19) {
        *key = static_cast<Key>(330 + n);
        return true;
    }
    // F1 is 282 and F15 is 296. A lone "F" was already taken as the letter above.
    if (text.size() >= 2 && text[0] == 'F' && numberAfter(text, 1, &n) && n >= 1 && n <= 15) {
        *key = static_cast<Key>(281 + n);
        return true;
    }
    // Takes the bare codes that keyName writes for keys without a name. A lone digit never gets
    // here, as it was read as a digit key above.
    if (numberAfter(text, 0, &n) && n > 0 && n < kKeyCount) {
        *key = static_cast<Key>(n);
        return true;
    }
    return false;
}

std::string keyName(Key key) {
    const int v = static_cast<int>(key);
    for (const NamedKey& n : kNamed) {
        if (n.key == key && std::string_view(n.name) != "Enter") return n.name;
    }
    // Letters are written in upper case: 97 - 32 is 65, "A". The ranges below undo the sums in
    // parseKey, so 263 becomes "Keypad7".
    if (v >= 97 && v <= 122) return std::string(1, static_cast<char>(v - 32));
    if (v >= 48 && v <= 57) return "Alpha" + std::to_string(v - 48);
    if (v >= 256 && v <= 265) return "Keypad" + std::to_string(v - 256);
    if (v >= 282 && v <= 296) return "F" + std::to_string(v - 281);
    if (v >= 323 && v <= 329) return "Mouse" + std::to_string(v - 323);
    if (v >= 330 && v <= 349) return "JoystickButton" + std::to_string(v - 330);
    return std::to_string(v);
}

const char* appEventName(AppEvent e) {
    switch (e) {
        case AppEvent::FocusLost:
            return "FocusLost";
        case AppEvent::FocusGained:
            return "FocusGained";
        case AppEvent::EnteredBackground:
            return "EnteredBackground";
        case AppEvent::EnteredForeground:
            return "EnteredForeground";
        case AppEvent::ControllerLost:
            return "ControllerLost";
    }
    return "?";
}

void Input::press(Key k) {
    keyEvent(k, true);
    // The next beginFrame only moves this release into the queue; the one after it applies it.
    later_.push_back({Event::KeyChange, k, false, 0, 0, {}});
}

// Queues releases rather than clearing held_, so the next beginFrame still reports each of these
// keys as gone up. Touches and axes have no such step and are dropped at once.
void Input::reset() {
    for (int k = 1; k < kKeyCount; ++k) {
        if (held_[static_cast<std::size_t>(k)])
            queue_.push_back({Event::KeyChange, static_cast<Key>(k), false, 0, 0, {}});
    }
    touches_.clear();
    axes_.clear();
}

void Input::beginFrame() {
    // These describe a single frame and start from nothing; held keys, pointer position, touches
    // and axes carry over until something changes them.
    down_.reset();
    up_.reset();
    deltaX_ = deltaY_ = scroll_ = 0;
    events_.clear();
    // A press's release waits one frame so the key reads as down for a whole frame.
    std::vector<Event> events;
    events.swap(queue_);
    // queue_ is empty after the first swap, so this makes the delayed releases next frame's events
    // and leaves later_ empty.
    queue_.swap(later_);
    for (Event& e : events) {
        switch (e.type) {
            case Event::KeyChange: {
                if (!valid(e.key)) break;
                const std::size_t i = index(e.key);
                // Only a real change counts: a repeated press of a held key does not read as down
                // again. A press and a release within one frame set both down and up and leave the
                // key not held.
                if (e.pressed && !held_[i]) {
                    down_[i] = true;
                    held_[i] = true;
                } else if (!e.pressed && held_[i]) {
                    up_[i] = true;
                    held_[i] = false;
                }
                break;
            }
            case Event::Pointer:
                pointerX_ = e.x;
                pointerY_ = e.y;
                break;
            case Event::Delta:
                // Movement adds up, while for the pointer position the last event wins: steps of 3
                // and 4 in one frame give 7.
                deltaX_ += e.x;
                deltaY_ += e.y;
                break;
            case Event::Scroll:
                scroll_ += e.y;
                break;
            case Event::Touches:
                touches_ = std::move(e.touches);
                break;
            case Event::App:
                events_.push_back(e.app);
                break;
        }
    }
}

// Copies the state only; events still waiting in the queues are not part of it.
Input::Frame Input::frame() const {
    Frame f;
    f.held = held_;
    f.down = down_;
    f.up = up_;
    f.pointerX = pointerX_;
    f.pointerY = pointerY_;
    f.deltaX = deltaX_;
    f.deltaY = deltaY_;
    f.scroll = scroll_;
    f.controllers = controllers_;
    f.touches = touches_;
    f.axes.insert(axes_.begin(), axes_.end());
    f.events = events_;
    return f;
}

void Input::setFrame(const Frame& f) {
    held_ = f.held;
    down_ = f.down;
    up_ = f.up;
    pointerX_ = f.pointerX;
    pointerY_ = f.pointerY;
    deltaX_ = f.deltaX;
    deltaY_ = f.deltaY;
    scroll_ = f.scroll;
    controllers_ = f.controllers;
    touches_ = f.touches;
    // Cleared first because insert keeps an entry that already exists, and axes absent from the
    // frame would otherwise survive.
    axes_.clear();
    axes_.insert(f.axes.begin(), f.axes.end());
    events_ = f.events;
}

// A value stored under the name wins, even for the mouse names. Otherwise mouse movement is
// scaled, 20 units giving 2.0, and an unknown name gives 0.
float Input::deviceAxis(std::string_view name) const {
    if (auto it = axes_.find(std::string(name)); it != axes_.end()) return it->second;
    if (name == "Mouse X") return deltaX_ * 0.1f;
    if (name == "Mouse Y") return deltaY_ * 0.1f;
    if (name == "Mouse ScrollWheel") return scroll_;
    return 0;
}

float Input::axis(std::string_view name) const {
    const float device = deviceAxis(name);
    float keys = 0;
    if (name == "Horizontal") {
        // Each bracket counts as 0 or 1, so the result is -1, 0 or 1, and opposite keys cancel
        // out.
        keys = static_cast<float>((held(Key::D) || held(Key::RightArrow)) -
                                  (held(Key::A) || held(Key::LeftArrow)));
    } else if (name == "Vertical") {
        keys =
            static_cast<float>((held(Key::W) || held(Key::UpArrow)) - (held(Key::S) || held(Key::DownArrow)));
    }
    // The larger size wins, whatever its sign, and a tie goes to the keys: a device at 0.4 gives
    // way to a held key at -1, but counts when no key is held.
    return std::fabs(device) > std::fabs(keys) ? device : keys;
}

}  // namespace cb
