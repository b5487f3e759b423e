/*
 * Passes SDL's mouse, keyboard, text and window events to Dear ImGui, along with the clipboard,
 * display size and frame time. setUp() needs a current ImGui context and comes first; then, for
 * each frame, feed() takes the events, beforeFrame() sets the sizes, time and modifiers, and
 * afterNewFrame() follows ImGui's NewFrame. ImGui looks at button and key states once a frame, so
 * a press and release that arrive between two frames would be missed; the release is therefore
 * held back until afterNewFrame().
 */
#include "platform/backend/ImGuiSdlInput.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>

namespace cb {

namespace {

void setClipboardText(void*, const char* text) {
    SDL_SetClipboardText(text);
}

// ImGui counts left, right, middle, while SDL numbers the middle button before the right, so the
// value cannot just be shifted. Returns -1 for a button ImGui has no place for.
int buttonIndex(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            return -1;
    }
}

}  // namespace

void ImGuiSdlInput::setUp() {
    ImGuiIO& io = ImGui::GetIO();
    io.BackendPlatformName = "cellblock-sdl";
    const std::pair<ImGuiKey, SDL_Scancode> keys[] = {
        {ImGuiKey_Tab, SDL_SCANCODE_TAB},
        {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
        {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT},
        {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
        {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},
        {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
        {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN},
        {ImGuiKey_Home, SDL_SCANCODE_HOME},
        {ImGuiKey_End, SDL_SCANCODE_END},
        {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
        {ImGuiKey_Delete, SDL_SCANCODE_DELETE},
        {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
        {ImGuiKey_Space, SDL_SCANCODE_SPACE},
        {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
        {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},
        {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
        {ImGuiKey_A, SDL_SCANCODE_A},
        {ImGuiKey_C, SDL_SCANCODE_C},
        {ImGuiKey_V, SDL_SCANCODE_V},
        {ImGuiKey_X, SDL_SCANCODE_X},
        {ImGuiKey_Y, SDL_SCANCODE_Y},
        {ImGuiKey_Z, SDL_SCANCODE_Z},
    };
    // ImGui finds a key through KeyMap as an index into KeysDown, so feed() can write KeysDown by
    // scancode directly.
    for (const auto& [key, code] : keys) io.KeyMap[key] = code;
    // ImGui keeps this pointer, so the object must stay at the same address for as long as the
    // context may use the clipboard.
    io.ClipboardUserData = this;
    // ImGui takes a plain function pointer, so the lambda cannot capture and gets the object from
    // ClipboardUserData instead.
    io.GetClipboardTextFn = [](void* self) -> const char* {
        return static_cast<ImGuiSdlInput*>(self)->clipboard();
    };
    io.SetClipboardTextFn = setClipboardText;
}

ImGuiSdlInput::~ImGuiSdlInput() {
    if (clipboard_) SDL_free(clipboard_);
}

// The text belongs to this object and is valid until the next call or the destructor.
const char* ImGuiSdlInput::clipboard() {
    // ImGui reads the text before it asks again.
    if (clipboard_) SDL_free(clipboard_);
    clipboard_ = SDL_GetClipboardText();
    return clipboard_;
}

void ImGuiSdlInput::feed(const SDL_Event& e) {
    ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // SDL also makes mouse events out of touches; those are left out here and for the
            // buttons below.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            mouseX_ = static_cast<float>(e.motion.x);
            mouseY_ = static_cast<float>(e.motion.y);
            io.MousePos = ImVec2(mouseX_, mouseY_);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const int b = buttonIndex(e.button.button);
            if (b < 0) break;
            mouseX_ = static_cast<float>(e.button.x);
            mouseY_ = static_cast<float>(e.button.y);
            io.MousePos = ImVec2(mouseX_, mouseY_);
            const auto i = static_cast<std::size_t>(b);
            // Down then up within a frame leaves MouseDown true with releaseLater_ set, so
            // NewFrame sees the click and afterNewFrame() ends it. A second down before that
            // clears releaseLater_, and the button stays held.
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                io.MouseDown[b] = true;
                pressedThisFrame_[i] = true;
                releaseLater_[i] = false;
            } else if (pressedThisFrame_[i]) {
                releaseLater_[i] = true;
            } else {
                io.MouseDown[b] = false;
            }
            break;
        }
        case SDL_MOUSEWHEEL:
            // Added up rather than set, since several wheel events can arrive in one frame; ImGui
            // zeroes the sums itself at the end of a frame.
            io.MouseWheelH += static_cast<float>(e.wheel.x);
            io.MouseWheel += static_cast<float>(e.wheel.y);
            break;
        case SDL_TEXTINPUT:
            io.AddInputCharactersUTF8(e.text.text);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int code = e.key.keysym.scancode;
            // The scancode indexes KeysDown and both flag arrays, so one outside kKeys is dropped.
            if (code < 0 || code >= kKeys) break;
            const auto i = static_cast<std::size_t>(code);
            // The same holding back as for buttons. A key repeat arrives as another SDL_KEYDOWN,
            // so a release in the same frame as a repeat waits as well.
            if (e.type == SDL_KEYDOWN) {
                io.KeysDown[code] = true;
                keyPressedThisFrame_[i] = true;
                keyReleaseLater_[i] = false;
            } else if (keyPressedThisFrame_[i]) {
                keyReleaseLater_[i] = true;
            } else {
                io.KeysDown[code] = false;
            }
            break;
        }
        case SDL_WINDOWEVENT:
            // ImGui reads -FLT_MAX as no mouse at all, so nothing stays hovered once the pointer
            // has left.
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
            // Releases that happen while another window has the focus may not arrive here, which
            // would leave keys stuck down.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
            break;
        default:
            break;
    }
}

void ImGuiSdlInput::beforeFrame(SDL_Window* window, float seconds) {
    ImGuiIO& io = ImGui::GetIO();
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // The size is in window units, as the mouse positions are; pixels come in only through the
    // scale.
    io.DisplaySize = ImVec2(static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1)));
    // A window 800 wide with 1600 pixels gives a scale of 2. At size zero the last scale is kept,
    // which avoids dividing by zero.
    if (w > 0 && h > 0)
        io.DisplayFramebufferScale = ImVec2(static_cast<float>(dw) / static_cast<float>(w),
                                            static_cast<float>(dh) / static_cast<float>(h));
    // ImGui asserts on a frame time of zero, which two very close frames could give.
    io.DeltaTime = std::max(seconds, 1e-4f);
    // Modifiers are read afresh each frame, so they need no held-back release.
    const SDL_Keymod mod = SDL_GetModState();
    io.KeyShift = (mod & KMOD_SHIFT) != 0;
    io.KeyCtrl = (mod & KMOD_CTRL) != 0;
    io.KeyAlt = (mod & KMOD_ALT) != 0;
    io.KeySuper = (mod & KMOD_GUI) != 0;
}

// NewFrame has read the held presses by now, so clearing them here shows up as a release in the
// next one. The pressed flags are reset too, so a later release of a button still down takes
// effect at once.
void ImGuiSdlInput::afterNewFrame() {
    ImGuiIO& io = ImGui::GetIO();
    for (int b = 0; b < kButtons; ++b) {
        const auto i = static_cast<std::size_t>(b);
        if (releaseLater_[i]) io.MouseDown[b] = false;
        releaseLater_[i] = pressedThisFrame_[i] = false;
    }
    for (int k = 0; k < kKeys; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (keyReleaseLater_[i]) io.KeysDown[k] = false;
        keyReleaseLater_[i] = keyPressedThisFrame_[i] = false;
    }
}

// Lets go at once, without waiting for afterNewFrame(), and drops the pending flags so that
// nothing from before carries over into later events.
void ImGuiSdlInput::releaseAll() {
    ImGuiIO& io = ImGui::GetIO();
    for (bool& down : io.MouseDown) down = false;
    for (bool& down : io.KeysDown) down = false;
    pressedThisFrame_.fill(false);
    releaseLater_.fill(false);
    keyPressedThisFrame_.fill(false);
    keyReleaseLater_.fill(false);
}

}  // namespace cb
