/*
 * Opens web addresses by starting another program, and later collects the processes it started.
 * openUrl() checks the address, then passes program and address as separate arguments to a
 * launcher if one is set, otherwise to spawnDetached(), which records the child for reap(). The
 * opener, launcher and child list are one state shared by the static methods without a lock, so
 * they belong on one thread.
 */
#include "platform/engine/Application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/engine/Engine.h"

// Handed to the opener so that it runs with this process's environment, where desktop programs
// find their display and session.
extern char** environ;

namespace cb {
namespace {
struct AppState {
    std::string opener = "xdg-open";
    Application::Launcher launcher;
    std::vector<pid_t> children;
};
AppState& state() {
    // Made on first use, so it does not depend on the order in which other files' statics are set
    // up.
    static AppState s;
    return s;
}

// The opener is looked up first, so a missing one is reported rather than lost in a child process.
bool onPath(const std::string& program) {
    // A name with a slash is already a path, and PATH plays no part in it.
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        // After the last colon find() gives npos, which min() turns into the end of the string.
        // "/bin:/usr" yields 0 to 4, then 5 to 9, and start = 10 ends the loop.
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The length in bytes of a character that turns the direction of text at `i` (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069), or 0: in an address they make it read as another one.
std::size_t bidiControlAt(std::string_view s, std::size_t i) {
    // Reading past the end gives 0, so a sequence cut off at the end matches nothing and the tests
    // below need no length checks.
    auto at = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
    if (at(0) == 0xD8 && at(1) == 0x9C) return 2;
    if (at(0) != 0xE2) return 0;
    // These are UTF-8 bytes: U+202E, for example, is E2 80 AE, and U+2066 in the next test is E2
    // 81 A6.
    if (at(1) == 0x80 && (at(2) == 0x8E || at(2) == 0x8F || (at(2) >= 0xAA && at(2) <= 0xAE))) return 3;
    if (at(1) == 0x81 && at(2) >= 0xA6 && at(2) <= 0xA9) return 3;
    return 0;
}

// An address as the log shows it: control characters and those that turn the direction of text
// written as \xNN, so a refused one cannot disguise itself there either.
std::string shown(std::string_view url) {
    std::string out;
    for (std::size_t i = 0; i < url.size();) {
        const auto c = static_cast<unsigned char>(url[i]);
        // n is how many bytes to escape: 3 for U+202E, which comes out as \xE2\x80\xAE, 1 for a
        // control character, 0 for a byte copied as it is.
        std::size_t n = bidiControlAt(url, i);
        if (n == 0 && (c < 0x20 || c == 0x7f)) n = 1;
        if (n == 0) {
            out += url[i++];
            continue;
        }
        for (; n > 0; --n, ++i) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(url[i]));
            out += hex;
        }
    }
    return out;
}

bool spawnDetached(const std::vector<std::string>& args, std::string* error) {
    if (!onPath(args[0])) {
        *error = "no " + args[0] + " on this system";
        return false;
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, which must stay unchanged until the spawn call
    // returns.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        *error = rc == ENOENT ? "no " + args[0] + " on this system" : std::string(std::strerror(rc));
        return false;
    }
    // A finished child stays in the process table until it is waited for, which reap() does from
    // this list.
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
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (bidiControlAt(url, i)) return false;
    }
    return true;
}

bool Application::openUrl(std::string_view url) {
    if (!acceptableUrl(url)) {
        Log::warning("refused to open address: " + shown(url));
        return false;
    }
    AppState& s = state();
    // The address is one whole argument, and having passed the check it starts with "http", so the
    // opener cannot take it for an option.
    const std::vector<std::string> argv{s.opener, std::string(url)};
    std::string error;
    // A launcher replaces the whole start, including the PATH lookup and the entry in the child
    // list.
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
        // WNOHANG makes this return 0 for a child still running, so the caller is not held up.
        const pid_t r = waitpid(children[i], &status, WNOHANG);
        // ECHILD means there is no such child left to wait for; its entry is dropped too, or it
        // would stay for good.
        if (r == children[i] || (r < 0 && errno == ECHILD)) {
            // The last entry fills the gap, as order does not matter, and i stays put so that the
            // moved one is checked next.
            children[i] = children.back();
            children.pop_back();
        } else {
            ++i;
        }
    }
}

}  // namespace cb
