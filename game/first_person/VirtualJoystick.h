// The joystick graphic: turns the finger's place over its background into a
// movement vector and slides the knob after it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/ui/Image.h"

#include <cstdint>

class VirtualJoystick : public Engine::Component {
public:
    // Divides the background's size to give the knob's travel; 1 or more.
    int32_t radiusFactor = 2;
    // The background (the image on this object) and the knob (the image on
    // the first child); taken before the first frame.
    Engine::Ref<Engine::Image> bgImg;
    Engine::Ref<Engine::Image> joystickImg;
    // x sideways (right positive), z forwards (up positive), y always 0;
    // length at most 1.
    Engine::Vector3 inputVector{0.0f};

    float Horizantal() const { return inputVector.x; }
    float Vertical() const { return inputVector.z; }

    void OnFirstFrame() override;
    // The joystick area hands its drags on to this one as well.
    void OnDrag(const Engine::PointerEvent& event) override;
    void OnPointerDown(const Engine::PointerEvent& event) override;
    void OnPointerUp(const Engine::PointerEvent& event) override;

private:
    void TakeImages();
};
