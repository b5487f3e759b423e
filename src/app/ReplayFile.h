#pragma once
// A replay: what the player did in a run, frame by frame, with what the run started from and how it
// ended, so that --replay plays it again headless and checks that it ends the same way. It is read and
// written through the field tables of these records, as every data file of the game is:
//
//   {"format": "cellblock replay", "version": 1, "seed": "20261223", "frameTime": 0.016666666666666666,
//    "screen": [1280, 720], "scene": "Gameplay", "ads": "fill", "game": {"CurrLevelIndex": 0, ...},
//    "store": {"CurrentMission": 0}, "settings": {...}, "frames": 600,
//    "input": [{"frame": 6, "taps": [[640, 72]]}, {"frame": 8, "axes": {"Vertical": 1}}, ...],
//    "end": {"frames": 600, "store": {...}, "log": ["start play", ...], "positions": {"/Player0": [0, 0.98,
//    4]}}}
//
// Only frames whose input differs from the frame before have an entry, and an entry holds only what
// differs; keys are [name, state] with state 1 held, 2 went down, 4 went up. A file of another format
// version, or one that cannot be read, is refused with what is wrong, never played.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "options/GameSettings.h"
#include "platform/engine/Input.h"

namespace cb {

struct ReplayKey {
    Key key = Key::None;
    std::int32_t state = 0;  // 1 held, 2 went down this frame, 4 went up this frame
    static void describe(Type<ReplayKey>& t);
};

struct ReplayTouch {
    std::int32_t id = 0;
    float x = 0, y = 0;
    Touch::Phase phase = Touch::Phase::Began;
    static void describe(Type<ReplayTouch>& t);
};

// A tap straight on the UI between two frames, as the scenario console's tap makes it.
struct ReplayTap {
    float x = 0, y = 0;
    static void describe(Type<ReplayTap>& t);
};

struct ReplayFrame {
    std::int32_t frame = 0;  // counted from 1, the run's first frame
    std::vector<ReplayKey> keys;
    std::vector<float> pointer;  // [x, y], when it moved
    std::vector<float> delta;    // [dx, dy], this frame's movement
    float scroll = 0;
    std::map<std::string, float> axes;  // set or changed
    std::vector<std::string> axesCleared;
    std::int32_t controllers = -1;  // the count, when it changed
    std::vector<ReplayTouch> touches;
    bool touchesEnded = false;  // every finger gone
    std::vector<AppEvent> events;
    std::vector<ReplayTap> taps;       // before this frame
    std::vector<std::int32_t> screen;  // [width, height], when the screen changed size

    static void describe(Type<ReplayFrame>& t);
    void onRead(RecordRead& r);
    // Anything read from the devices (or the screen), taps between frames aside.
    bool holdsInput() const;
};

struct ReplayEnd {
    std::int32_t frames = 0;
    std::map<std::string, std::int32_t> store;
    // The lines the game logged during the frames, with "warning: " or "error: " in front of theirs.
    std::vector<std::string> log;
    // Where every character (player and soldiers) and every body physics moves stood.
    std::map<std::string, Vec3> positions;

    static void describe(Type<ReplayEnd>& t);
};

struct ReplayFile {
    static constexpr const char* formatName = "cellblock replay";
    static constexpr std::int32_t currentVersion = 1;

    std::string format = formatName;
    std::int32_t version = currentVersion;
    std::string seed = "0";  // decimal: 64 bits do not fit in a JSON number exactly
    double frameTime = 1.0 / 60.0;
    std::vector<std::int32_t> screen{1280, 720};
    // The first scene: its name in the build list, or the path of its file.
    std::string scene;
    std::string sceneFile;
    std::string ads = "fill";
    // How long an interstitial stays up by itself (0: until its close button, as in a window).
    float interstitialSeconds = 3;
    std::map<std::string, std::int32_t> game;
    std::map<std::string, std::int32_t> store;
    GameSettings settings;
    // What the devices held as the run began.
    std::vector<Key> held;
    std::vector<float> pointer;
    std::map<std::string, float> axes;
    std::int32_t controllers = 0;
    std::int32_t frames = 0;
    // One entry for each frame whose input changed; one more at frames + 1 holds taps made after the
    // last frame.
    std::vector<ReplayFrame> input;
    ReplayEnd end;

    static void describe(Type<ReplayFile>& t);
    void onRead(RecordRead& r);
    std::uint64_t seedValue() const;
};

// Reads a replay file's bytes. False with the reason: not a replay, another format version ("a replay
// of version 2; this build plays version 1"), or "/path: what" for what cannot be read.
bool readReplay(std::string bytes, ReplayFile* out, std::string* error);
// Compact: entries of a frame at their defaults are left out.
std::string writeReplay(const ReplayFile& replay);

void registerReplayTypes();

}  // namespace cb
