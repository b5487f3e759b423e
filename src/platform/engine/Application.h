#pragma once
// Leaving the game and opening web pages.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

class Engine;

class Application {
  public:
    // Asks the engine to stop after this frame.
    static void quit(Engine& engine);

    // Opens an http: or https: address with the desktop's opener (xdg-open), started with an argument
    // vector, never through a shell, and never waiting for it. Anything else is refused with a log line.
    // Returns whether the opener was started.
    static bool openUrl(std::string_view url);
    // Whether an address is one openUrl accepts.
    static bool acceptableUrl(std::string_view url);

    // The program used to open addresses (a setting; "xdg-open" by default). Headless runs and tests
    // may replace the launcher so that nothing is started; it gets the program and its arguments.
    static void setOpener(std::string program);
    using Launcher = std::function<bool(const std::vector<std::string>& argv, std::string* error)>;
    static void setLauncher(Launcher launcher);
    static void resetLauncher();
    // Collects opener processes that have finished (called once a frame by the app).
    static void reap();
};

}  // namespace cb
