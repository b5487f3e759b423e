// Files the game writes for itself go down whole or not at all, and a file it cannot use is kept
// aside under a new name rather than written over.
#include "platform/engine/FileSave.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

using namespace cb;
namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class FileSave : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("cb_filesave_" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(FileSave, AFileIsWrittenWholeIntoItsFolderAndReplacedWhole) {
    const fs::path file = dir / "deep" / "settings.json";
    std::string error;
    ASSERT_TRUE(writeFileAtomically(file, "{\"a\": 1}\n", &error)) << error;
    EXPECT_EQ(read(file), "{\"a\": 1}\n");
    const std::string big(1 << 20, 'x');
    ASSERT_TRUE(writeFileAtomically(file, big, &error)) << error;
    EXPECT_EQ(read(file), big);
    EXPECT_EQ(names(dir / "deep"), std::vector<std::string>{"settings.json"}) << "no temporary file left";
}

TEST_F(FileSave, AWriteThatCannotFinishLeavesTheOldFileAndSaysWhy) {
    fs::create_directories(dir);
    // Where the file should go there is a folder that is not empty: the rename cannot replace it.
    fs::create_directories(dir / "settings.json" / "inside");
    std::string error;
    EXPECT_FALSE(writeFileAtomically(dir / "settings.json", "new", &error));
    EXPECT_NE(error.find("cannot put"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(dir / "settings.json"));
    EXPECT_EQ(names(dir), std::vector<std::string>{"settings.json"}) << "the temporary file is gone";
    // A folder that cannot be made, because a file stands in its way.
    std::ofstream(dir / "blocker") << "x";
    EXPECT_FALSE(writeFileAtomically(dir / "blocker" / "settings.json", "new", &error));
    EXPECT_NE(error.find("cannot make the folder"), std::string::npos) << error;
    EXPECT_EQ(read(dir / "blocker"), "x");
}

TEST_F(FileSave, ADamagedFileIsKeptAsideUnderANewNameEachTime) {
    fs::create_directories(dir);
    const fs::path file = dir / "settings.json";
    fs::path first, second;
    std::string error;
    std::ofstream(file) << "one";
    ASSERT_TRUE(keepAside(file, &first, &error)) << error;
    std::ofstream(file) << "two";
    ASSERT_TRUE(keepAside(file, &second, &error)) << error;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.filename().string().starts_with("settings.json.damaged-")) << first;
    EXPECT_EQ(read(first), "one");
    EXPECT_EQ(read(second), "two");
    EXPECT_FALSE(keepAside(file, &first, &error)) << "nothing left to move";
    EXPECT_NE(error.find("cannot move"), std::string::npos) << error;
}

// A settings file of generation n: sizes from a few bytes to 18 kB, so a torn or cut file shows.
std::string generation(int n) {
    return "{\"generation\": " + std::to_string(n) + ", \"pad\": \"" +
           std::string(static_cast<std::size_t>(n % 7) * 3000, static_cast<char>('a' + n % 26)) + "\"}";
}

int generationOf(const std::string& text) {
    const std::string head = "{\"generation\": ";
    if (!text.starts_with(head)) return -1;
    return std::atoi(text.c_str() + head.size());
}

// SIGKILL of a child saving its settings over and over, at a random point of a random save (after
// some acknowledged, or at a random moment): the file is always one whole generation, the last
// acknowledged or the one in flight. CELLBLOCK_KILL_TRIALS rounds (100 by default).
TEST_F(FileSave, AKillDuringSavesLeavesTheOldOrTheNewFileWhole) {
    const char* env = std::getenv("CELLBLOCK_KILL_TRIALS");
    const int rounds = env && std::atoi(env) > 0 ? std::atoi(env) : 100;
    const fs::path file = dir / "settings.json";
    std::string error;
    ASSERT_TRUE(writeFileAtomically(file, generation(0), &error)) << error;
    std::mt19937 rng(20261224);
    int next = 1;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const int first = next;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            for (int n = first;; ++n) {
                if (!writeFileAtomically(file, generation(n), nullptr)) _exit(3);
                if (write(fds[1], &n, sizeof n) != sizeof n) _exit(4);
            }
        }
        close(fds[1]);
        const bool byTime = round % 4 == 3;
        const int killAfter = std::uniform_int_distribution<int>(1, 20)(rng);
        const auto pause = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 2000)(rng));
        int acked = first - 1, count = 0;
        if (byTime) {
            std::this_thread::sleep_for(pause);
            kill(child, SIGKILL);
        }
        for (int n = 0; ::read(fds[0], &n, sizeof n) == sizeof n;) {
            acked = n;
            if (!byTime && ++count == killAfter) {
                std::this_thread::sleep_for(pause / 10);
                kill(child, SIGKILL);
            }
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;

        const std::string text = read(file);
        const int got = generationOf(text);
        ASSERT_TRUE(got == acked || got == acked + 1) << "generation " << got << ", acknowledged " << acked;
        ASSERT_EQ(text, generation(got)) << "a torn file";
        next = got + 1;
    }
}

}  // namespace
