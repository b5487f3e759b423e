/*
 * Shows the player's settings in the options panel and turns input on its widgets into new
 * settings. Each edit copies the current values, alters the copy and passes it to change(), which
 * applies it at once and redraws the widgets; writing to disk waits until Close(). Rebinding runs
 * as a small state machine: Listen() starts waiting, onFrame() takes the next key and then waits
 * for its release, and CancelListen() returns to idle. The rows that show the keys are built once
 * in onCreate() and redrawn by refreshBindings().
 */
#include "options/OptionsMenu.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "options/PlayerSettings.h"
#include "platform/character/PlayerController.h"
#include "platform/render/Screen.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiLayout.h"

namespace cb {

namespace {

// Has to stay in ascending order, with 0 (no cap) first, because stepCap() searches it from the
// low end.
constexpr std::int32_t kFrameRateCaps[] = {0, 30, 60, 90, 120, 144, 240};
// NextWindowMode() and PreviousWindowMode() index this by the mode's number, so the order has to
// follow the enum's numbering, and the 3 they divide by has to match the length.
constexpr WindowMode kWindowModes[] = {WindowMode::Windowed, WindowMode::Borderless, WindowMode::Fullscreen};

// These words name the two cells under each row and also form the device half of Listen()'s
// argument, which compares against the same spellings. Change them together.
const char* deviceWord(InputDevice d) {
    return d == InputDevice::Controller ? "Controller" : "KeyboardMouse";
}

std::string percent(float v) {
    return std::to_string(static_cast<int>(std::lround(v * 100))) + "%";
}

// Rounds to whole hundredths first and then splits with integer arithmetic, padding the fraction:
// 1.05 becomes 105, then "1" and "5", and is shown as "1.05".
std::string twoPlaces(float v) {
    const long hundredths = std::lround(v * 100);
    std::string frac = std::to_string(std::abs(hundredths) % 100);
    if (frac.size() < 2) frac.insert(0, "0");
    return std::to_string(hundredths / 100) + "." + frac;
}

void setText(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->text = text;
}

void showSlider(const Ref<Slider>& slider, float value) {
    if (Slider* s = slider.get()) {
        // The slider's ends may be given in either order, while std::clamp needs the lower one
        // first. Changed() reads this value back, so a slider's range has to cover the range of
        // its setting.
        s->value = std::clamp(value, std::min(s->minValue, s->maxValue), std::max(s->minValue, s->maxValue));
        s->apply();
    }
}

void showToggle(const Ref<Toggle>& toggle, bool on) {
    if (Toggle* t = toggle.get()) {
        t->isOn = on;
        t->apply();
    }
}

// Without a slider the caller gets back the value it passed in, so a panel that lacks a widget
// leaves that setting alone.
float sliderValue(const Ref<Slider>& slider, float otherwise) {
    const Slider* s = slider.get();
    return s ? s->value : otherwise;
}

bool toggleValue(const Ref<Toggle>& toggle, bool otherwise) {
    const Toggle* t = toggle.get();
    return t ? t->isOn : otherwise;
}

void setActive(const Ref<Object>& o, bool active) {
    if (Object* obj = o.get(); obj && obj->activeSelf() != active) obj->setActive(active);
}

// A tab shows which page is up by standing out from the other.
void markTab(const Ref<Button>& tab, bool selected) {
    if (Button* b = tab.get()) b->normalColor = selected ? Color::white() : Color{0.55f, 0.58f, 0.64f, 1};
}

const char* windowModeLabel(WindowMode m) {
    switch (m) {
        case WindowMode::Windowed:
            return "Windowed";
        case WindowMode::Borderless:
            return "Borderless";
        case WindowMode::Fullscreen:
            return "Full screen";
    }
    return "?";
}

// The pad's sticks and triggers and the mouse wheel feed actions too; the list names them beside the keys.
std::vector<std::string> axisLabels(const std::vector<InputBinding>& table, const RemappableControl& control,
                                    InputDevice device) {
    std::vector<std::string> out;
    for (const InputBinding& line : table) {
        PlayerAction action{};
        // Passes over lines that bind a key, name no axis or feed another action; keys are listed
        // separately through keysOf().
        if (line.key != Key::None || line.axis.empty() || !parsePlayerAction(line.action, &action) ||
            action != control.action)
            continue;
        std::string label;
        if (device == InputDevice::Controller) {
            if (control.action == PlayerAction::Move) {
                // Several controls can share the Move action, so the control's scale tells which
                // axis is its own: one with only scale.x set takes its label from the "Horizontal"
                // line and ignores "Vertical".
                const bool across = line.axis == "Horizontal" && control.scale.x != 0;
                const bool along = line.axis == "Vertical" && control.scale.y != 0;
                if (across || along) label = "Left stick";
            } else if (line.axis == "Trigger Right") {
                label = "RT";
            } else if (line.axis == "Trigger Left") {
                label = "LT";
            }
        } else if (line.axis == "Mouse ScrollWheel") {
            // Both wheel directions come from the same axis, and the sign of the line's scale
            // tells them apart.
            label = line.scale.x >= 0 ? "Wheel up" : "Wheel down";
        }
        // Two lines can lead to the same label, which is then listed once.
        if (!label.empty() && std::find(out.begin(), out.end(), label) == out.end()) out.push_back(label);
    }
    return out;
}

}  // namespace

// Gives the text shown for a key. Controller buttons are looked up first by their distance from
// JoystickButton0, so 0 gives "A" and 5 gives "RB"; buttons beyond the table and other keys
// without a case of their own fall through to keyName().
std::string keyLabel(Key key) {
    static const char* pad[] = {"A",     "B",        "X",          "Y",          "LB",
                                "RB",    "Back",     "Start",      "L3",         "R3",
                                "Guide", "D-pad up", "D-pad down", "D-pad left", "D-pad right"};
    const int v = static_cast<int>(key);
    const int padIndex = v - static_cast<int>(Key::JoystickButton0);
    if (padIndex >= 0 && padIndex < static_cast<int>(std::size(pad))) return pad[padIndex];
    switch (key) {
        case Key::None:
            return "none";
        case Key::Mouse0:
            return "Left mouse";
        case Key::Mouse1:
            return "Right mouse";
        case Key::Mouse2:
            return "Middle mouse";
        case Key::UpArrow:
            return "Up";
        case Key::DownArrow:
            return "Down";
        case Key::LeftArrow:
            return "Left";
        case Key::RightArrow:
            return "Right";
        case Key::LeftShift:
            return "Left Shift";
        case Key::RightShift:
            return "Right Shift";
        case Key::LeftControl:
            return "Left Ctrl";
        case Key::RightControl:
            return "Right Ctrl";
        case Key::LeftAlt:
            return "Left Alt";
        case Key::RightAlt:
            return "Right Alt";
        default:
            break;
    }
    // Relies on Alpha0 having the number 48, the character code of '0': a key numbered 55 gives
    // "7".
    if (key >= Key::Alpha0 && key <= Key::Alpha9) return std::string(1, static_cast<char>('0' + v - 48));
    return keyName(key);
}

void OptionsMenu::describe(Type<OptionsMenu>& t) {
    t.field("panel", &OptionsMenu::panel)
        .field("generalPage", &OptionsMenu::generalPage)
        .field("controlsPage", &OptionsMenu::controlsPage)
        .field("generalTab", &OptionsMenu::generalTab)
        .field("controlsTab", &OptionsMenu::controlsTab)
        .field("musicVolume", &OptionsMenu::musicVolume)
        .field("musicValue", &OptionsMenu::musicValue)
        .field("effectsVolume", &OptionsMenu::effectsVolume)
        .field("effectsValue", &OptionsMenu::effectsValue)
        .field("windowModeValue", &OptionsMenu::windowModeValue)
        .field("resolutionValue", &OptionsMenu::resolutionValue)
        .field("vsync", &OptionsMenu::vsync)
        .field("frameRateCapValue", &OptionsMenu::frameRateCapValue)
        .field("hudScale", &OptionsMenu::hudScale)
        .field("hudScaleValue", &OptionsMenu::hudScaleValue)
        .field("subtitles", &OptionsMenu::subtitles)
        .field("pauseOnFocusLoss", &OptionsMenu::pauseOnFocusLoss)
        .field("muteOnFocusLoss", &OptionsMenu::muteOnFocusLoss)
        .field("lookSensitivity", &OptionsMenu::lookSensitivity)
        .field("lookSensitivityValue", &OptionsMenu::lookSensitivityValue)
        .field("invertY", &OptionsMenu::invertY)
        .field("bindingList", &OptionsMenu::bindingList)
        .field("bindingRow", &OptionsMenu::bindingRow)
        .field("rowHeight", &OptionsMenu::rowHeight)
        .field("columnWidth", &OptionsMenu::columnWidth)
        .field("rowsPerColumn", &OptionsMenu::rowsPerColumn)
        .field("conflicts", &OptionsMenu::conflicts)
        .field("prompt", &OptionsMenu::prompt)
        .field("promptText", &OptionsMenu::promptText)
        .field("promptCancel", &OptionsMenu::promptCancel)
        .field("conflictColor", &OptionsMenu::conflictColor)
        .op("Open", &OptionsMenu::Open)
        .op("Back", &OptionsMenu::Back)
        .op("Close", &OptionsMenu::Close)
        .op("ShowGeneral", &OptionsMenu::ShowGeneral)
        .op("ShowControls", &OptionsMenu::ShowControls)
        .op("Changed", &OptionsMenu::Changed)
        .op("NextWindowMode", &OptionsMenu::NextWindowMode)
        .op("PreviousWindowMode", &OptionsMenu::PreviousWindowMode)
        .op("NextResolution", &OptionsMenu::NextResolution)
        .op("PreviousResolution", &OptionsMenu::PreviousResolution)
        .op("NextFrameRateCap", &OptionsMenu::NextFrameRateCap)
        .op("PreviousFrameRateCap", &OptionsMenu::PreviousFrameRateCap)
        .op("Listen", &OptionsMenu::Listen)
        .op("CancelListen", &OptionsMenu::CancelListen)
        .op("ResetBindings", &OptionsMenu::ResetBindings);
}

// The rows have to exist before refresh(), which ends by writing the key labels into them.
void OptionsMenu::onCreate() {
    buildRows();
    refresh();
}

bool OptionsMenu::isOpen() const {
    const Object* p = panel.get();
    return p && p->activeInHierarchy();
}

void OptionsMenu::buildRows() {
    Object* list = bindingList.get();
    // Rows are built once; a second call would otherwise add each control to rows_ again.
    if (!list || !rows_.empty()) return;
    const auto& controls = remappableControls();
    const int perColumn = std::max(1, rowsPerColumn);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const RemappableControl& c = controls[i];
        // A scene written back from a live one holds the rows already.
        Object* row = list->findChild(c.name);
        if (!row && bindingRow) row = engine().instantiate(*bindingRow.tpl, list);
        // With neither an existing row nor a template to copy, building ends here and the list
        // keeps the rows made so far.
        if (!row) return;
        row->setName(c.name);
        if (auto* rt = row->getComponent<RectTransform>()) {
            const auto column = static_cast<float>(static_cast<int>(i) / perColumn);
            const auto line = static_cast<float>(static_cast<int>(i) % perColumn);
            rt->anchoredPosition = {column * columnWidth, -line * rowHeight, 0};
        }
        if (Object* label = row->findChild("Label"))
            if (auto* text = label->getComponentInChildren<Text>(true)) text->text = c.label;
        // The labels start empty and stay so when a cell or its button is absent;
        // refreshBindings() passes over empty ones.
        Row r{c.name, {}, {}};
        for (InputDevice device : {InputDevice::KeyboardMouse, InputDevice::Controller}) {
            Object* cell = row->findChild(deviceWord(device));
            auto* button = cell ? cell->getComponent<Button>() : nullptr;
            if (!button) continue;
            // Every cell calls the same Listen operation, and the argument tells them apart, for
            // instance "Jump/Controller". Assigning onClick also replaces whatever a row taken
            // from the scene had there.
            button->onClick = {Binding{&object(), "OptionsMenu", "Listen",
                                       Value::of(std::string(c.name) + "/" + deviceWord(device))}};
            Text* text = cell->getComponentInChildren<Text>(true);
            (device == InputDevice::Controller ? r.controllerLabel : r.keyboardLabel) = text;
        }
        rows_.push_back(std::move(r));
    }
}

