#pragma once
// The options screen, on the main menu and the pause panel: two pages of widgets over the player's
// settings. General: music and effects volumes, window mode, size, vsync, frame-rate cap, HUD scale,
// subtitles, and what losing the focus does. Controls: look sensitivity, inverted look, and the key of
// every control on the keyboard and mouse and on the controller, rebound by pressing the new key, with
// keys that two controls share shown, and a way back to the defaults. Every change applies at once;
// closing the screen saves the settings.
#include <string>
#include <vector>

#include "options/GameSettings.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace cb {

class OptionsMenu : public Component {
  public:
    // The screen itself, shown by Open and hidden by Close.
    Ref<Object> panel;
    Ref<Object> generalPage;
    Ref<Object> controlsPage;
    Ref<Button> generalTab;
    Ref<Button> controlsTab;

    Ref<Slider> musicVolume;
    Ref<Text> musicValue;
    Ref<Slider> effectsVolume;
    Ref<Text> effectsValue;
    Ref<Text> windowModeValue;
    Ref<Text> resolutionValue;
    Ref<Toggle> vsync;
    Ref<Text> frameRateCapValue;
    Ref<Slider> hudScale;
    Ref<Text> hudScaleValue;
    Ref<Toggle> subtitles;
    Ref<Toggle> pauseOnFocusLoss;
    Ref<Toggle> muteOnFocusLoss;

    Ref<Slider> lookSensitivity;
    Ref<Text> lookSensitivityValue;
    Ref<Toggle> invertY;
    // One row per control is made from `bindingRow` under `bindingList`, in two columns: the row's
    // children "Label", "KeyboardMouse" and "Controller" (buttons with a Text child).
    Ref<Object> bindingList;
    TemplateRef bindingRow;
    float rowHeight = 40;
    float columnWidth = 490;
    std::int32_t rowsPerColumn = 8;
    // Says which keys two controls share.
    Ref<Text> conflicts;
    // Shown while a control waits for its new key.
    Ref<Object> prompt;
    Ref<Text> promptText;
    Ref<Button> promptCancel;
    Color conflictColor{1, 0.36f, 0.3f, 1};

    static void describe(Type<OptionsMenu>& t);
    void onCreate() override;
    void onFrame() override;

    void Open();
    // Cancels a wait for a key, or else closes the screen.
    void Back();
    void Close();
    void ShowGeneral();
    void ShowControls();
    // The sliders and toggles changed: take them all.
    void Changed();
    void NextWindowMode();
    void PreviousWindowMode();
    void NextResolution();
    void PreviousResolution();
    void NextFrameRateCap();
    void PreviousFrameRateCap();
    // "Jump/KeyboardMouse", "MoveForward/Controller": the next key pressed on that device binds it.
    void Listen(std::string what);
    void CancelListen();
    void ResetBindings();

    bool listening() const { return state_ == State::Waiting; }
    bool isOpen() const;

  private:
    enum class State { Idle, Waiting, Releasing };
    struct Row {
        std::string control;
        Ref<Text> keyboardLabel, controllerLabel;
    };

    void buildRows();
    // Shows the settings in force on every widget.
    void refresh();
    void refreshBindings();
    void change(const GameSettings& next);
    // The key that went down this frame on the awaited device, or None.
    Key pressedKey() const;
    std::vector<InputBinding> table() const;

    std::vector<Row> rows_;
    State state_ = State::Idle;
    std::string waitingControl_;
    InputDevice waitingDevice_ = InputDevice::KeyboardMouse;
    Key bound_ = Key::None;
    bool dirty_ = false;
};

// How a key reads on the options screen: "Space", "Left mouse", "Up", "A" (a pad's A).
std::string keyLabel(Key key);

}  // namespace cb
