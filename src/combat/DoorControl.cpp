/*
 * Drives the leaf from the physics step by two flags, which the trigger events set and the
 * scheduled calls clear. OpenDoor and CloseDoor set them to opposite values, and with both set
 * neither direction moves. A movement ends when glide reports arrival or a scheduled call clears
 * its flag, whichever is first.
 */
#include "combat/DoorControl.h"

#include "platform/physics/Collider.h"

namespace cb {

void DoorControl::describe(Type<DoorControl>& t) {
    t.field("Door", &DoorControl::Door)
        .field("OpenPosition", &DoorControl::OpenPosition)
        .field("ClosePosition", &DoorControl::ClosePosition)
        .field("Open", &DoorControl::Open)
        .field("close", &DoorControl::close)
        .op("OpenDoor", &DoorControl::OpenDoor)
        .op("CloseDoor", &DoorControl::CloseDoor)
        .op("OnTriggerEnter", &DoorControl::OnTriggerEnter)
        .op("OnTriggerExit", &DoorControl::OnTriggerExit)
        // Scheduled calls find operations by name.
        .op("Checkforupdate", &DoorControl::Checkforupdate)
        .op("Checkforupdate1", &DoorControl::Checkforupdate1);
}

void DoorControl::onStart() {
    if (!Door) Door = object().child(0);
    if (!OpenPosition) OpenPosition = object().child(1);
    if (!ClosePosition) ClosePosition = object().child(2);
}

bool DoorControl::glide(const Object* towards) {
    Object* door = Door.get();
    // A door without its leaf or positions stands still rather than failing every step.
    if (!door || !towards) return false;
    const Vec3 target = towards->position();
    // The step shrinks with the distance, so arrival needs a tolerance: from 1 unit away the rest
    // is 0.9, then 0.81, and falls below 0.00001 after about 110 steps.
    door->setPosition(lerp(door->position(), target, 0.1f));
    return (door->position() - target).lengthSquared() < 1e-5f * 1e-5f;
}

void DoorControl::onPhysicsStep() {
    if (Open && !close && glide(OpenPosition.get())) {
        Open = false;
        Log::info("Door Open");
    }
    if (!Open && close && glide(ClosePosition.get())) {
        close = false;
        Log::info("Door close");
    }
}

void DoorControl::OpenDoor() {
    Open = true;
    close = false;
    // The string must match the name given in describe. Calls overlap: after openings at 0 s and 2
    // s, the first call clears Open at 3 s, one second into the second opening.
    invoke("Checkforupdate", 3);
}

void DoorControl::CloseDoor() {
    Open = false;
    close = true;
    invoke("Checkforupdate1", 3);
}

void DoorControl::Checkforupdate() {
    Open = false;
}

void DoorControl::Checkforupdate1() {
    close = false;
}

void DoorControl::OnTriggerEnter(Collider* other) {
    if (other && other->object().compareTag("Player")) OpenDoor();
}

void DoorControl::OnTriggerExit(Collider* other) {
    if (other && other->object().compareTag("Player")) CloseDoor();
}

}  // namespace cb
