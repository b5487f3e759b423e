/*
 * Records a run and plays one back to see whether it comes to the same end. While recording, the
 * engine calls inputRead() through its input tap, and a frame is stored only when its input, taps
 * or screen size hold something new. beforeFirstScene() has to come first, since frames, taps and
 * log lines are dropped until then; finish() adds the end state and writes the file. runReplay()
 * sets up a fresh engine from the stored start state and feeds it frames rebuilt by
 * applyReplayFrame(), the inverse of diffReplayFrame(). Both sides describe their end with
 * endState(), and compareEnds() lists the differences.
 */
#include "app/Replay.h"

#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "app/Subsystems.h"
#include "app/Types.h"
#include "core/GlobalScripts.h"
#include "options/PlayerSettings.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/character/CharacterMotor.h"
#include "platform/engine/Asset.h"
#include "platform/engine/FileSave.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Store.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiSystem.h"

namespace cb {
namespace fs = std::filesystem;

namespace {

// Kept in the engine's context, so that ReplayRecorder::of() finds the recorder from the engine
// alone. The pointer owns nothing: the recorder's constructor sets it and its destructor sets it
// back to null.
struct RecorderSlot {
    ReplayRecorder* recorder = nullptr;
};

// The game's process-wide values a run starts from.
struct GameValue {
    const char* name;
    std::int32_t* value;
};
// beforeFirstScene() copies these into the replay and runReplay() writes them back before the
// scene loads. They are static, so a fresh Engine alone does not reset them.
const GameValue kGameValues[] = {
    {"CurrLevelIndex", &GlobalScripts::CurrLevelIndex},
    {"CurrPlayer", &GlobalScripts::CurrPlayer},
};

// The level becomes part of the kept line, so the same text logged as a warning in one run and an
// error in the other counts as a difference.
const char* prefix(LogLevel level) {
    return level == LogLevel::Warning ? "warning: " : level == LogLevel::Error ? "error: " : "";
}

// Lines the window writes in its drawing (screenshots) are the window's, not the game's; the bot's are
// its own, and a replay plays its input without it.
bool gameLine(const LogLine& line) {
    return !line.text.starts_with("screenshot: ") && !line.text.starts_with("autoplay at ");
}

// Nine significant digits tell any two different 32-bit floats apart; the stream's default of six
// could print two differing positions alike.
std::string shown(Vec3 v) {
    std::ostringstream out;
    out.precision(9);
    out << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return out.str();
}

// Order and phase count: the same touches listed in another order, or one that only goes on to
// another phase, are a change.
bool sameTouches(const std::vector<Touch>& a, const std::vector<Touch>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].x != b[i].x || a[i].y != b[i].y || a[i].phase != b[i].phase)
            return false;
    }
    return true;
}

}  // namespace

// ---- one frame's input, as a difference from the frame before -------------------------------------

bool diffReplayFrame(const Input::Frame& before, const Input::Frame& now, ReplayFrame* e) {
    for (int k = 1; k < kKeyCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Three bits: 1 held, 2 went down, 4 came up. A fresh press is 1 + 2 = 3, a plain release
        // 4, and a press and release within one frame 6. A key gets no entry while it just stays
        // held (1, held before) or stays up (0, not held before).
        const int state = (now.held[i] ? 1 : 0) | (now.down[i] ? 2 : 0) | (now.up[i] ? 4 : 0);
        if (state != (before.held[i] ? 1 : 0)) e->keys.push_back({static_cast<Key>(k), state});
    }
    if (now.pointerX != before.pointerX || now.pointerY != before.pointerY)
        e->pointer = {now.pointerX, now.pointerY};
    // Movement and scroll last one frame, so they are measured against zero and not against the
    // frame before.
    if (now.deltaX != 0 || now.deltaY != 0) e->delta = {now.deltaX, now.deltaY};
    e->scroll = now.scroll;
    for (const auto& [name, v] : now.axes) {
        const auto it = before.axes.find(name);
        if (it == before.axes.end() || it->second != v) e->axes[name] = v;
    }
    // An axis that is gone is not the same as an axis at 0, so its name is listed for
    // applyReplayFrame() to erase.
    for (const auto& [name, v] : before.axes) {
        if (!now.axes.count(name)) e->axesCleared.push_back(name);
    }
    if (now.controllers != before.controllers) e->controllers = now.controllers;
    // The whole new list is stored, not single touches. An empty list in an entry means no change,
    // so the last finger leaving needs the touchesEnded flag.
    if (!sameTouches(now.touches, before.touches)) {
        e->touchesEnded = now.touches.empty();
        for (const Touch& t : now.touches) e->touches.push_back({t.id, t.x, t.y, t.phase});
    }
    e->events = now.events;
    // This looks at the whole entry, so the caller has to pass a fresh one: anything already in it
    // would count as a change.
    return e->holdsInput();
}

