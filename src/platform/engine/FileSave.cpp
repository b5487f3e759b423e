/*
 * Replaces a file in one step through a temporary one, and moves a file aside under a time-stamped
 * name, using POSIX calls and std::filesystem. The small helpers return only true or false and
 * leave the cause in errno, which writeFileAtomically turns into a message with lastError.
 */
#include "platform/engine/FileSave.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

namespace cb {
namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& p) {
    return '"' + p.string() + '"';
}

// Call it straight after the failing call, as the next system call may overwrite errno.
std::string lastError() {
    return std::strerror(errno);
}

// write may take only part of the text: if 6 of 10 bytes go out, the next round sends 4 from p +
// 6. An interrupted call is repeated; zero bytes count as failure, which prevents an endless loop.
bool writeAll(int fd, std::string_view text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The rename lives in the folder's own entries: those reach the disk when the folder is flushed.
bool syncFolder(const fs::path& dir) {
    // A bare file name has an empty parent path, which means the current folder.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool writeFileAtomically(const fs::path& file, std::string_view text, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const fs::path dir = file.parent_path();
    std::error_code ec;
    if (!dir.empty()) {
        fs::create_directories(dir, ec);
        if (ec) return fail("cannot make the folder " + quoted(dir) + ": " + ec.message());
    }
    // Beside the target, because rename cannot cross file systems; the process id keeps two
    // running programs off each other's temporary file.
    const fs::path temp = fs::path(file.string() + ".tmp-" + std::to_string(::getpid()));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot write " + quoted(temp) + ": " + lastError());
    const bool written = writeAll(fd, text);
    // The text is built before close can change errno.
    std::string why = written ? "" : "cannot write " + quoted(temp) + ": " + lastError();
    if (written && ::fsync(fd) != 0) why = "cannot flush " + quoted(temp) + " to the disk: " + lastError();
    // The descriptor is closed in every case, but an earlier reason is kept.
    if (::close(fd) != 0 && why.empty()) why = "cannot write " + quoted(temp) + ": " + lastError();
    if (why.empty() && ::rename(temp.c_str(), file.c_str()) != 0)
        why = "cannot put " + quoted(file) + " in place: " + lastError();
    if (!why.empty()) {
        ::unlink(temp.c_str());
        return fail(why);
    }
    if (!syncFolder(dir)) return fail("cannot flush the folder of " + quoted(file) + ": " + lastError());
    return true;
}

bool keepAside(const fs::path& file, fs::path* aside, std::string* error) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = file.string() + ".damaged-" + stamp;
    fs::path to = base;
    std::error_code ec;
    // Tries the bare stamp, then -2, -3 and so on, since rename would silently replace an existing
    // file.
    for (int n = 2; fs::exists(to, ec); ++n) to = base + "-" + std::to_string(n);
    fs::rename(file, to, ec);
    if (ec) {
        if (error) *error = "cannot move " + quoted(file) + " aside: " + ec.message();
        return false;
    }
    if (aside) *aside = to;
    return true;
}

}  // namespace cb
