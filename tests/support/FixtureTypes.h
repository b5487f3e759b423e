#pragma once
// Small components used only by the engine's own scenario tests (tests/scenarios/console/): they log,
// count, keep fields of every kind and react to keys and time, so the console's steps can be seen to
// work on a scene of their own. The game never uses them.
#include <array>
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

enum class FixtureMode { Idle = 0, Running = 1, Done = 2 };

class FixtureProbe : public Component {
  public:
    bool flag = false;
    std::int32_t count = 0;
    float speed = 0;
    std::string label;
    Vec3 offset;
    Color tint;
    LayerMask mask;
    Key key = Key::None;
    FixtureMode mode = FixtureMode::Idle;
    std::vector<std::int32_t> counts;
    std::array<float, 3> slots{};
    Ref<Object> target;
    Ref<FixtureProbe> peer;
    std::vector<Ref<Object>> friends;
    TemplateRef spawn;
    Value arg;

    static void describe(Type<FixtureProbe>& t);
    void Say(std::string text);
    void Bump();
    void Add(std::int32_t n);
    void SetTimeScale(float scale);
    void SaveCount();
    void Vanish();
    void HideTarget();
    void LoadScene(std::string name);
};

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