// Held keys, pointer, axes, controllers and touches carry over from the frame before; key edges,
// movement, scroll and events start empty. With a key's entries at frame 5 (state 3) and frame 9
// (state 4), it is held in frames 5 to 8, down only in 5 and up only in 9.
Input::Frame applyReplayFrame(const Input::Frame& before, const ReplayFrame* e) {
    Input::Frame f = before;
    f.down.reset();
    f.up.reset();
    f.deltaX = f.deltaY = f.scroll = 0;
    f.events.clear();
    if (!e) return f;
    for (const ReplayKey& k : e->keys) {
        const auto i = static_cast<std::size_t>(k.key);
        f.held[i] = (k.state & 1) != 0;
        f.down[i] = (k.state & 2) != 0;
        f.up[i] = (k.state & 4) != 0;
    }
    if (e->pointer.size() == 2) {
        f.pointerX = e->pointer[0];
        f.pointerY = e->pointer[1];
    }
    if (e->delta.size() == 2) {
        f.deltaX = e->delta[0];
        f.deltaY = e->delta[1];
    }
    f.scroll = e->scroll;
    for (const auto& [name, v] : e->axes) f.axes[name] = v;
    for (const std::string& name : e->axesCleared) f.axes.erase(name);
    // A negative count means no change; 0 is a real value, the last controller gone.
    if (e->controllers >= 0) f.controllers = e->controllers;
    if (e->touchesEnded || !e->touches.empty()) {
        f.touches.clear();
        for (const ReplayTouch& t : e->touches) f.touches.push_back({t.id, t.x, t.y, t.phase});
    }
    f.events = e->events;
    return f;
}

// ---- recording -------------------------------------------------------------------------------------

ReplayRecorder::ReplayRecorder(Engine& engine, const Options& o, std::string file)
    : engine_(engine), file_(std::move(file)) {
    // Without a seed on the command line the default is written out, so the file names the seed in
    // either case.
    replay_.seed = std::to_string(o.seedGiven ? o.seed : Random::defaultSeed);
    // The console steps its frames at 1/60 s; other runs at the frame time asked for, windowed too.
    replay_.frameTime = o.scenario.empty() ? o.frameTime : 1.0 / 60.0;
    engine.context<RecorderSlot>().recorder = this;
    // Both callbacks hold `this`, so the destructor has to take them away again, and the engine
    // must outlive the recorder.
    engine.setInputTap([this](Engine&) { inputRead(); });
    if (UiSystem* ui = UiSystem::of(engine)) {
        ui->setTapWatcher([this](float x, float y) {
            if (started_) taps_.push_back({x, y});
        });
    }
}

ReplayRecorder::~ReplayRecorder() {
    engine_.setInputTap(nullptr);
    if (UiSystem* ui = UiSystem::of(engine_)) ui->setTapWatcher(nullptr);
    engine_.context<RecorderSlot>().recorder = nullptr;
}

ReplayRecorder* ReplayRecorder::of(const Engine& engine) {
    return engine.context<RecorderSlot>().recorder;
}

void ReplayRecorder::beforeFirstScene() {
    // Only the first call takes the start state; a later one leaves it as it is.
    if (started_) return;
    started_ = true;
    logMark_ = Log::written();
    const Screen& screen = Screen::of(engine_);
    replay_.screen = {screen.width(), screen.height()};
    lastWidth_ = screen.width();
    lastHeight_ = screen.height();
    if (SimulatedAds* ads = SimulatedAds::of(engine_)) {
        replay_.ads = adFillName(ads->settings().fill);
        replay_.interstitialSeconds = ads->settings().interstitialSeconds;
    }
    for (const GameValue& g : kGameValues) replay_.game[g.name] = *g.value;
    if (engine_.hasStore()) replay_.store = engine_.store().entries();
    replay_.settings = PlayerSettings::of(engine_).values();
    last_ = engine_.input().frame();
    // What the devices hold now is where the first frame starts from.
    last_.down.reset();
    last_.up.reset();
    last_.deltaX = last_.deltaY = last_.scroll = 0;
    last_.events.clear();
    // Frame entries list only changes, so a key held since before the start would be missing from
    // the replay if it were not stored here.
    for (int k = 1; k < kKeyCount; ++k) {
        if (last_.held[static_cast<std::size_t>(k)]) replay_.held.push_back(static_cast<Key>(k));
    }
    replay_.pointer = {last_.pointerX, last_.pointerY};
    replay_.axes = last_.axes;
    replay_.controllers = last_.controllers;
}

