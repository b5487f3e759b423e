#pragma once
// The common end of destroyable things: blows the object up where it stands, deactivates it and, for a
// mission target or an explosive, takes what belongs to it along (reporting a mission target's
// progress). Its own object, when it runs into a traffic car, turns the car into a burst of loose parts.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsEvents.h"

namespace cb {

class RocketColisionChecker : public Component {
  public:
    static inline Ref<RocketColisionChecker> instance;

    // The explosion spawned at everything destroyed here.
    TemplateRef bulletCarExplosion;
    // A car made of separate parts, spawned in place of a traffic car.
    TemplateRef dummyCar;
    TemplateRef bulletImpactFX;
    // By mission index: the target taken away when a mission target is destroyed in that mission.
    std::vector<Ref<Object>> Mission_OBJ;
    // Explosives, and parallel to them the objects each one takes along.
    std::vector<Ref<Object>> Explosives;
    std::vector<Ref<Object>> Assosiated_Obj;
    AssetRef<AudioClip> expsound;

    // Seconds the parts of a burst car fly before they go.
    static constexpr float kDebrisLife = 3;

    static void describe(Type<RocketColisionChecker>& t);
    void onStart() override;

    void show_damgaecar(Object* obj);
    void OnCollisionEnter(const Collision& collision);

  private:
    void explodeAt(Vec3 position);
    void explosionSound();
    void burstCar(Object& car);

    std::int32_t curLevel = 0;
    Ref<Object> temp;
};

}  // namespace cb
