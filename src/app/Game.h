#pragma once
#include <chrono>

namespace cb {
// When the process began running its own code (static start-up, before main); what start-up
// figures count from.
std::chrono::steady_clock::time_point processStart();

// Parses the command line and runs the game; returns the process exit status.
int runGame(int argc, char** argv);
}  // namespace cb