void ReplayRecorder::firstSceneLoaded() {
    const SceneSource* source = engine_.activeSource();
    if (!source) return;
    // Just one of the two is filled, as ReplayFile::onRead() demands. runReplay() loads a
    // sceneFile by its path and looks a scene's name up in the build list.
    if (!source->file.empty())
        replay_.sceneFile = source->file;
    else
        replay_.scene = source->name;
}

void ReplayRecorder::keepLog() {
    if (!started_) return;
    for (const LogLine& line : Log::since(logMark_)) {
        if (gameLine(line)) log_.push_back(prefix(line.level) + line.text);
    }
    // Moving the mark past the lines just copied keeps the next call from adding them again.
    logMark_ = Log::written();
}

void ReplayRecorder::skipLog() {
    logMark_ = Log::written();
}

void ReplayRecorder::inputRead() {
    // Frame 1 is thus the first input read after beforeFirstScene().
    if (!started_) return;
    ++frames_;
    const Input::Frame now = engine_.input().frame();
    ReplayFrame entry;
    entry.frame = frames_;
    const bool changed = diffReplayFrame(last_, now, &entry);
    last_ = now;
    // Taps made since the previous read go with this frame; runReplay() makes them just before it
    // runs the frame with this number.
    entry.taps = std::move(taps_);
    taps_.clear();
    const Screen& screen = Screen::of(engine_);
    if (screen.width() != lastWidth_ || screen.height() != lastHeight_) {
        lastWidth_ = screen.width();
        lastHeight_ = screen.height();
        entry.screen = {lastWidth_, lastHeight_};
    }
    // A quiet frame leaves no entry but is still counted, so the frame numbers in the file can
    // jump.
    if (changed || !entry.taps.empty() || !entry.screen.empty()) replay_.input.push_back(std::move(entry));
}

bool ReplayRecorder::finish(std::string* error) {
    if (!started_) {
        if (error) *error = "no scene was loaded, so there is nothing to replay";
        return false;
    }
    // The last log lines have to be in log_ before endState() gets its copy below.
    keepLog();
    // Taps made after the last input read belong to no frame, so they go under the next number:
    // after 100 frames, under 101. runReplay() makes them once its last frame has run.
    if (!taps_.empty()) {
        ReplayFrame after;
        after.frame = frames_ + 1;
        after.taps = std::move(taps_);
        taps_.clear();
        replay_.input.push_back(std::move(after));
    }
    replay_.frames = frames_;
    replay_.end = endState(engine_, frames_, log_);
    return writeFileAtomically(file_, writeReplay(replay_), error);
}

// ---- ends ------------------------------------------------------------------------------------------

ReplayEnd endState(Engine& engine, int frames, std::vector<std::string> log) {
    ReplayEnd end;
    end.frames = frames;
    if (engine.hasStore()) end.store = engine.store().entries();
    end.log = std::move(log);
    // Every character and every body physics moves, by its path; two of one path are told apart by
    // their order in the scene.
    for (const Object* o : engine.objects()) {
        if (!o->activeInHierarchy() || (!o->getComponent<CharacterMotor>() && !o->getComponent<Rigidbody>()))
            continue;
        std::string key = o->path();
        // Three objects of the path "A/B" get the keys "A/B", "A/B #2" and "A/B #3". The numbers
        // match between two runs only while the engine lists the objects in the same order.
        for (int n = 2; end.positions.count(key); ++n) key = o->path() + " #" + std::to_string(n);
        end.positions[key] = o->position();
    }
    return end;
}

