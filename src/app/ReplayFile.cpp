/*
 * Describes the replay file's types to the asset reader and writer, checks what was read, and
 * turns a replay into bytes and back. readReplay() first looks only at the format and version,
 * then reads the whole file into a ReplayFile. ReplayFrame::onRead() checks an entry by itself,
 * while ReplayFile::onRead() checks what has to fit together, such as the order of the entries and
 * the frame count of the end. runReplay() relies on these checks when it indexes the screen size
 * and walks the entries.
 */
#include "app/ReplayFile.h"

#include <charconv>

#include "platform/engine/AssetFile.h"
#include "platform/engine/JsonDoc.h"

namespace cb {

// The entry is kept as a list instead of named fields, so the order of the field() calls is part
// of the format.
void ReplayKey::describe(Type<ReplayKey>& t) {
    t.field("key", &ReplayKey::key).field("state", &ReplayKey::state).asList();
}

void ReplayTouch::describe(Type<ReplayTouch>& t) {
    t.field("id", &ReplayTouch::id)
        .field("x", &ReplayTouch::x)
        .field("y", &ReplayTouch::y)
        .field("phase", &ReplayTouch::phase)
        .asList();
}

void ReplayTap::describe(Type<ReplayTap>& t) {
    t.field("x", &ReplayTap::x).field("y", &ReplayTap::y).asList();
}

// Only the frame number is required. A field left out keeps its default, which applyReplayFrame()
// takes as no change or, for movement, scroll and events, as none.
void ReplayFrame::describe(Type<ReplayFrame>& t) {
    t.required("frame", &ReplayFrame::frame)
        .field("keys", &ReplayFrame::keys)
        .field("pointer", &ReplayFrame::pointer)
        .field("delta", &ReplayFrame::delta)
        .field("scroll", &ReplayFrame::scroll)
        .field("axes", &ReplayFrame::axes)
        .field("axesCleared", &ReplayFrame::axesCleared)
        .field("controllers", &ReplayFrame::controllers)
        .field("touches", &ReplayFrame::touches)
        .field("touchesEnded", &ReplayFrame::touchesEnded)
        .field("events", &ReplayFrame::events)
        .field("taps", &ReplayFrame::taps)
        .field("screen", &ReplayFrame::screen);
}

void ReplayFrame::onRead(RecordRead& r) {
    if (frame < 1) r.fail("frame", "frames count from 1");
    for (std::size_t i = 0; i < keys.size() && !r.failed(); ++i) {
        if (keys[i].key == Key::None) r.fail("keys/" + std::to_string(i), "no key");
        // The state is three bits (1 held, 2 down, 4 up), so 7 is the highest: 1 + 2 + 4.
        if (keys[i].state < 0 || keys[i].state > 7)
            r.fail("keys/" + std::to_string(i), "a key's state is 0 to 7");
    }
    // Empty means the pointer did not move, so only a list that is there but not a pair is
    // refused.
    if (!pointer.empty() && pointer.size() != 2) r.fail("pointer", "expected [x, y]");
    if (!delta.empty() && delta.size() != 2) r.fail("delta", "expected [dx, dy]");
    if (!screen.empty() && (screen.size() != 2 || screen[0] < 1 || screen[1] < 1))
        r.fail("screen", "expected [width, height] in pixels");
    // -1 stands for an unchanged count and has to pass here, unlike in ReplayFile, where the
    // starting count must be real.
    if (controllers < -1) r.fail("controllers", "a count of controllers");
    // applyReplayFrame() replaces the touches in both cases, so an entry with both would
    // contradict itself.
    if (touchesEnded && !touches.empty()) r.fail("touchesEnded", "touches ended and touches given at once");
}

// Taps are left out on purpose of the test: they are made between frames, so ReplayFile::onRead()
// can allow an entry after the last frame that holds nothing else. inputRead() checks for taps
// separately.
bool ReplayFrame::holdsInput() const {
    return !keys.empty() || !pointer.empty() || !delta.empty() || scroll != 0 || !axes.empty() ||
           !axesCleared.empty() || controllers >= 0 || !touches.empty() || touchesEnded || !events.empty() ||
           !screen.empty();
}

void ReplayEnd::describe(Type<ReplayEnd>& t) {
    t.field("frames", &ReplayEnd::frames)
        .field("store", &ReplayEnd::store)
        .field("log", &ReplayEnd::log)
        .field("positions", &ReplayEnd::positions);
}

void ReplayFile::describe(Type<ReplayFile>& t) {
    t.required("format", &ReplayFile::format)
        .required("version", &ReplayFile::version)
        .field("seed", &ReplayFile::seed)
        .field("frameTime", &ReplayFile::frameTime)
        .field("screen", &ReplayFile::screen)
        .field("scene", &ReplayFile::scene)
        .field("sceneFile", &ReplayFile::sceneFile)
        .field("ads", &ReplayFile::ads)
        .field("interstitialSeconds", &ReplayFile::interstitialSeconds)
        .field("game", &ReplayFile::game)
        .field("store", &ReplayFile::store)
        .field("settings", &ReplayFile::settings)
        .field("held", &ReplayFile::held)
        .field("pointer", &ReplayFile::pointer)
        .field("axes", &ReplayFile::axes)
        .field("controllers", &ReplayFile::controllers)
        .required("frames", &ReplayFile::frames)
        .field("input", &ReplayFile::input)
        .required("end", &ReplayFile::end);
}

// Reports no error: text that is not a number gives 0. onRead() has already refused such a seed in
// a file that was read.
std::uint64_t ReplayFile::seedValue() const {
    std::uint64_t v = 0;
    std::from_chars(seed.data(), seed.data() + seed.size(), v);
    return v;
}

// The chain stops at the first failure, so later tests can build on earlier ones. The ranges are
// written as negated conditions so that a NaN, which fails every comparison, is refused too.
void ReplayFile::onRead(RecordRead& r) {
    std::uint64_t v = 0;
    const auto got = std::from_chars(seed.data(), seed.data() + seed.size(), v);
    // The whole text has to be used up: "12x" stops at the x and is refused, as are "-1" and a
    // number too big for 64 bits.
    if (seed.empty() || got.ec != std::errc() || got.ptr != seed.data() + seed.size())
        r.fail("seed", "expected a whole number from 0, in a string");
    else if (!(frameTime > 0 && frameTime <= 1))
        r.fail("frameTime", "a frame lasts more than 0 and at most 1 second");
    else if (screen.size() != 2 || screen[0] < 1 || screen[1] < 1 || screen[0] > 16384 || screen[1] > 16384)
        r.fail("screen", "expected [width, height] in pixels");
    else if (scene.empty() == sceneFile.empty())
        r.fail("scene", "a replay starts in one scene: a scene or a sceneFile");
    else if (ads != "fill" && ads != "nofill" && ads != "offline")
        r.fail("ads", "fill, nofill or offline");
    else if (frames < 0)
        r.fail("frames", "a count of frames");
    else if (!(interstitialSeconds >= 0))
        r.fail("interstitialSeconds", "a time from 0");
    else if (!pointer.empty() && pointer.size() != 2)
        r.fail("pointer", "expected [x, y]");
    else if (controllers < 0)
        r.fail("controllers", "a count of controllers");
    else if (end.frames != frames)
        r.fail("end/frames", "the end is at frame " + std::to_string(frames));
    if (r.failed()) return;
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (held[i] == Key::None) {
            r.fail("held/" + std::to_string(i), "no key");
            return;
        }
    }
    // Numbers must rise strictly, because runReplay() walks the entries with one index and would
    // wait forever at one whose frame had passed. With frames = 10, entries may be numbered 1 to
    // 10, plus 11 for closing taps.
    std::int32_t last = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const ReplayFrame& f = input[i];
        const std::string at = "input/" + std::to_string(i);
        if (f.frame <= last || f.frame > frames + 1) {
            r.fail(at + "/frame", "frames come in order, from 1 to " + std::to_string(frames));
            return;
        }
        // After the last frame there is no input to read, only taps made between frames.
        if (f.frame == frames + 1 && f.holdsInput()) {
            r.fail(at, "after the last frame only taps can come");
            return;
        }
        last = f.frame;
    }
}

