#pragma once
// A sliding door that opens for the player. The object carries the trigger volume; when something
// tagged "Player" enters it the door leaf glides towards its open position, when it leaves towards
// the closed one, a tenth of the remaining way per physics step. Each opening or closing stops after
// 3 s wherever the leaf is, by a scheduled call that is never cancelled. A new door glides shut first.
// Unset, the leaf and the two positions are the object's children 0, 1 and 2.
#include "platform/engine/Engine.h"

namespace cb {

class Collider;

class DoorControl : public Component {
  public:
    Ref<Object> Door;
    Ref<Object> OpenPosition;
    Ref<Object> ClosePosition;
    bool Open = false;
    bool close = true;

    static void describe(Type<DoorControl>& t);
    void onStart() override;
    void onPhysicsStep() override;

    void OpenDoor();
    void CloseDoor();
    void OnTriggerEnter(Collider* other);
    void OnTriggerExit(Collider* other);

  private:
    // Run only by the 3-second schedule of OpenDoor and CloseDoor.
    void Checkforupdate();
    void Checkforupdate1();
    // Moves the leaf a tenth of the way; true once it is there.
    bool glide(const Object* towards);
};

}  // namespace cb