std::vector<std::string> compareEnds(const ReplayEnd& a, const ReplayEnd& b) {
    std::vector<std::string> out;
    if (a.frames != b.frames)
        out.push_back("frames: recorded " + std::to_string(a.frames) + ", replayed " +
                      std::to_string(b.frames));
    for (const auto& [key, v] : a.store) {
        const auto it = b.store.find(key);
        if (it == b.store.end())
            out.push_back("store " + key + ": recorded " + std::to_string(v) + ", replayed absent");
        else if (it->second != v)
            out.push_back("store " + key + ": recorded " + std::to_string(v) + ", replayed " +
                          std::to_string(it->second));
    }
    // The loop above finds values lost or changed; this one finds those only the replay has.
    for (const auto& [key, v] : b.store) {
        if (!a.store.count(key))
            out.push_back("store " + key + ": recorded absent, replayed " + std::to_string(v));
    }
    // Only the first differing line is reported, since one extra line can shift all that follow.
    // The line counts are compared after it.
    const std::size_t n = std::min(a.log.size(), b.log.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a.log[i] != b.log[i]) {
            out.push_back("log line " + std::to_string(i + 1) + ": recorded \"" + a.log[i] +
                          "\", replayed \"" + b.log[i] + "\"");
            break;
        }
    }
    if (a.log.size() != b.log.size())
        out.push_back("log: recorded " + std::to_string(a.log.size()) + " lines, replayed " +
                      std::to_string(b.log.size()));
    // Positions are compared exactly, with no tolerance. The negated equality also makes a NaN
    // coordinate a difference, even against another NaN.
    for (const auto& [key, v] : a.positions) {
        const auto it = b.positions.find(key);
        if (it == b.positions.end())
            out.push_back(key + ": recorded at " + shown(v) + ", not there in the replay");
        else if (!(it->second.x == v.x && it->second.y == v.y && it->second.z == v.z))
            out.push_back(key + ": recorded at " + shown(v) + ", replayed at " + shown(it->second));
    }
    for (const auto& [key, v] : b.positions) {
        if (!a.positions.count(key)) out.push_back(key + ": not recorded, replayed at " + shown(v));
    }
    return out;
}

// ---- playing back ----------------------------------------------------------------------------------

