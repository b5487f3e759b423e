// Files the game writes for itself go down whole or not at all, and a file it cannot use is kept
// aside under a new name rather than written over.
#include "platform/engine/FileSave.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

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

}  // namespace