// Starts from the player character's own bindings if there are any, otherwise from the defaults,
// and lays the saved remaps over them. The result is computed on each call, so it follows the
// settings without being stored.
std::vector<InputBinding> OptionsMenu::table() const {
    const auto* player = engine().findObjectOfType<PlayerController>(true);
    const std::vector<InputBinding>& base =
        player && !player->bindings.empty() ? player->bindings : defaultBindings();
    return remapped(base, PlayerSettings::of(engine()).values().bindings);
}

void OptionsMenu::refresh() {
    const GameSettings& s = PlayerSettings::of(engine()).values();
    showSlider(musicVolume, s.musicVolume);
    setText(musicValue, percent(s.musicVolume));
    showSlider(effectsVolume, s.effectsVolume);
    setText(effectsValue, percent(s.effectsVolume));
    setText(windowModeValue, windowModeLabel(s.windowMode));
    setText(resolutionValue, std::to_string(s.width) + " x " + std::to_string(s.height));
    showToggle(vsync, s.vsync);
    setText(frameRateCapValue, s.frameRateCap > 0 ? std::to_string(s.frameRateCap) + " fps" : "No cap");
    showSlider(hudScale, s.hudScale);
    setText(hudScaleValue, percent(s.hudScale));
    showToggle(subtitles, s.subtitles);
    showToggle(pauseOnFocusLoss, s.pauseOnFocusLoss);
    showToggle(muteOnFocusLoss, s.muteOnFocusLoss);
    showSlider(lookSensitivity, s.lookSensitivity);
    setText(lookSensitivityValue, twoPlaces(s.lookSensitivity));
    showToggle(invertY, s.invertY);
    refreshBindings();
}