namespace {

// A throw-away folder for the replay's store and settings, gone when the replay is.
class ScratchFolder {
  public:
    ScratchFolder() {
        // mkdtemp() replaces the X's in place and makes the folder. On failure path_ stays empty,
        // which runReplay() checks for.
        std::string pattern = (fs::temp_directory_path() / "cellblock-replay-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        // With an error_code, remove_all() reports a file system error instead of throwing it out
        // of the destructor.
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

}  // namespace

int runReplay(const Options& o) {
    const std::string& file = o.replay;
    std::string text, error;
    if (!readWholeFile(file, &text)) {
        std::cerr << "cellblock: " << file << ": cannot read the replay file\n";
        return 2;
    }
    registerAllTypes();
    ReplayFile r;
    if (!readReplay(std::move(text), &r, &error)) {
        std::cerr << "cellblock: " << file << ": refused: " << error << "\n";
        return 2;
    }
    for (const auto& [name, v] : r.game) {
        bool known = false;
        for (const GameValue& g : kGameValues) known = known || name == g.name;
        if (!known) {
            std::cerr << "cellblock: " << file << ": refused: /game/" << name
                      << ": no such value of the game\n";
            return 2;
        }
    }

    // Declared before the engine and so destroyed after it: the engine that was given the store is
    // gone before the folder is deleted.
    ScratchFolder scratch;
    if (scratch.path().empty()) {
        std::cerr << "cellblock: cannot make a folder for the replay's store\n";
        return 2;
    }
    // The caller's options apply except where the recording decides. Both folders point into the
    // scratch folder, to keep the replay off the player's own store and settings.
    Options run = o;
    run.headless = true;
    run.ads = r.ads;
    run.dataDir = run.configDir = scratch.path().string();
    Engine engine;
    engine.random().seed(r.seedValue());
    engine.assets().setRoot(run.assetDir);
    std::unique_ptr<Store> store = Store::open(scratch.path(), &error);
    if (!store) {
        std::cerr << "cellblock: cannot keep the replay's store: " << error << "\n";
        return 2;
    }
    engine.setStore(std::move(store));
    std::vector<SceneSource> scenes = loadBuildList(engine, run.assetDir, &error);
    if (scenes.empty()) {
        std::cerr << "cellblock: " << (error.empty() ? "no scenes in the build list" : error) << "\n";
        return 2;
    }
    engine.setBuildList(std::move(scenes));
    PlayerSettings::of(engine).use(scratch.path(), r.settings);
    installSubsystems(engine, run);
    Screen::of(engine).setSize(r.screen[0], r.screen[1]);
    if (SimulatedAds* ads = SimulatedAds::of(engine))
        ads->settings().interstitialSeconds = r.interstitialSeconds;
    PlayerSettings::of(engine).apply(engine);
    // Stored values and the game's values go in before the scene loads, so that its start-up code
    // finds what the recorded run found.
    for (const auto& [key, v] : r.store) engine.store().setInt(key, v);
    for (const GameValue& g : kGameValues) {
        if (const auto it = r.game.find(g.name); it != r.game.end()) *g.value = it->second;
    }
    // Where the devices stood when the recording began.
    Input::Frame before;
    for (Key k : r.held) before.held[static_cast<std::size_t>(k)] = true;
    if (r.pointer.size() == 2) {
        before.pointerX = r.pointer[0];
        before.pointerY = r.pointer[1];
    }
    before.axes = r.axes;
    before.controllers = r.controllers;

    // Taken before the load, so lines logged while the scene loads count, as they do in the
    // recording.
    std::size_t logMark = Log::written();
    bool loaded = false;
    if (!r.sceneFile.empty()) {
        loaded = engine.loadSceneNow(sceneFromFile(r.sceneFile));
    } else {
        for (std::size_t i = 0; i < engine.buildList().size() && !loaded; ++i) {
            if (engine.buildList()[i].name == r.scene) loaded = engine.loadSceneNow(static_cast<int>(i));
        }
    }
    if (!loaded) {
        std::cerr << "cellblock: " << file << ": the replay's scene "
                  << (r.scene.empty() ? r.sceneFile : r.scene) << " cannot load"
                  << (engine.sceneLoadError().empty() ? "" : ": " + engine.sceneLoadError()) << "\n";
        return 2;
    }

    // `next` is the first entry not yet played. With entries for frames 3 and 7, frames 1 and 2
    // run on carried-over input, frame 3 plays entry 0 and moves `next` to 1, which then waits for
    // frame 7.
    std::size_t next = 0;
    int frame = 0;
    engine.setInputTap([&](Engine& e) {
        const ReplayFrame* entry =
            next < r.input.size() && r.input[next].frame == frame ? &r.input[next] : nullptr;
        before = applyReplayFrame(before, entry);
        e.input().setFrame(before);
        if (entry && entry->screen.size() == 2) Screen::of(e).setSize(entry->screen[0], entry->screen[1]);
    });
    UiSystem* ui = UiSystem::of(engine);
    // A quit before the recorded last frame ends the loop early, and compareEnds() then reports
    // the differing frame counts.
    while (frame < r.frames && !engine.quitRequested()) {
        ++frame;
        const bool here = next < r.input.size() && r.input[next].frame == frame;
        if (here && ui) {
            for (const ReplayTap& t : r.input[next].taps) ui->tap(t.x, t.y);
        }
        engine.frame(r.frameTime);
        // Moved on only after engine.frame(), because the input tap looks up the same entry while
        // the frame runs.
        if (here) ++next;
    }
    // The tap refers to local variables of this function, so it is taken off once the frames are
    // done.
    engine.setInputTap(nullptr);
    // Taps stored under frames + 1 came after the last frame; they are left out if the replay
    // stopped short of it.
    if (next < r.input.size() && r.input[next].frame == r.frames + 1 && ui && frame == r.frames) {
        for (const ReplayTap& t : r.input[next].taps) ui->tap(t.x, t.y);
    }

    std::vector<std::string> log;
    for (const LogLine& line : Log::since(logMark)) {
        if (gameLine(line)) log.push_back(prefix(line.level) + line.text);
    }
    const ReplayEnd end = endState(engine, frame, std::move(log));
    const std::vector<std::string> differences = compareEnds(r.end, end);
    if (differences.empty()) {
        std::cerr << "replay " << file << ": the same end after " << frame << " frames (" << end.store.size()
                  << " stored values, " << end.log.size() << " log lines, " << end.positions.size()
                  << " positions)\n";
        return 0;
    }
    std::cerr << "replay " << file << ": a different end after " << frame << " frames:\n";
    for (const std::string& d : differences) std::cerr << "  " << d << "\n";
    return 1;
}

}  // namespace cb
