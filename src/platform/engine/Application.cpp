#include "platform/engine/Application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/engine/Engine.h"

extern char** environ;

namespace cb {
namespace {
struct AppState {
    std::string opener = "xdg-open";
    Application::Launcher launcher;
    std::vector<pid_t> children;
};
AppState& state() {
    static AppState s;
    return s;
}

// The opener is looked up first, so a missing one is reported rather than lost in a child process.
bool onPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

bool spawnDetached(const std::vector<std::string>& args, std::string* error) {
    if (!onPath(args[0])) {
        *error = "no " + args[0] + " on this system";
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        *error = rc == ENOENT ? "no " + args[0] + " on this system" : std::string(std::strerror(rc));
        return false;
    }
    state().children.push_back(pid);
    return true;
}
}  // namespace

void Application::quit(Engine& engine) {
    engine.quit();
}

bool Application::acceptableUrl(std::string_view url) {
    auto startsWith = [&](std::string_view p) {
        if (url.size() < p.size()) return false;
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        }
        return true;
    };
    if (!startsWith("https://") && !startsWith("http://")) return false;
    const std::size_t hostStart = url.find("//") + 2;
    if (hostStart >= url.size() || url[hostStart] == '/') return false;
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return false;  // no spaces or control characters
    }
    return true;
}

bool Application::openUrl(std::string_view url) {
    if (!acceptableUrl(url)) {
        Log::warning("refused to open address: " + std::string(url));
        return false;
    }
    AppState& s = state();
    const std::vector<std::string> argv{s.opener, std::string(url)};
    std::string error;
    const bool ok = s.launcher ? s.launcher(argv, &error) : spawnDetached(argv, &error);
    if (!ok) Log::warning("cannot open " + std::string(url) + ": " + error);
    return ok;
}

void Application::setOpener(std::string program) {
    state().opener = std::move(program);
}
void Application::setLauncher(Launcher launcher) {
    state().launcher = std::move(launcher);
}
void Application::resetLauncher() {
    state().launcher = nullptr;
}

void Application::reap() {
    auto& children = state().children;
    for (std::size_t i = 0; i < children.size();) {
        int status = 0;
        const pid_t r = waitpid(children[i], &status, WNOHANG);
        if (r == children[i] || (r < 0 && errno == ECHILD)) {
            children[i] = children.back();
            children.pop_back();
        } else {
            ++i;
        }
    }
}

}  // namespace cb