// Works in two passes because a conflict can be known only after the keys of all controls are
// collected. The first pass fills the keys per control and the holders per key; the second writes
// the summary line and the cells.
void OptionsMenu::refreshBindings() {
    const std::vector<InputBinding> lines = table();
    // Who holds each key, per device: a key two controls hold is a conflict.
    std::map<std::pair<InputDevice, Key>, std::vector<std::string>> holders;
    // Indexed by the device's number, so KeyboardMouse and Controller have to be 0 and 1 in some
    // order.
    std::map<std::string, std::vector<Key>> keys[2];
    for (const RemappableControl& c : remappableControls()) {
        for (InputDevice d : {InputDevice::KeyboardMouse, InputDevice::Controller}) {
            std::vector<Key>& held = keys[static_cast<int>(d)][c.name];
            held = keysOf(lines, c, d);
            for (Key k : held) holders[{d, k}].push_back(c.label);
        }
    }
    std::string shared;
    for (const auto& [where, names] : holders) {
        // The device is part of the map key, so a keyboard key and a controller button never clash
        // with each other. Two controls on F are listed as "F: " followed by both labels.
        if (names.size() < 2) continue;
        std::string who;
        for (const std::string& n : names) who += (who.empty() ? "" : ", ") + n;
        shared += (shared.empty() ? "" : "; ") + keyLabel(where.second) + ": " + who;
    }
    setText(conflicts, shared.empty() ? "" : "Shared keys - " + shared);
    for (const Row& row : rows_) {
        const RemappableControl* c = findControl(row.control);
        for (InputDevice d : {InputDevice::KeyboardMouse, InputDevice::Controller}) {
            Text* label = (d == InputDevice::Controller ? row.controllerLabel : row.keyboardLabel).get();
            if (!label) continue;
            std::string text;
            bool conflict = false;
            for (Key k : keys[static_cast<int>(d)][row.control]) {
                text += (text.empty() ? "" : " / ") + keyLabel(k);
                conflict = conflict || holders[{d, k}].size() > 1;
            }
            // Sticks, triggers and the wheel are added after the keys and take no part in the
            // conflict check.
            for (const std::string& axis : axisLabels(lines, *c, d))
                text += (text.empty() ? "" : " / ") + axis;
            // The cell being rebound shows "..." in place of its keys until a key is taken or the
            // wait is cancelled.
            const bool waiting =
                state_ == State::Waiting && waitingControl_ == row.control && waitingDevice_ == d;
            label->text = waiting ? "..." : text.empty() ? "-" : text;
            label->color = conflict ? conflictColor : Color::white();
        }
    }
}

