/*
 * Keeps a Dear ImGui context of its own for one window, filters that window's SDL events and draws
 * four panels over the finished game frame. takes() feeds events to the context while the
 * inspector is open and tells the caller which ones to withhold, judging the mouse by the panel
 * rectangles the last open draw() recorded. draw() gathers log lines and frame times even while
 * closed; when open it runs input, new frame, panels, render and GL drawing in that fixed order.
 * The scene tree sets the selected object, and the object panel edits it in place.
 */
#include "platform/backend/Inspector.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>

#include "platform/backend/ImGuiGl.h"
#include "platform/backend/ImGuiSdlInput.h"
#include "platform/engine/Layers.h"
#include "platform/engine/SceneWriter.h"

namespace cb {

namespace {

// Bounds what the log panel holds; keepLog() drops the oldest lines beyond it.
constexpr std::size_t kLogLines = 5000;
// At 60 frames a second this is two seconds of history for the graph.
constexpr std::size_t kFrameHistory = 120;
const ImVec4 kWarning{1.0f, 0.85f, 0.35f, 1.0f};
const ImVec4 kError{1.0f, 0.45f, 0.4f, 1.0f};
const ImVec4 kGood{0.55f, 0.9f, 0.55f, 1.0f};

// An empty part matches every text, so an empty filter hides no lines. Otherwise lowered
// characters are compared, so "err" finds "Error".
bool containsNoCase(const std::string& text, const std::string& part) {
    if (part.empty()) return true;
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               // std::tolower must not be given a negative char, which bytes above 127 can be,
               // hence the casts.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

// A layer without a name shows as its number, so layer 9 becomes "9".
std::string layerLabel(int i) {
    const std::string& name = Layers::name(i);
    return name.empty() ? std::to_string(i) : name;
}

// The context is made current around every use, so several windows (tests) keep theirs apart.
class UseContext {
  public:
    // Remembers whichever context was current, and the destructor puts it back, so scoped guards
    // can nest.
    explicit UseContext(ImGuiContext* c) : previous_(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(c);
    }
    ~UseContext() { ImGui::SetCurrentContext(previous_); }
    UseContext(const UseContext&) = delete;
    UseContext& operator=(const UseContext&) = delete;

  private:
    ImGuiContext* previous_;
};

}  // namespace

// When the GL side fails, the half-built inspector is destroyed on return: the guard, declared
// later, goes first and restores the caller's context, then ~Inspector() frees the rest.
std::unique_ptr<Inspector> Inspector::create(SDL_Window* window, GlApi api, std::string* error) {
    std::unique_ptr<Inspector> in(new Inspector());
    in->window_ = window;
    in->context_ = ImGui::CreateContext();
    UseContext use(in->context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini beside the game: panels start where the code puts them
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    in->input_ = std::make_unique<ImGuiSdlInput>();
    in->input_->setUp();
    in->gl_ = std::make_unique<ImGuiGl>();
    if (!in->gl_->init(api, error)) return nullptr;
    // Marks the present end of the log, so the panel starts with what is logged from here on.
    in->logMark_ = Log::written();
    return in;
}

Inspector::~Inspector() {
    if (!context_) return;
    {
        // The helpers go while their context is still current; the inner block then ends the
        // guard, so it has restored the previous context before this one is destroyed.
        UseContext use(context_);
        gl_.reset();
        input_.reset();
    }
    ImGui::DestroyContext(context_);
}

// Held input is dropped on every real change of state. Once closed, takes() returns before feeding
// anything, so a release that came later would never reach ImGui and the key or button would stay
// down there.
void Inspector::setOpen(bool open) {
    if (open == open_) return;
    open_ = open;
    mouseTaken_ = false;
    UseContext use(context_);
    input_->releaseAll();
}

bool Inspector::typing() const {
    UseContext use(context_);
    // The widget that has the keyboard now; ImGui's capture flags tell the frame before.
    return open_ && ImGui::IsAnyItemActive();
}

// Tests the rectangles of the last drawn frame, so nothing is hit before the first open draw().
bool Inspector::overPanel(float x, float y) const {
    return std::any_of(panels_.begin(), panels_.end(), [&](const Panel& p) { return p.contains(x, y); });
}

bool Inspector::takes(const SDL_Event& e) {
    // Handled before the open check, so F1 also works while closed. Both its press and its release
    // are kept from the game.
    if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.keysym.sym == SDLK_F1) {
        // Key repeat is ignored, or holding F1 would flip the inspector open and closed.
        if (e.type == SDL_KEYDOWN && !e.key.repeat) setOpen(!open_);
        return true;
    }
    if (!open_) return false;
    UseContext use(context_);
    // ImGui gets every event while open, even those the game will also see; the switch below
    // decides only what the game misses.
    input_->feed(e);
    const ImGuiIO& io = ImGui::GetIO();
    // The two flags make this ask about any popup at any level, not one by name.
    const bool popup = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // SDL marks mouse events it makes up from touches with this id; they go on to the
            // game.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            return mouseTaken_ || overPanel(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            // Open lists and pickers close on a click anywhere; it is theirs too.
            if (popup || overPanel(static_cast<float>(e.button.x), static_cast<float>(e.button.y)))
                mouseTaken_ = true;
            // Stays true for a second button pressed outside the panels while a drag that began
            // inside goes on.
            return mouseTaken_;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            // Capture ends only when ImGui's state shows no button down, so letting go of one of
            // two held buttons keeps it. The release itself goes on to the game either way.
            if (std::none_of(std::begin(io.MouseDown), std::end(io.MouseDown), [](bool d) { return d; }))
                mouseTaken_ = false;
            return false;
        case SDL_MOUSEWHEEL:
            // Judged by the position the input helper last saw, not by the wheel event.
            return overPanel(input_->mouseX(), input_->mouseY());
        case SDL_KEYDOWN:
        case SDL_TEXTINPUT:
            return ImGui::IsAnyItemActive();
        default:
            return false;
    }
}

// Must run between a panel's Begin and End, because it reads ImGui's current window. The panels
// call it even when Begin returns false, so a collapsed panel still takes the mouse over what is
// left of it.
void Inspector::notePanel(const char* name) {
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    panels_.push_back({name, pos.x, pos.y, size.x, size.y});
}

void Inspector::keepLog() {
    // The count is read before the lines are fetched, so a line logged in between is not jumped
    // over by the new mark.
    const std::size_t written = Log::written();
    for (LogLine& line : Log::since(logMark_)) log_.push_back(std::move(line));
    logMark_ = written;
    while (log_.size() > kLogLines) log_.pop_front();
}

void Inspector::draw(Engine& engine, const RenderStats& stats) {
    // Log, frame times and the draw clock are kept up before the open check, so an inspector just
    // opened already has its history and no huge time step.
    keepLog();
    const FrameTimes& t = engine.frameTimes();
    // Seconds to milliseconds: 0.004 of update and 0.003 of drawing store 7.
    frameMs_.push_back(static_cast<float>((t.update + t.draw) * 1000));
    if (frameMs_.size() > kFrameHistory) frameMs_.erase(frameMs_.begin());
    const auto now = std::chrono::steady_clock::now();
    // The first draw has no earlier one to measure from and assumes a 60 Hz frame.
    const float seconds = lastDraw_ == std::chrono::steady_clock::time_point{}
                              ? 1.0f / 60
                              : std::chrono::duration<float>(now - lastDraw_).count();
    lastDraw_ = now;
    if (!open_) return;
    // A path typed by hand lasts until the active scene's name changes; then the default path
    // returns and the last write's messages go. A change made while closed is noticed on the next
    // open draw.
    if (engine.activeSceneName() != sceneName_) {
        sceneName_ = engine.activeSceneName();
        savePath_ = editedScenePath(engine, sceneName_);
        saved_.clear();
        savedNotes_.clear();
    }

    UseContext use(context_);
    // Caps the step after a stall: three seconds at a breakpoint count as a quarter of one.
    input_->beforeFrame(window_, std::min(seconds, 0.25f));
    ImGui::NewFrame();
    // Must follow NewFrame, so ImGui has seen a quick press before its held-back release takes
    // effect.
    input_->afterNewFrame();
    panels_.clear();
    scenePanel(engine);
    objectPanel(engine);
    logPanel();
    statsPanel(engine, stats);
    ImGui::Render();
    int width = 0, height = 0;
    // The drawable size is in pixels and can exceed the window's size in points on high-density
    // displays.
    SDL_GL_GetDrawableSize(window_, &width, &height);
    gl_->draw(*ImGui::GetDrawData(), width, height);
}

void Inspector::scenePanel(Engine& engine) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // FirstUseEver places a panel once; afterwards it stays where the user moves it. With no ini
    // file, each run starts from these positions.
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(300, display.y * 0.62f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Scene")) {
        ImGui::Text("%s", engine.activeSceneName().c_str());
        ImGui::SameLine();
        ImGui::TextDisabled("(%zu objects)", engine.objects().size());
        savePanel(engine);
        ImGui::Separator();
        ImGui::BeginChild("tree");
        for (Object* root : engine.roots()) objectRow(*root);
        ImGui::EndChild();
    }
    notePanel("Scene");
    ImGui::End();
}

