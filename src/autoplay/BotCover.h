#pragma once
// Cover from the soldiers who fight the player: how many of them see it now, and the nearest spot
// close by, on the navigation mesh, that none of them sees. A soldier sees a spot when nothing solid lies
// on the line from its eyes to where the player's eyes would be there.
#include <optional>
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

class BotCover {
  public:
    explicit BotCover(Engine& engine) : engine_(engine) {}

    // The soldiers within `range` that are aware of the player, nearest first.
    std::vector<Object*> fighting(const Object& player, float range) const;
    // How many of `soldiers` see the player where it stands.
    int seenBy(const Object& player, const std::vector<Object*>& soldiers) const;
    // The nearest spot within `range` (by the way there) that none of `soldiers` sees, or nothing.
    std::optional<Vec3> find(const Object& player, const std::vector<Object*>& soldiers, float range) const;

  private:
    bool sees(const Object& soldier, Vec3 eyes, const Object& player) const;

    Engine& engine_;
};

// Where a character's eyes are: 0.8 of its capsule's height above the capsule's foot.
Vec3 eyesOf(const Object& character);
// The height of a character's feet: the foot of its capsule, or its position without one.
float feetOf(const Object& character);

}  // namespace cb
