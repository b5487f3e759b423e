#pragma once
// A window test of the game as it ships: every type registered, the shipped assets and build list,
// and saved progress in a folder of the test's own that goes when the test ends.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "WindowTest.h"
#include "app/Types.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Store.h"

namespace cbtest {

template <class Base = ::testing::Test>
class ShippedGameWindow : public WindowTest<Base> {
  protected:
    // The engine set up as the game starts, its store under a temporary folder named from `name`.
    // Call it under ASSERT_NO_FATAL_FAILURE, before opening the window.
    void openShippedGame(const std::string& name) {
        cb::Log::setEcho(false);
        cb::registerAllTypes();
        const std::string assets = CELLBLOCK_SOURCE_DIR "/assets";
        this->engine.assets().setRoot(assets);
        data_ = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(data_);
        std::string error;
        auto store = cb::Store::open(data_, &error);
        ASSERT_TRUE(store) << error;
        this->engine.setStore(std::move(store));
        this->engine.setBuildList(cb::loadBuildList(this->engine, assets, &error));
        ASSERT_TRUE(error.empty()) << error;
    }
    void TearDown() override {
        this->engine.setStore(nullptr);
        if (!data_.empty()) std::filesystem::remove_all(data_);
    }

  private:
    std::filesystem::path data_;
};

}  // namespace cbtest