// Draws one row and, when its node is open, recurses into the children. Objects being destroyed
// are left out with their whole subtree.
void Inspector::objectRow(Object& o) {
    if (o.destroying()) return;
    // The address is the ID, so objects with equal names stay apart and a rename does not fold the
    // node.
    ImGui::PushID(&o);
    bool active = o.activeSelf();
    if (ImGui::Checkbox("##active", &active)) o.setActive(active);
    ImGui::SameLine();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (o.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
    if (!o.activeInHierarchy())
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    const bool open = ImGui::TreeNodeEx("node", flags, "%s", o.name().c_str());
    // A click on the arrow only opens or folds the node; a click elsewhere on the row selects.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) {
        selected_ = &o;
        // Forces the object panel to read the new object's angles instead of keeping the previous
        // object's.
        eulerHeld_ = false;
    }
    if (o.tag() != "Untagged" || o.layer() != 0) {
        ImGui::SameLine();
        // Tag "Enemy" on unnamed layer 8 reads "Enemy | 8"; with only one of them set, the
        // separator is dropped.
        ImGui::TextDisabled("%s%s%s", o.tag() != "Untagged" ? o.tag().c_str() : "",
                            o.tag() != "Untagged" && o.layer() != 0 ? " | " : "",
                            o.layer() != 0 ? layerLabel(o.layer()).c_str() : "");
    }
    // Repeats the test that pushed the colour; nothing between the two may change the active
    // state, or push and pop would not match.
    if (!o.activeInHierarchy()) ImGui::PopStyleColor();
    if (open) {
        // A copy: a checkbox above may have changed the tree.
        const std::vector<Object*> children = o.children();
        for (Object* c : children) objectRow(*c);
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void Inspector::savePanel(Engine& engine) {
    ImGui::SetNextItemWidth(-1);
    ImGui::InputText("##file", &savePath_);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", savePath_.c_str());
    ImGui::Checkbox("may write over the game's own files", &overwriteAssets_);
    if (ImGui::Button("Write scene file")) {
        SceneFileOptions options;
        options.overwriteAssets = overwriteAssets_;
        std::string error;
        savedNotes_.clear();
        // The outcome is kept in members so it stays on screen after the button's frame, until the
        // next write or a scene change. saveFailed_ tells whether saved_ holds an error or a
        // success.
        saveFailed_ = !writeSceneFile(engine, savePath_, options, &savedNotes_, &error);
        if (saveFailed_) {
            saved_ = error;
            Log::error("inspector: " + error);
        } else {
            saved_ = "wrote " + savePath_;
            Log::info("inspector: " + saved_);
            for (const std::string& n : savedNotes_) Log::warning("inspector: " + n);
        }
    }
    if (!saved_.empty()) {
        // Zero wraps at the window's right edge, so long paths and errors stay readable.
        ImGui::PushTextWrapPos(0);
        ImGui::TextColored(saveFailed_ ? kError : kGood, "%s", saved_.c_str());
        for (const std::string& n : savedNotes_) ImGui::TextColored(kWarning, "%s", n.c_str());
        ImGui::PopTextWrapPos();
    }
}

void Inspector::objectPanel(Engine& engine) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The 360-point width plus 8 leaves an 8-point margin: on a 1280-point display it spans 912 to
    // 1272.
    ImGui::SetNextWindowPos(ImVec2(display.x - 368, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(360, display.y * 0.62f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Object")) {
        Object* o = selected_.get();
        if (!o || o->destroying()) {
            ImGui::TextDisabled("Pick an object in the scene.");
        } else {
            // Keeps widget state apart per object, so an edit under way does not carry over to a
            // new selection.
            ImGui::PushID(o);
            ImGui::TextDisabled("%s", o->path().c_str());
            bool active = o->activeSelf();
            if (ImGui::Checkbox("active", &active)) o->setActive(active);
            std::string name = o->name(), tag = o->tag();
            // Applied on each change of the text, not on Enter, so the object passes through every
            // partial spelling; the tag does the same.
            if (ImGui::InputText("name", &name)) o->setName(name);
            if (ImGui::InputText("tag", &tag)) o->setTag(tag);
            if (ImGui::BeginCombo("layer", layerLabel(o->layer()).c_str())) {
                for (int i = 0; i < Layers::count; ++i) {
                    if (ImGui::Selectable(layerLabel(i).c_str(), i == o->layer())) o->setLayer(i);
                }
                ImGui::EndCombo();
            }
            Vec3 position = o->localPosition(), scale = o->localScale();
            if (ImGui::DragFloat3("position", &position.x, 0.01f, 0, 0, "%.3g"))
                o->setLocalPosition(position);
            // eulerHeld_ comes from the previous frame. While the drag lasts, the angles are not
            // read back, since a rotation can come back as different but equal angles, such as 190
            // as -170.
            if (!eulerHeld_) euler_ = o->localEulerAngles();
            if (ImGui::DragFloat3("rotation", &euler_.x, 0.5f, 0, 0, "%.3g")) o->setLocalEulerAngles(euler_);
            eulerHeld_ = ImGui::IsItemActive();
            if (ImGui::DragFloat3("scale", &scale.x, 0.01f, 0, 0, "%.3g")) o->setLocalScale(scale);
            // A copy: a field's edit may add or take away components.
            const std::vector<Component*> components = o->components();
            for (Component* c : components) {
                // An edit to an earlier component in this loop may have marked this one for
                // destruction.
                if (c->destroying()) continue;
                ImGui::PushID(c);
                bool enabled = c->enabled();
                if (ImGui::Checkbox("##enabled", &enabled)) c->setEnabled(enabled);
                ImGui::SameLine();
                if (ImGui::CollapsingHeader(c->type().name.c_str(), ImGuiTreeNodeFlags_DefaultOpen))
                    fields_.component(engine, *c);
                ImGui::PopID();
            }
            ImGui::PopID();
        }
    }
    notePanel("Object");
    ImGui::End();
}

void Inspector::logPanel() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // On a 720-point display the upper panels end at 454.4 and this starts at 462.4, an 8-point
    // gap.
    const float top = display.y * 0.62f + 16;
    ImGui::SetNextWindowPos(ImVec2(8, top), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(display.x * 0.62f, display.y - top - 8), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Log")) {
        ImGui::SetNextItemWidth(220);
        ImGui::InputTextWithHint("##filter", "filter", &logFilter_);
        ImGui::SameLine();
        ImGui::Checkbox("info", &showInfo_);
        ImGui::SameLine();
        ImGui::Checkbox("warnings", &showWarnings_);
        ImGui::SameLine();
        ImGui::Checkbox("errors", &showErrors_);
        ImGui::SameLine();
        // Empties only the panel's copy; logMark_ stays, so the cleared lines are not fetched
        // again.
        if (ImGui::SmallButton("clear")) log_.clear();
        ImGui::Separator();
        // These pointers hold only while log_ is unchanged, which is why clearing happens above.
        std::vector<const LogLine*> shown;
        for (const LogLine& line : log_) {
            const bool level = line.level == LogLevel::Info      ? showInfo_
                               : line.level == LogLevel::Warning ? showWarnings_
                                                                 : showErrors_;
            if (level && containsNoCase(line.text, logFilter_)) shown.push_back(&line);
        }
        ImGui::BeginChild("lines", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
        // Read before this frame's lines are submitted, so lines just added do not make a view at
        // the bottom look scrolled back.
        const bool atEnd = ImGui::GetScrollY() >= ImGui::GetScrollMaxY();
        // Only the rows in view are submitted, which keeps thousands of lines cheap.
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(shown.size()));
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                const LogLine& line = *shown[static_cast<std::size_t>(i)];
                if (line.level == LogLevel::Info)
                    ImGui::TextUnformatted(line.text.c_str());
                else
                    ImGui::TextColored(line.level == LogLevel::Warning ? kWarning : kError, "%s",
                                       line.text.c_str());
            }
        }
        // Follows new lines unless scrolled back to read.
        if (atEnd) ImGui::SetScrollHereY(1.0f);
        ImGui::EndChild();
    }
    notePanel("Log");
    ImGui::End();
}