// All edits made in this menu pass through here. Equal settings return early, so dirty_ is set
// only when something really changed and Close() does not write the file for nothing.
void OptionsMenu::change(const GameSettings& next) {
    PlayerSettings& settings = PlayerSettings::of(engine());
    if (next == settings.values()) return;
    settings.set(engine(), next);
    dirty_ = true;
    refresh();
}

void OptionsMenu::Open() {
    refresh();
    setActive(prompt, false);
    setActive(panel, true);
    ShowGeneral();
}

// While the prompt is up, going back closes just the prompt; once the menu is idle, it closes the
// whole panel.
void OptionsMenu::Back() {
    if (state_ != State::Idle)
        CancelListen();
    else
        Close();
}

// A failed save is logged and leaves dirty_ set, so the next Close() tries again. The panel is
// hidden either way, and the changed settings remain in force.
void OptionsMenu::Close() {
    CancelListen();
    if (dirty_) {
        std::string error;
        if (PlayerSettings::of(engine()).save(&error))
            dirty_ = false;
        else
            Log::error("settings: cannot save them: " + error);
    }
    setActive(panel, false);
}

void OptionsMenu::ShowGeneral() {
    setActive(generalPage, true);
    setActive(controlsPage, false);
    markTab(generalTab, true);
    markTab(controlsTab, false);
}

