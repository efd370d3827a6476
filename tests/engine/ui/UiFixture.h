// A 1280x720 screen with one overlay canvas at scale 1, and helpers that
// build UI elements and press fingers on them through the input layer.
#pragma once

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace UiTest {

// Records every pointer notification its object receives.
class PointerRecorder final : public Engine::Component {
public:
    struct Got {
        std::string hook;
        Engine::PointerEvent event;
    };
    std::vector<Got> got;

    void OnPointerDown(const Engine::PointerEvent& e) override { got.push_back({"down", e}); }
    void OnPointerUp(const Engine::PointerEvent& e) override { got.push_back({"up", e}); }
    void OnPointerClick(const Engine::PointerEvent& e) override { got.push_back({"click", e}); }
    void OnDrag(const Engine::PointerEvent& e) override { got.push_back({"drag", e}); }
    void OnEndDrag(const Engine::PointerEvent& e) override { got.push_back({"endDrag", e}); }

    std::vector<std::string> Hooks() const {
        std::vector<std::string> out;
        for (const Got& g : got) out.push_back(g.hook);
        return out;
    }
};

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Input::SetScreenSize({1280.0f, 720.0f});
        canvasObject = &world.CreateObject("Canvas");
        canvas = &canvasObject->AddComponent<Engine::Canvas>();
        canvasObject->AddComponent<Engine::RectTransform>();
    }

    // An element centred on `centre` (canvas centred coordinates when its
    // parent is the canvas), `size` reference units, with an image.
    Engine::SceneObject& Element(const std::string& name, Engine::Vector2 centre, Engine::Vector2 size,
                                 Engine::SceneObject* parent = nullptr, bool image = true) {
        Engine::SceneObject& o = world.CreateObject(name, &(parent ? *parent : *canvasObject).GetTransform());
        auto& rect = o.AddComponent<Engine::RectTransform>();
        rect.anchoredPosition = centre;
        rect.sizeDelta = size;
        if (image) o.AddComponent<Engine::Image>();
        return o;
    }

    void Push(Engine::PointerSample::Phase phase, int id, Engine::Vector2 at) {
        Engine::Input::PushPointer({phase, id, at});
    }
    void Down(Engine::Vector2 at, int id = 0) { Push(Engine::PointerSample::Phase::Down, id, at); }
    void MoveTo(Engine::Vector2 at, int id = 0) { Push(Engine::PointerSample::Phase::Move, id, at); }
    void Up(Engine::Vector2 at, int id = 0) { Push(Engine::PointerSample::Phase::Up, id, at); }
    void Frame() { world.Step(1.0f / 30.0f); }

    Engine::World world;
    Engine::SceneObject* canvasObject = nullptr;
    Engine::Canvas* canvas = nullptr;
};

// Screen centre: canvas coordinates (0, 0) at scale 1.
inline Engine::Vector2 Screen(float x, float y) { return {640.0f + x, 360.0f + y}; }

} // namespace UiTest
