// Clips from WAV and Ogg headers, and sources, one-shots and the global pause on the sound system.
#include <cstring>
#include <map>

#include "PresentationFixture.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"

using namespace cb;

namespace {

// Builds the bytes of a small WAV file in memory. The flags leave out a chunk, and declared writes
// a data size that differs from the bytes that follow; its default of 0xFFFFFFFF stands for the
// true size, so that value itself cannot be declared.
std::vector<std::uint8_t> wav(int format, int channels, int rate, int bits, std::uint32_t dataBytes,
                              bool withFormat = true, bool withData = true,
                              std::uint32_t declared = 0xFFFFFFFF) {
    std::vector<std::uint8_t> b;
    // RIFF numbers are stored low byte first, whatever the machine: 22050, which is 0x5622,
    // becomes 22 56 00 00 in hex.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](int v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    // Copies exactly four characters and no terminating zero, so a tag must be four long; this is
    // why "fmt " carries a space.
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    // The overall size is left at 0, so a reader that trusted it would find no chunks at all.
    put32(0);
    tag("WAVE");
    tag("LIST");  // a chunk to skip
    // An odd size on purpose. RIFF pads chunks to an even length, so four bytes follow for a size
    // of 3, and a reader that skipped just three would miss the next tag by one byte.
    put32(3);
    b.insert(b.end(), {1, 2, 3, 0});
    if (withFormat) {
        tag("fmt ");
        put32(16);
        put16(format);
        put16(channels);
        put32(static_cast<std::uint32_t>(rate));
        // Bytes per second: rate times channels times bytes per sample, so 22050 Hz mono at 16
        // bits gives 44100.
        put32(static_cast<std::uint32_t>(rate * channels * bits / 8));
        put16(channels * bits / 8);
        put16(bits);
    }
    if (withData) {
        tag("data");
        put32(declared == 0xFFFFFFFF ? dataBytes : declared);
        // The samples are silence, since just their number matters for the length.
        b.insert(b.end(), dataBytes, 0);
    }
    return b;
}

TEST(AudioClips, HeadersGiveTheLengthWithoutADevice) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        float length;  // < 0: refused
        const char* error;
    };
    // The length is the data size divided by the bytes per second: 192000 bytes of 48 kHz float
    // stereo, at 384000 a second, last 0.5 s. Where the declared size is 0 or too large, the bytes
    // really present count, so 800 bytes at 8000 a second give 0.1 s and not the 125 s declared.
    const Case cases[] = {
        {"16-bit mono", wav(1, 1, 22050, 16, 22050 * 2), 1.0f, ""},
        {"float stereo", wav(3, 2, 48000, 32, 48000 * 8 / 2), 0.5f, ""},
        {"8-bit, a size never filled in", wav(1, 1, 8000, 8, 4000, true, true, 0), 0.5f, ""},
        {"a size past the end of the file", wav(1, 1, 8000, 8, 800, true, true, 1000000), 0.1f, ""},
        {"no format chunk", wav(1, 1, 8000, 8, 800, false), -1, "no format chunk"},
        {"no data chunk", wav(1, 1, 8000, 8, 800, true, false), -1, "no data chunk"},
        {"compressed samples", wav(2, 1, 8000, 16, 800), -1, "only PCM and float"},
        {"nonsense rate", wav(1, 1, 7, 16, 800), -1, "out of range"},
        {"not a sound at all", {'h', 'e', 'l', 'l', 'o'}, -1, "not a RIFF/WAVE file"},
        {"an Ogg page that is not Vorbis", {'O', 'g', 'g', 'S', 0, 2, 0, 0}, -1, "Ogg Vorbis"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto clip = AudioClip::fromBytes(c.bytes, &error);
        // A negative length marks a case that must be refused: no clip comes back, and the message
        // has to hold the expected words.
        if (c.length < 0) {
            EXPECT_FALSE(clip) << c.what;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        } else {
            ASSERT_TRUE(clip) << c.what << ": " << error;
            EXPECT_NEAR(clip->length, c.length, 1e-4) << c.what;
        }
    }
    // The same again through the asset loader with real files, one of each format, which also
    // covers taking the clip's name from the file name without its extension.
    Engine engine;
    cbtest::presentationSetUp(engine);
    auto click = engine.assets().load<AudioClip>("sounds/click.wav");
    auto tone = engine.assets().load<AudioClip>("sounds/tone.ogg");
    ASSERT_TRUE(click);
    ASSERT_TRUE(tone);
    EXPECT_NEAR(click->length, 0.08f, 1e-3);
    EXPECT_NEAR(tone->length, 0.5f, 1e-2);
    EXPECT_EQ(tone->name, "tone");
    std::string error;
    EXPECT_FALSE(engine.assets().load<AudioClip>("sounds/missing.wav", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// A device that remembers what it was told, to see what reaches the speakers.
struct Spy : AudioDevice {
    // The last state a voice was given. Entries are not removed when a voice stops, so a test can
    // still look at one afterwards.
    struct Voice {
        float volume, pan;
        bool paused = false, stopped = false;
    };
    // Points to a map owned by the fixture, because the device itself is moved into the sound
    // system and out of the tests' reach.
    std::map<std::uint64_t, Voice>* voices;
    std::uint64_t next = 0;
    explicit Spy(std::map<std::uint64_t, Voice>* v) : voices(v) {}
    // Numbers voices from 1 in the order they start. The tests rely on this: device[2] is the
    // second sound started, and the last entry in the map is the newest.
    std::uint64_t play(const AudioClip&, float volume, float pan, bool) override {
        (*voices)[++next] = {volume, pan};
        return next;
    }
    void stop(std::uint64_t v) override { (*voices)[v].stopped = true; }
    void setVolume(std::uint64_t v, float volume, float pan) override {
        (*voices)[v].volume = volume;
        (*voices)[v].pan = pan;
    }
    void setPaused(std::uint64_t v, bool paused) override { (*voices)[v].paused = paused; }
};

// Sets up a sound system on the recording device and a source with a half-second clip, so that
// tests can compare what the game sees with what the device was told.
class Sound : public ::testing::Test {
  protected:
    void SetUp() override {
        cbtest::presentationSetUp(engine);
        auto spy = std::make_unique<Spy>(&device);
        engine.addSubsystem(std::make_unique<AudioSystem>(std::move(spy)));
        audio = AudioSystem::of(engine);
        // Made from a path and a length alone, so no sound file is needed and the time at which
        // the clip ends is known exactly.
        clip = AudioClip::make("sounds/beep.wav", 0.5f);
        clip->name = "beep";
        Object* o = engine.createObject("Speaker");
        source = o->addComponent<AudioSource>();
        // Off, so that the tests decide when the first voice starts and the numbering of voices
        // stays predictable.
        source->playOnAwake = false;
        source->clip.ptr = clip;
    }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) engine.frame(1.0 / 60);
    }
    // Declared before the engine, so destroyed after it: the device inside the engine holds a
    // pointer to this map and may still write to it while the engine shuts down.
    std::map<std::uint64_t, Spy::Voice> device;
    Engine engine;
    AudioSystem* audio = nullptr;
    std::shared_ptr<AudioClip> clip;
    AudioSource* source = nullptr;
};

TEST_F(Sound, ASourcePlaysItsClipForTheClipsLengthInRealTime) {
    source->play();
    EXPECT_TRUE(source->isPlaying());
    engine.clock().setTimeScale(0);  // sound keeps real time, frozen game or not
    // 0.4 s is inside the half-second clip and the next 0.2 s go past its end, with the time scale
    // at 0 throughout.
    seconds(0.4);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.4, 1e-3);
    seconds(0.2);
    EXPECT_FALSE(source->isPlaying());
    engine.clock().setTimeScale(1);

    source->loop = true;
    source->play();
    // Four times the clip's length. A looping source is still playing and its time has wrapped
    // round, so it stays below 0.5.
    seconds(2);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_LT(source->time(), 0.5f);
    source->stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(device.rbegin()->second.stopped);
}

