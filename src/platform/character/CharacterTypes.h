#pragma once
namespace cb {
// Registers the character pack's components and records, once: the motor, controllers, health and
// camera, the weapons and their hit record, attackers, the models and their pose driver. The order is
// the late-frame order: motors move before the camera follows them and the models are posed.
void registerCharacterTypes();
}  // namespace cb
