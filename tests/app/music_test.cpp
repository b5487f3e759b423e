// The shipped menu and gameplay scenes each start their own music loop as they load, in the music
// group (so the options' music volume governs it and the effects volume does not), looping, and the
// menu's stops when the gameplay scene takes over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "app/Types.h"
#include "options/PlayerSettings.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Store.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiSystem.h"

using namespace cb;
namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(CELLBLOCK_SOURCE_DIR) / "assets";

// What reaches the speakers.
struct Speakers : AudioDevice {
    // One play call as the device saw it. Stopping only sets a flag, so a voice's last volume and
    // loop setting can still be read afterwards.
    struct Voice {
        std::string file;
        float volume = 0;
        bool loop = false, stopped = false;
    };
    // Not owned: the test reads this map while the device, handed over to the AudioSystem, writes
    // to it.
    std::map<std::uint64_t, Voice>* voices;
    explicit Speakers(std::map<std::uint64_t, Voice>* v) : voices(v) {}
    std::uint64_t play(const AudioClip& clip, float volume, float, bool loop) override {
        // Ids run 1, 2, 3 and so on, because no entry is erased. That leaves 0 free to mean "no
        // voice" in the test. It relies on stop and setVolume getting only ids handed out here,
        // since indexing an unknown id would add an entry.
        const std::uint64_t id = voices->size() + 1;
        (*voices)[id] = {clip.file, volume, loop, false};
        return id;
    }
    void stop(std::uint64_t v) override { (*voices)[v].stopped = true; }
    void setVolume(std::uint64_t v, float volume, float) override { (*voices)[v].volume = volume; }
    void setPaused(std::uint64_t, bool) override {}
};

TEST(Music, TheMenuAndGameplayScenesEachLoopTheirOwnMusicAtTheMusicVolume) {
    Log::setEcho(false);
    registerAllTypes();
    // The process id keeps test runs going on at the same time out of each other's store.
    const fs::path data = fs::temp_directory_path() / ("cb_music_" + std::to_string(::getpid()));
    fs::remove_all(data);
    Engine engine;
    engine.assets().setRoot(kAssets.string());
    std::string error;
    auto store = Store::open(data, &error);
    ASSERT_TRUE(store) << error;
    engine.setStore(std::move(store));
    engine.setBuildList(loadBuildList(engine, kAssets.string(), &error));
    ASSERT_TRUE(error.empty()) << error;
    std::map<std::uint64_t, Speakers::Voice> voices;
    Screen::of(engine).setSize(1280, 720);
    engine.addSubsystem(std::make_unique<UiSystem>());
    engine.addSubsystem(std::make_unique<AudioSystem>(std::make_unique<Speakers>(&voices)));
    GameSettings settings = PlayerSettings::of(engine).values();
    settings.musicVolume = 0.4f;
    // Kept different from the music volume so that a wrong group shows: the menu loop is expected
    // at 0.4 * 0.55 = 0.22, while the effects volume would give 0.55.
    settings.effectsVolume = 1;
    PlayerSettings::of(engine).set(engine, settings);

    struct Case {
        int scene;
        const char* file;
        float sourceVolume;  // the scene's own mix
        float seconds;       // the loop's length
    };
    const Case cases[] = {{0, "sounds/music/menu.ogg", 0.55f, 25.6f},
                          {1, "sounds/music/gameplay.ogg", 0.5f, 30.476f}};
    std::uint64_t previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The pass before left the music volume at 0.1.
        settings.musicVolume = 0.4f;
        PlayerSettings::of(engine).set(engine, settings);
        ASSERT_TRUE(engine.loadSceneNow(c.scene)) << engine.sceneLoadError();
        engine.runFrames(2);
        std::uint64_t music = 0;
        for (const auto& [id, v] : voices) {
            // Matched by its ending, so a path in front of the name does not matter. With several
            // matches the highest id, the latest started, wins.
            if (!v.stopped && v.file.ends_with(c.file)) music = id;
        }
        ASSERT_NE(music, 0u) << "the scene's music started";
        if (previous) {
            EXPECT_TRUE(voices[previous].stopped) << "the last scene's music ended with it";
        }
        previous = music;
        EXPECT_TRUE(voices[music].loop);
        EXPECT_NEAR(voices[music].volume, 0.4f * c.sourceVolume, 1e-4);
        settings.musicVolume = 0.1f;
        PlayerSettings::of(engine).set(engine, settings);
        // No frame runs between the change and this check, so set itself has to carry the new
        // volume to a voice already playing.
        EXPECT_NEAR(voices[music].volume, 0.1f * c.sourceVolume, 1e-4) << "the music volume governs it";
        settings.effectsVolume = 0.5f;
        PlayerSettings::of(engine).set(engine, settings);
        EXPECT_NEAR(voices[music].volume, 0.1f * c.sourceVolume, 1e-4) << "the effects volume does not";
        // Changes only the local copy; the engine gets it with the next pass's set.
        settings.effectsVolume = 1;

        // Stereo Vorbis of the loop's length, still going long after one time through.
        auto clip = engine.assets().load<AudioClip>(c.file);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels, 2);
        EXPECT_EQ(clip->frequency, 44100);
        EXPECT_NEAR(clip->length, c.seconds, 0.01f);
        // Quarter-second steps past one and a half loops: for the menu 25.6 * 1.5 = 38.4, so 154
        // frames or 38.5 seconds of game time.
        for (float t = 0; t < c.seconds * 1.5f; t += 0.25f) engine.frame(0.25);
        EXPECT_FALSE(voices[music].stopped);
    }
    // The engine lets go of the store before its directory is deleted.
    engine.setStore(nullptr);
    fs::remove_all(data);
}

}  // namespace