TEST_F(Sound, PlayAgainRestartsAndPauseHoldsTheVoice) {
    source->play();
    seconds(0.3);
    // Playing again replaces the source's voice instead of adding one, unlike a one-shot.
    source->play();
    EXPECT_NEAR(source->time(), 0, 1e-6);
    EXPECT_EQ(audio->voiceCount(), 1u) << "the old voice ended";
    source->pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(device.rbegin()->second.paused);
    // Longer than the 0.5 s the clip lasts. If a paused voice went on ageing, it would have ended
    // by now and there would be nothing to resume.
    seconds(1);
    source->unPause();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(device.rbegin()->second.paused);
}

TEST_F(Sound, OneShotsOverlapTheSourceAndAreRecorded) {
    auto shot = AudioClip::make("sounds/shot.wav", 0.2f);
    shot->name = "shot";
    // A mark is a place in the record of sounds started; asking since a mark gives just those that
    // came later.
    const std::size_t mark = audio->mark();
    source->playOneShot(shot);
    source->playOneShot(shot, 0.5f);
    EXPECT_FALSE(source->isPlaying()) << "one-shots are not the source's own clip";
    EXPECT_EQ(audio->voiceCount(), 2u);
    source->play();
    source->stop();
    EXPECT_EQ(audio->voiceCount(), 2u) << "stop leaves the one-shots";
    const std::vector<SoundStart> started = audio->since(mark);
    // Three starts are on record though two voices are left: the source's own sound stays in the
    // record after it was stopped.
    ASSERT_EQ(started.size(), 3u);
    EXPECT_TRUE(started[0].oneShot);
    EXPECT_FALSE(started[2].oneShot);
    EXPECT_EQ(started[0].source, "/Speaker");
    // The second voice is the second one-shot, started at half volume.
    EXPECT_NEAR(device[2].volume, 0.5f, 1e-6);
    // A sound can be asked for by its clip name, its full path or its file name, but has to match
    // one of them whole, as "sho" shows.
    for (const char* name : {"shot", "sounds/shot.wav", "shot.wav"})
        EXPECT_TRUE(audio->startedSince(mark, name)) << name;
    EXPECT_FALSE(audio->startedSince(mark, "sho"));
    EXPECT_FALSE(audio->startedSince(audio->mark(), "shot")) << "a fresh mark sees nothing yet";
    source->object().setActive(false);
    EXPECT_EQ(audio->voiceCount(), 0u) << "deactivating the source ends its one-shots too";
}

