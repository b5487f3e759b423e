#pragma once
#include <cstdint>
#include <string>

namespace cb {

// The command line, parsed.
struct Options {
    bool headless = false;
    std::string scene;              // name, build index or path of a scene file; empty: the consent screen
    long long frames = -1;          // stop after this many frames
    double seconds = -1;            // stop after this much game time
    double frameTime = 1.0 / 60.0;  // headless frame time
    std::uint64_t seed = 0;
    bool seedGiven = false;
    std::string scenario;
    std::string record;  // write the run's input and its start and end to this replay file
    std::string replay;  // play this replay file back headless and check its end
    std::string dataDir;
    std::string configDir;
    std::string assetDir;
    std::string ads = "fill";  // how the simulated ad networks answer: fill, nofill or offline
    // The autoplay bot: plays headless through input; `mission` to win (-1: the first that comes), and
    // whether to go on through every next mission.
    bool autoplay = false;
    int mission = -1;
    bool autoplayChain = false;
    // With the bot: print how the wall time of the frames went (the engine's frame, the bot's look).
    bool profile = false;
    // Desktop.
    bool windowed = false, fullscreen = false;
    std::string size;
    int fps = 0;
    std::string screenshot;
    bool backgroundSound = false;  // keep playing sound when the window loses focus
    bool gles = false;             // draw on an OpenGL ES 3.0 context, as a phone would
    bool inspector = false;        // open the inspector at start (F1 opens and closes it)
};

}  // namespace cb
