// Walks the player by itself: feeds a fixed vector to the joystick area
// every frame while its walk is on.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace Systems::Joystick {
class CreateJoystick;
}

class WalkPlayerWhileEnable : public Engine::Component {
public:
    // In joystick terms: x sideways, y forwards.
    Engine::Vector3 walking{0.0f};
    Engine::Ref<Systems::Joystick::CreateJoystick> createJoystick;
    bool isWalking = false;

    // Stops the joystick area's polling and feeds `walking` instead.
    void Walk();
    // Gives the joystick back to the finger.
    void StopWalk();

    void OnFrame() override;
};
