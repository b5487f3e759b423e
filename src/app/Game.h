#pragma once

namespace cb {
// Parses the command line and runs the game; returns the process exit status.
int runGame(int argc, char** argv);
}  // namespace cb