TEST_F(Sound, TheGlobalPauseHoldsEverySourceAcrossItsLength) {
    source->play();
    AudioSource::playClipAtPoint(engine, clip, {0, 0, 0});
    // Uses up 0.1 s of both voices before the pause. The two seconds held must not count, so 0.4 s
    // remain for them, and the one-shot started during the pause has its full 0.5 s. The 0.6 s run
    // at the end covers all three.
    seconds(0.1);
    AudioListener::setPause(engine, true);
    seconds(2);
    // A source held by the global pause still reports that it is playing, whereas one paused by
    // its own call does not.
    EXPECT_TRUE(source->isPlaying()) << "held, not ended";
    for (const auto& [id, v] : device) EXPECT_TRUE(v.paused) << id;
    // Something started under the pause waits with the rest.
    const std::size_t mark = audio->mark();
    source->playOneShot(clip);
    EXPECT_TRUE(device.rbegin()->second.paused);
    ASSERT_EQ(audio->since(mark).size(), 1u);
    EXPECT_TRUE(audio->since(mark)[0].paused);
    AudioListener::setPause(engine, false);
    seconds(0.6);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(audio->voiceCount(), 0u);
}

TEST_F(Sound, LosingFocusPausesLikeTheGlobalPauseUnlessThePlayerWantsSoundThen) {
    source->play();
    audio->setFocused(false);
    // Twice the clip's length, so the voice survives only if its time stands still without the
    // focus.
    seconds(1);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(device.rbegin()->second.paused);
    audio->setFocused(true);
    // The device hears of the change in the next frame, so one has to run before each check. The
    // few frames with sound on add up to far less than the clip's 0.5 s, and the voice lasts to
    // the end of the test.
    engine.frame(1.0 / 60);
    EXPECT_FALSE(device.rbegin()->second.paused);

    // Sound without the focus, as the player chose; the background quiets it all the same.
    audio->setMuteWithoutFocus(false);
    audio->setFocused(false);
    engine.frame(1.0 / 60);
    EXPECT_FALSE(device.rbegin()->second.paused);
    // Being in the background wins over the player's choice to keep sound without the focus.
    audio->setInBackground(true);
    engine.frame(1.0 / 60);
    EXPECT_TRUE(device.rbegin()->second.paused);
    audio->setInBackground(false);
    engine.frame(1.0 / 60);
    EXPECT_FALSE(device.rbegin()->second.paused);
}

