// Walks the player by itself: feeds a fixed vector to the joystick area
// every frame while its walk is on.
#include "game/first_person/WalkPlayerWhileEnable.h"

#include "engine/core/Reflect.h"
#include "game/first_person/CreateJoystick.h"

void WalkPlayerWhileEnable::Walk() {
    createJoystick->useFakeJoystickVector = true;
    isWalking = true;
}

void WalkPlayerWhileEnable::StopWalk() {
    createJoystick->useFakeJoystickVector = false;
    isWalking = false;
}

// Disabled while walking, nothing is sent at all: the joystick area's polling
// stays off until StopWalk().
void WalkPlayerWhileEnable::OnFrame() {
    if (isWalking) createJoystick->CallFakeJoystickVector(walking);
}

NODRETH_COMPONENT(WalkPlayerWhileEnable) {
    type.Field("walking", &WalkPlayerWhileEnable::walking);
    type.Field("createJoystick", &WalkPlayerWhileEnable::createJoystick);
    type.Field("isWalking", &WalkPlayerWhileEnable::isWalking);
    type.Method("Walk", &WalkPlayerWhileEnable::Walk);
    type.Method("StopWalk", &WalkPlayerWhileEnable::StopWalk);
}
