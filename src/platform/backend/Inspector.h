#pragma once
// The inspector, drawn with Dear ImGui over the game in the desktop build; F1 opens and closes it, and
// it starts closed. Its panels: the scene's objects as a tree (active flags, names, tags, layers) and a
// button that writes the scene as it stands to a scene file (SceneWriter.h: beside the shipped scene as
// NAME.edited.json unless told where, never over the game's own files unless told so); the selected
// object with its transform, its components and every registered field, live and editable
// (InspectorFields.h); the log with text and level filters; frame, physics and drawing times. Input it
// takes, the mouse over its panels and the keys while one of its fields is being typed into, never
// reaches the game.
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/GlShaders.h"
#include "platform/backend/InspectorFields.h"
#include "platform/engine/Engine.h"
#include "platform/render/Renderer.h"

union SDL_Event;
struct SDL_Window;
struct ImGuiContext;

namespace cb {

class ImGuiGl;
class ImGuiSdlInput;

class Inspector {
  public:
    // Makes its ImGui context and what it draws with; the window's GL context must be current. Null,
    // with the reason, when it cannot.
    static std::unique_ptr<Inspector> create(SDL_Window* window, GlApi api, std::string* error);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    bool isOpen() const { return open_; }
    void setOpen(bool open);
    // Every window event comes here first: true when the inspector takes it and the game must not see
    // it. Releases are never taken (the game drops those of presses it never saw).
    bool takes(const SDL_Event& e);
    // Draws the inspector over the frame just drawn, when open. The GL context must be current.
    void draw(Engine& engine, const RenderStats& stats);

    // Its panels, in window points from the top-left corner, as last drawn.
    struct Panel {
        std::string name;
        float x, y, width, height;
        bool contains(float px, float py) const {
            return px >= x && py >= y && px < x + width && py < y + height;
        }
    };
    const std::vector<Panel>& panels() const { return panels_; }
    // One of its widgets has the keyboard (a field being typed into, a value being dragged): keys go
    // there, not to the game.
    bool typing() const;

  private:
    Inspector() = default;
    bool overPanel(float x, float y) const;
    void keepLog();
    void scenePanel(Engine& engine);
    void objectRow(Object& o);
    void savePanel(Engine& engine);
    void objectPanel(Engine& engine);
    void logPanel();
    void statsPanel(const Engine& engine, const RenderStats& stats);
    void notePanel(const char* name);

    SDL_Window* window_ = nullptr;
    ImGuiContext* context_ = nullptr;
    std::unique_ptr<ImGuiSdlInput> input_;
    std::unique_ptr<ImGuiGl> gl_;
    bool open_ = false;
    bool mouseTaken_ = false;  // a press began over a panel: the drag stays with the inspector
    std::vector<Panel> panels_;
    std::chrono::steady_clock::time_point lastDraw_{};

    Ref<Object> selected_;
    Vec3 euler_;  // the selected object's rotation as dragged, kept so angles do not jump while dragging
    bool eulerHeld_ = false;
    InspectorFields fields_;

    std::deque<LogLine> log_;
    std::size_t logMark_ = 0;
    std::string logFilter_;
    bool showInfo_ = true, showWarnings_ = true, showErrors_ = true;

    std::string sceneName_;
    std::string savePath_;
    bool overwriteAssets_ = false;
    std::string saved_;  // what the last write said
    std::vector<std::string> savedNotes_;
    bool saveFailed_ = false;

    std::vector<float> frameMs_;  // the last frames' update and drawing, oldest first
};

}  // namespace cb