void OptionsMenu::ShowControls() {
    setActive(generalPage, false);
    setActive(controlsPage, true);
    markTab(generalTab, false);
    markTab(controlsTab, true);
}

// One handler serves all sliders and toggles by reading every one of them. It starts from the
// current values, so the settings without such a widget (window mode, resolution, frame rate cap,
// bindings) are carried over unchanged.
void OptionsMenu::Changed() {
    GameSettings next = PlayerSettings::of(engine()).values();
    next.musicVolume = sliderValue(musicVolume, next.musicVolume);
    next.effectsVolume = sliderValue(effectsVolume, next.effectsVolume);
    next.vsync = toggleValue(vsync, next.vsync);
    next.hudScale = sliderValue(hudScale, next.hudScale);
    next.subtitles = toggleValue(subtitles, next.subtitles);
    next.pauseOnFocusLoss = toggleValue(pauseOnFocusLoss, next.pauseOnFocusLoss);
    next.muteOnFocusLoss = toggleValue(muteOnFocusLoss, next.muteOnFocusLoss);
    next.lookSensitivity = sliderValue(lookSensitivity, next.lookSensitivity);
    next.invertY = toggleValue(invertY, next.invertY);
    change(next);
}

void OptionsMenu::NextWindowMode() {
    GameSettings next = PlayerSettings::of(engine()).values();
    next.windowMode = kWindowModes[(static_cast<int>(next.windowMode) + 1) % 3];
    change(next);
}

void OptionsMenu::PreviousWindowMode() {
    GameSettings next = PlayerSettings::of(engine()).values();
    // Adding 2 modulo 3 steps back by one without a negative index: 0 goes to 2, and 2 goes to 1.
    next.windowMode = kWindowModes[(static_cast<int>(next.windowMode) + 2) % 3];
    change(next);
}

