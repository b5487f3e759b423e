#pragma once
// Recording a run (--record FILE) and playing one back (--replay FILE). The recorder reads every
// frame's input as the engine reads it, and the taps a scenario makes straight on the UI between
// frames; it takes the start state just before the first scene loads (the store, the game's
// process-wide values, the settings, the ad networks' answers, the seed and frame time) and the end
// state after the last frame (the store, the log lines of the run, where every character stands). A
// replay starts a fresh engine headless from that state, in a throw-away data and settings folder, puts
// the recorded input in place of the devices' frame by frame, and compares the end it comes to with the
// recorded one.
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/ReplayFile.h"
#include "platform/engine/Engine.h"

namespace cb {

class ReplayRecorder {
  public:
    // Watches `engine` from now on; writes to `file` at finish().
    ReplayRecorder(Engine& engine, const Options& options, std::string file);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;
    // The recorder watching this engine, or null.
    static ReplayRecorder* of(const Engine& engine);

    // Just before the first scene loads, and just after: the start state, and which scene.
    void beforeFirstScene();
    void firstSceneLoaded();
    bool started() const { return started_; }
    // Frames that ran since the first scene loaded.
    int frames() const { return frames_; }

    // The desktop loop's pump logs lines of the window (controllers plugged in) that are no part of
    // the game: what came before it is kept, what it wrote is left out.
    void keepLog();
    void skipLog();

    // Takes the end state and writes the file; false with the reason.
    bool finish(std::string* error);

  private:
    void inputRead();

    Engine& engine_;
    std::string file_;
    ReplayFile replay_;
    Input::Frame last_;
    int lastWidth_ = 0, lastHeight_ = 0;
    std::vector<ReplayTap> taps_;
    std::vector<std::string> log_;
    std::size_t logMark_ = 0;
    bool started_ = false;
    int frames_ = 0;
};

// The end state of a run as a replay keeps it: frames, store, log, characters' positions.
ReplayEnd endState(Engine& engine, int frames, std::vector<std::string> log);
// "frame N:" lines where two ends differ; empty when they are the same.
std::vector<std::string> compareEnds(const ReplayEnd& recorded, const ReplayEnd& replayed);

// Plays the replay file: 0 when it ends as recorded, 1 when it does not (what differs goes to stderr),
// 2 when the file cannot be played.
int runReplay(const Options& options);

// One frame's input rebuilt from the frame before and the frame's entry (null: nothing changed).
Input::Frame applyReplayFrame(const Input::Frame& before, const ReplayFrame* entry);
// The entry that takes `before` to `now`; false when nothing changed.
bool diffReplayFrame(const Input::Frame& before, const Input::Frame& now, ReplayFrame* entry);

}  // namespace cb
