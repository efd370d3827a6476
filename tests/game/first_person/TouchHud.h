// A 1280x720 HUD as the player sees it: the joystick area over the left half
// (its joystick group hidden until a finger lands) and the camera drag area
// over the right half. Vectors the two areas send are recorded per frame.
#pragma once

#include "tests/engine/ui/UiFixture.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "game/first_person/CreateJoystick.h"
#include "game/first_person/ScreenInputToVector.h"
#include "game/first_person/VirtualJoystick.h"

#include <vector>

namespace FirstPersonTest {

class TouchHud : public UiTest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();

        // Built inactive so that every field is set before the areas come to life.
        joystickArea = &Element("JoystickArea", {0, 0}, {0, 0});
        joystickArea->SetActive(false);
        Stretch(*joystickArea, {0.0f, 0.0f}, {0.5f, 1.0f});
        group = &Element("Joystick", {0, 0}, {0, 0}, joystickArea, false);
        background = &Element("Background", {0, 0}, {200, 200}, group);
        background->FindComponent<Engine::Image>()->raycastTarget = false;
        knob = &Element("Knob", {0, 0}, {60, 60}, background);
        knob->FindComponent<Engine::Image>()->raycastTarget = false;
        stick = &background->AddComponent<VirtualJoystick>();
        joystick = &joystickArea->AddComponent<Systems::Joystick::CreateJoystick>();
        joystick->Joystick = *group;
        SetField(*joystick, "m_virtualJoystick", stick);
        joystickArea->SetActive(true);

        cameraArea = &Element("CameraArea", {0, 0}, {0, 0});
        Stretch(*cameraArea, {0.5f, 0.0f}, {1.0f, 1.0f});
        drag = &cameraArea->AddComponent<Systems::FirstPerson::Scripts::ScreenInputToVector>();

        joystick->OnVectorChanged.Add([this](Engine::Vector3 v) { moves.push_back(v); });
        drag->OnVectorChanged.Add([this](Engine::Vector3 v) { turns.push_back(v); });
        drag->PointerWasRelease.Add([this] { ++releases; });
    }

    static void Stretch(Engine::SceneObject& o, Engine::Vector2 min, Engine::Vector2 max) {
        auto rect = o.FindComponent<Engine::RectTransform>();
        rect->anchorMin = min;
        rect->anchorMax = max;
        rect->sizeDelta = {0, 0};
    }

    // Sets a registered field the way scene data does (private designer fields too).
    template <class V>
    static void SetField(Engine::Component& c, const char* name, V* target) {
        const Engine::FieldInfo* field = c.Type()->FindField(name);
        ASSERT_NE(field, nullptr) << name;
        ASSERT_TRUE(field->type->setRef(field->address(c), target));
    }

    // A frame with the recorders cleared first: what it sends, it sends now.
    void FreshFrame() {
        moves.clear();
        turns.clear();
        Frame();
    }

    Engine::Vector2 KnobOffset() const { return knob->FindComponent<Engine::RectTransform>()->anchoredPosition; }
    Engine::Vector2 BackgroundCentre() const {
        return background->FindComponent<Engine::RectTransform>()->WorldRect().Center();
    }

    Engine::SceneObject* joystickArea = nullptr;
    Engine::SceneObject* group = nullptr;
    Engine::SceneObject* background = nullptr;
    Engine::SceneObject* knob = nullptr;
    Engine::SceneObject* cameraArea = nullptr;
    VirtualJoystick* stick = nullptr;
    Systems::Joystick::CreateJoystick* joystick = nullptr;
    Systems::FirstPerson::Scripts::ScreenInputToVector* drag = nullptr;

    std::vector<Engine::Vector3> moves;
    std::vector<Engine::Vector3> turns;
    int releases = 0;
};

} // namespace FirstPersonTest