namespace {
// The offered size at `step` from the one in force (or from the nearest offered one).
Resolution stepResolution(const std::vector<Resolution>& sizes, const GameSettings& s, int step) {
    if (sizes.empty()) return {s.width, s.height};
    std::size_t at = 0;
    long best = -1;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Closeness is the difference in pixel count plus the difference in width. For 1300 x 720,
        // the size 1280 x 720 scores 14400 + 20 = 14420 and 1366 x 768 scores 113088 + 66 =
        // 113154, so the first is nearer. On equal scores the earlier entry stays.
        const long d = std::labs(static_cast<long>(sizes[i].width) * sizes[i].height -
                                 static_cast<long>(s.width) * s.height) +
                       std::labs(static_cast<long>(sizes[i].width - s.width));
        if (best < 0 || d < best) {
            best = d;
            at = i;
        }
    }
    const bool exact = sizes[at] == Resolution{s.width, s.height};
    const auto n = static_cast<long>(sizes.size());
    // From a size that is not on offer, the first press moves to the nearest offered one whatever
    // the direction; steps begin from there. The double modulo keeps the index in range when
    // stepping back: with 5 sizes, 0 - 1 gives (-1 + 5) % 5 = 4.
    const long to = exact ? ((static_cast<long>(at) + step) % n + n) % n : static_cast<long>(at);
    return sizes[static_cast<std::size_t>(to)];
}

std::int32_t stepCap(std::int32_t cap, int step) {
    const auto n = static_cast<int>(std::size(kFrameRateCaps));
    int at = 0;
    while (at + 1 < n && kFrameRateCaps[at] < cap) ++at;
    // For a cap that is not in the list, `at` is the first larger entry, which is already the next
    // step up. From 75 it points at 90, so stepping up gives 90 and stepping down gives the entry
    // before it, 60.
    if (kFrameRateCaps[at] != cap) return kFrameRateCaps[step > 0 ? at : (at + n - 1) % n];
    // Wraps at both ends: up from 240 comes to 0 (no cap), and down from 0 comes to 240.
    return kFrameRateCaps[(at + step + n) % n];
}
}  // namespace

void OptionsMenu::NextResolution() {
    GameSettings next = PlayerSettings::of(engine()).values();
    const Resolution r = stepResolution(Screen::of(engine()).resolutions(), next, 1);
    // The display may offer sizes outside what GameSettings::onRead() accepts. Storing one would
    // make the saved file unreadable as a whole, so both sides are brought into its range.
    next.width = std::clamp(r.width, 320, 16384);
    next.height = std::clamp(r.height, 320, 16384);
    change(next);
}

void OptionsMenu::PreviousResolution() {
    GameSettings next = PlayerSettings::of(engine()).values();
    const Resolution r = stepResolution(Screen::of(engine()).resolutions(), next, -1);
    next.width = std::clamp(r.width, 320, 16384);
    next.height = std::clamp(r.height, 320, 16384);
    change(next);
}

void OptionsMenu::NextFrameRateCap() {
    GameSettings next = PlayerSettings::of(engine()).values();
    next.frameRateCap = stepCap(next.frameRateCap, 1);
    change(next);
}

void OptionsMenu::PreviousFrameRateCap() {
    GameSettings next = PlayerSettings::of(engine()).values();
    next.frameRateCap = stepCap(next.frameRateCap, -1);
    change(next);
}

// Takes "CONTROL/DEVICE" as the row buttons send it. Without a slash the device comes out empty
// and is refused with the unknown ones, before any state has changed.
void OptionsMenu::Listen(std::string what) {
    const std::size_t slash = what.find('/');
    const std::string name = what.substr(0, slash);
    const std::string device = slash == std::string::npos ? "" : what.substr(slash + 1);
    const RemappableControl* control = findControl(name);
    if (!control || (device != "KeyboardMouse" && device != "Controller")) {
        Log::warning("OptionsMenu: nothing to rebind as \"" + what +
                     "\" (CONTROL/KeyboardMouse or CONTROL/Controller)");
        return;
    }
    waitingControl_ = name;
    waitingDevice_ = device == "Controller" ? InputDevice::Controller : InputDevice::KeyboardMouse;
    // Set before refreshBindings() below, which reads the state to mark the waiting cell.
    state_ = State::Waiting;
    setText(promptText,
            std::string(waitingDevice_ == InputDevice::Controller ? "Press a controller button for "
                                                                  : "Press a key or mouse button for ") +
                control->label + "\nEscape cancels");
    setActive(prompt, true);
    refreshBindings();
}