void Inspector::statsPanel(const Engine& engine, const RenderStats& stats) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float top = display.y * 0.62f + 16, left = display.x * 0.62f + 16;
    ImGui::SetNextWindowPos(ImVec2(left, top), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(display.x - left - 8, display.y - top - 8), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Times")) {
        const FrameTimes& t = engine.frameTimes();
        const TimeState& time = engine.time();
        ImGui::Text("frame %lld, %.0f fps", time.frameCount, ImGui::GetIO().Framerate);
        ImGui::Text("update  %7.3f ms", t.update * 1000);
        ImGui::Text("physics %7.3f ms  (%d steps)", t.physics * 1000, t.fixedSteps);
        ImGui::Text("drawing %7.3f ms", t.draw * 1000);
        if (!frameMs_.empty()) {
            const float most = *std::max_element(frameMs_.begin(), frameMs_.end());
            // The scale reaches at least 16.7 ms, one frame at 60 Hz: a 7 ms frame fills about 42%
            // of the height, and a 40 ms spike stretches the scale to 40.
            ImGui::PlotLines("##frames", frameMs_.data(), static_cast<int>(frameMs_.size()), 0, nullptr, 0,
                             std::max(most, 16.7f), ImVec2(-1, 40));
        }
        ImGui::Text("time %.2f s, scale %.2f", time.time, time.timeScale);
        ImGui::Text("%d draw calls, %d meshes, %lld triangles", stats.drawCalls, stats.instances,
                    stats.triangles);
        ImGui::Text("%d UI quads in %d calls", stats.uiQuads, stats.uiDrawCalls);
    }
    notePanel("Times");
    ImGui::End();
}

}  // namespace cb