// `error` must not be null, since the refusals here write through it. `out` is assigned only on
// success.
bool readReplay(std::string bytes, ReplayFile* out, std::string* error) {
    // The format and its version first: a file of another version is refused as that, not for whatever
    // else it holds that this build would not read.
    {
        JsonDoc doc;
        std::string why;
        if (!doc.parse(bytes, &why)) {
            *error = "not a replay file: " + why;
            return false;
        }
        const JsonValue root = doc.root();
        const JsonValue format = root.isObject() ? root.get("format") : root;
        if (!format.isString() || format.str() != ReplayFile::formatName) {
            *error = "not a replay file (no \"format\": \"cellblock replay\")";
            return false;
        }
        const JsonValue version = root.get("version");
        if (!version.isNumber()) {
            *error = "a replay without a format version";
            return false;
        }
        // The number must be of integer type as well as equal; the message quotes it as it stands
        // in the file.
        if (version.type() != JsonValue::Type::Int || version.integer() != ReplayFile::currentVersion) {
            *error = "a replay of version " + std::string(version.text()) +
                     ", from another build; this build plays version " +
                     std::to_string(ReplayFile::currentVersion);
            return false;
        }
    }
    std::shared_ptr<ReplayFile> read = readAssetFile<ReplayFile>(std::move(bytes), error);
    if (!read) return false;
    *out = std::move(*read);
    return true;
}

std::string writeReplay(const ReplayFile& replay) {
    return writeAssetFileLean(replay, true);
}

// The parts are added before the types that hold them: keys, touches and taps before the frame,
// frame and end before the file.
void registerReplayTypes() {
    Registry& r = registry();
    r.add<ReplayKey>("ReplayKey");
    r.add<ReplayTouch>("ReplayTouch");
    r.add<ReplayTap>("ReplayTap");
    r.add<ReplayFrame>("ReplayFrame");
    r.add<ReplayEnd>("ReplayEnd");
    r.add<ReplayFile>("ReplayFile");
}

}  // namespace cb
