#pragma once
// Small components used only by tests: they log, count, keep fields of every kind and react to keys
// and time, so the engine's registry and scene files and the scenario console's steps
// (tests/scenarios/console/) can be seen to work on scenes of their own. The game never uses them.
//
// FixtureProbe and what its fields name stand on the engine alone and are defined here in full, so a
// test of the engine registers them with registerFixtureProbe() and needs nothing else of the app.
#include <array>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Store.h"

namespace cb {

// The gap before Failed is on purpose: a number between two values is not a value.
enum class FixtureMode { Idle = 0, Running = 1, Done = 2, Failed = 4 };

// A record, kept whole in a field and in a list.
struct FixturePart {
    std::int32_t hp = 0;
    std::string label;
    Ref<Object> owner;

    static void describe(Type<FixturePart>& t) {
        t.field("hp", &FixturePart::hp)
            .field("label", &FixturePart::label)
            .field("owner", &FixturePart::owner);
    }
};

// Two asset kinds: a test gives the first a loader and leaves the second without one.
struct FixtureSound : Asset {
    std::string bytes;
};
struct FixtureMesh : Asset {};

// One field of every kind the registry knows, and operations of every shape a call by name can take.
class FixtureProbe : public Component {
  public:
    bool flag = false;
    std::int32_t count = 0;
    float speed = 0;
    double precise = 0;
    std::string label;
    Vec3 offset;
    Color tint;
    LayerMask mask;
    Key key = Key::None;
    FixtureMode mode = FixtureMode::Idle;
    std::vector<std::int32_t> counts;
    // Entries a scene leaves out keep this value.
    std::array<float, 3> slots{9, 9, 9};
    Ref<Object> target;
    Ref<FixtureProbe> peer;
    std::vector<Ref<Object>> friends;
    TemplateRef spawn;
    AssetRef<FixtureSound> sound;
    AssetRef<FixtureMesh> mesh;
    FixturePart part;
    std::vector<FixturePart> parts;
    std::vector<std::vector<Vec3>> paths;
    Value arg;

    static void describe(Type<FixtureProbe>& t) {
        t.field("flag", &FixtureProbe::flag)
            .field("count", &FixtureProbe::count)
            .field("speed", &FixtureProbe::speed)
            .field("precise", &FixtureProbe::precise)
            .field("label", &FixtureProbe::label)
            .field("offset", &FixtureProbe::offset)
            .field("tint", &FixtureProbe::tint)
            .field("mask", &FixtureProbe::mask)
            .field("key", &FixtureProbe::key)
            .field("mode", &FixtureProbe::mode)
            .field("counts", &FixtureProbe::counts)
            .field("slots", &FixtureProbe::slots)
            .field("target", &FixtureProbe::target)
            .field("peer", &FixtureProbe::peer)
            .field("friends", &FixtureProbe::friends)
            .field("spawn", &FixtureProbe::spawn)
            .field("sound", &FixtureProbe::sound)
            .field("mesh", &FixtureProbe::mesh)
            .field("part", &FixtureProbe::part)
            .field("parts", &FixtureProbe::parts)
            .field("paths", &FixtureProbe::paths)
            .field("arg", &FixtureProbe::arg)
            .op("Say", &FixtureProbe::Say)
            .op("Bump", &FixtureProbe::Bump)
            .op("Add", &FixtureProbe::Add)
            .op("SetTimeScale", &FixtureProbe::SetTimeScale)
            .op("SaveCount", &FixtureProbe::SaveCount)
            .op("Spawn", &FixtureProbe::Spawn)
            .op("Vanish", &FixtureProbe::Vanish)
            .op("HideTarget", &FixtureProbe::HideTarget)
            .op("LoadScene", &FixtureProbe::LoadScene);
    }

    void Say(std::string text) { Log::info(text); }
    void Bump() {
        ++count;
        Log::info(object().name() + " count " + std::to_string(count));
    }
    void Add(std::int32_t n) { count += n; }
    void SetTimeScale(float scale) { clock().setTimeScale(scale); }
    void SaveCount() { engine().store().setInt("FixtureCount", count); }
    void Spawn() {
        if (spawn) engine().instantiate(*spawn.get(), Vec3{}, Quat{});
    }
    void Vanish() { engine().destroy(&object()); }
    void HideTarget() {
        if (target) target->setActive(false);
    }
    void LoadScene(std::string name) { engine().loadScene(name); }
};

// FixtureMode, FixturePart and FixtureProbe; again is harmless.
inline void registerFixtureProbe() {
    registry().addEnum<FixtureMode>("FixtureMode", {{"Idle", 0}, {"Running", 1}, {"Done", 2}, {"Failed", 4}});
    registry().add<FixturePart>("FixturePart");
    registry().add<FixtureProbe>("FixtureProbe");
}

// Logs `line` after `delay` seconds of game time (a scheduled call), or of real time with `realtime`.
class FixtureTimer : public Component {
  public:
    float delay = 1;
    std::string line = "ring";
    bool realtime = false;

    static void describe(Type<FixtureTimer>& t);
    void onStart() override;
    void Ring();

  private:
    Routine ringLater();
};

// Logs "KEY down" and "KEY up" and counts the frames the key is held.
class FixtureKeys : public Component {
  public:
    Key key = Key::Space;
    std::int32_t heldFrames = 0;

    static void describe(Type<FixtureKeys>& t);
    void onFrame() override;
};

void registerFixtureTypes();

}  // namespace cb