TEST_F(Sound, MusicAndEffectsFollowTheirOwnVolumes) {
    Object* radio = engine.createObject("Radio");
    auto* music = radio->addComponent<AudioSource>();
    music->playOnAwake = false;
    music->clip.ptr = AudioClip::make("sounds/theme.ogg", 60);
    music->group = AudioGroup::Music;
    // What the device gets is the source's volume times its group's: 0.8 times 0.25 is 0.2. For a
    // one-shot its own scale comes in as well, so 0.5 in a group at 0.5 gives 0.25.
    music->volume = 0.8f;
    music->play();
    source->play();
    source->playOneShot(clip, 0.5f);
    // Device voices in order: the music, the effect, its one-shot.
    audio->setGroupVolume(AudioGroup::Music, 0.25f);
    // No frame has run since the group's volume was set, so the change must have reached the
    // device within the call.
    EXPECT_NEAR(device[1].volume, 0.2f, 1e-6) << "a playing voice follows at once";
    EXPECT_NEAR(device[2].volume, 1, 1e-6);
    audio->setGroupVolume(AudioGroup::Effects, 0.5f);
    EXPECT_NEAR(device[2].volume, 0.5f, 1e-6);
    EXPECT_NEAR(device[3].volume, 0.25f, 1e-6);
    EXPECT_NEAR(device[1].volume, 0.2f, 1e-6);
    // Sounds started later start at their group's volume; out-of-range asks are held to 0..1.
    AudioSource::playClipAtPoint(engine, clip, {0, 0, 0});
    // A clip played at a point belongs to the effects group, which stands at 0.5.
    EXPECT_NEAR(device[4].volume, 0.5f, 1e-6);
    audio->setGroupVolume(AudioGroup::Music, 7);
    EXPECT_FLOAT_EQ(audio->groupVolume(AudioGroup::Music), 1);
    audio->setGroupVolume(AudioGroup::Music, -1);
    EXPECT_FLOAT_EQ(audio->groupVolume(AudioGroup::Music), 0);
    EXPECT_NEAR(device[1].volume, 0, 1e-6);
}

TEST_F(Sound, SpatialSoundsFadeWithDistanceFromTheListener) {
    // The listener stays at the origin, so each position below is also the offset of the sound
    // from it.
    Object* ears = engine.createObject("Ears");
    ears->addComponent<AudioListener>();
    AudioSource::playClipAtPoint(engine, clip, {0, 0, 1});
    AudioSource::playClipAtPoint(engine, clip, {0, 0, 4});
    AudioSource::playClipAtPoint(engine, clip, {3, 0, 0});
    // The volume is one divided by the distance: 1 at distance 1, 0.25 at 4, and further down 0.5
    // at 2 and 0.125 at 8.
    EXPECT_NEAR(device[1].volume, 1, 1e-5);
    EXPECT_NEAR(device[2].volume, 0.25f, 1e-5);
    EXPECT_NEAR(device[3].pan, 1, 1e-5) << "to the listener's right";
    // A spatial source follows its object as it moves.
    source->spatialBlend = 1;
    source->object().setPosition({0, 0, 2});
    source->play();
    EXPECT_NEAR(device.rbegin()->second.volume, 0.5f, 1e-5);
    source->object().setPosition({0, 0, 8});
    // A move reaches the device while frames run, not when the position is set. Two frames are
    // still well within the clip's 0.5 s, so the voice is there to be checked.
    engine.frame(1.0 / 60);
    engine.frame(1.0 / 60);
    EXPECT_NEAR(device.rbegin()->second.volume, 0.125f, 1e-5);
}

TEST_F(Sound, PlayOnAwakeStartsWhenEnabledAndDestructionEndsIt) {
    Object* o = engine.createObject("Music");
    // Switched off before the source is added, so that it cannot start until its clip and looping
    // are set. Switching the object on is what then starts it.
    o->setActive(false);
    auto* music = o->addComponent<AudioSource>();
    music->clip.ptr = clip;
    // A looping voice would never end by itself, so a count of 0 below can only come from the
    // destruction of its object.
    music->loop = true;
    EXPECT_FALSE(music->isPlaying());
    o->setActive(true);
    EXPECT_TRUE(music->isPlaying());
    engine.destroy(o);
    engine.frame(1.0 / 60);
    EXPECT_EQ(audio->voiceCount(), 0u);
    // Without a sound system (a bare engine) a source is simply silent.
    Engine bare;
    auto* lonely = bare.createObject("Lonely")->addComponent<AudioSource>();
    lonely->clip.ptr = clip;
    lonely->play();
    EXPECT_FALSE(lonely->isPlaying());
}

}  // namespace