// Does nothing when idle, so Close(), ResetBindings() and onFrame() can call it freely. In the
// release phase the new key is already in the settings, and cancelling then takes down the prompt
// without undoing it.
void OptionsMenu::CancelListen() {
    if (state_ == State::Idle) return;
    state_ = State::Idle;
    setActive(prompt, false);
    refreshBindings();
}

// Bindings holds only the departures from the base table, so emptying it brings the base keys
// back. The wait is ended first, so that no cell stays marked as waiting.
void OptionsMenu::ResetBindings() {
    CancelListen();
    GameSettings next = PlayerSettings::of(engine()).values();
    next.bindings.clear();
    change(next);
}

// Looks only at the device being waited for and returns the first match in ascending key number,
// so of two keys going down in the same frame the lower number wins. Key::None tells onFrame() to
// keep waiting.
Key OptionsMenu::pressedKey() const {
    const Input& in = engine().input();
    if (waitingDevice_ == InputDevice::Controller) {
        for (int k = static_cast<int>(Key::JoystickButton0); k <= static_cast<int>(Key::JoystickButton19);
             ++k) {
            if (in.down(static_cast<Key>(k))) return static_cast<Key>(k);
        }
        return Key::None;
    }
    for (int k = 1; k <= static_cast<int>(Key::Mouse6); ++k) {
        const auto key = static_cast<Key>(k);
        // Escape is the back key: it cancels (through the screen's BackKey) rather than binds. F1 and
        // F12 belong to the window (the inspector, screenshots).
        if (key == Key::Escape || key == Key::F1 || key == Key::F12 || !in.down(key)) continue;
        // A click on the prompt's own cancel button is the button's.
        if (key == Key::Mouse0 && promptCancel.get() &&
            uiHitTest(engine(), in.pointerX(), in.pointerY()) == promptCancel.get())
            continue;
        return key;
    }
    return Key::None;
}

void OptionsMenu::onFrame() {
    if (state_ == State::Idle) return;
    // The panel can be hidden by something other than Close(); the wait ends then, so that a key
    // pressed later during play is not taken as a binding.
    if (!isOpen()) {
        CancelListen();
        return;
    }
    const Input& in = engine().input();
    if (state_ == State::Waiting) {
        const Key key = pressedKey();
        if (key == Key::None) return;
        GameSettings next = PlayerSettings::of(engine()).values();
        // Any earlier remap of this control on this device is removed first, because
        // GameSettings::onRead() refuses a file that holds two for the same pair.
        std::erase_if(next.bindings, [&](const InputRemap& r) {
            return r.control == waitingControl_ && r.device == waitingDevice_;
        });
        next.bindings.push_back({waitingControl_, waitingDevice_, key});
        bound_ = key;
        // The prompt stays up until the key is let go, so a click that bound a mouse button does not
        // land on what lies under the prompt.
        state_ = State::Releasing;
        change(next);
        // Needed besides change(), which returns without redrawing if the chosen key leaves the
        // settings equal to what they were; the cell would then keep showing "...".
        refreshBindings();
        return;
    }
    // The left, right and middle mouse buttons count whichever key was bound, so the prompt also
    // outlasts a click that is still in progress.
    const bool mouseHeld = in.held(Key::Mouse0) || in.held(Key::Mouse1) || in.held(Key::Mouse2);
    if (!mouseHeld && !in.held(bound_)) {
        state_ = State::Idle;
        setActive(prompt, false);
    }
}

}  // namespace cb
