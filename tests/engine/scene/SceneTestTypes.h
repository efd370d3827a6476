// Component and asset types that scene tests load: one field of every kind,
// and a recorder whose methods note each call, in order.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace SceneTests {

enum class Mood { Calm = 0, Uneasy = 1, Terrified = 2 };

class Note final : public Engine::Asset {
public:
    std::string m_text;
    int32_t m_pages = 1;
    Engine::Ref<Note> m_next; // assets may refer to other assets
    std::vector<std::string> extra; // read by Read() from the document's "lines"
    bool Read(const nlohmann::json& document, std::string& error) override;
};

class Recorder final : public Engine::Component {
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }
    void Level(float f) { calls.push_back("Level " + std::to_string(static_cast<int>(f * 100))); }
    void Flag(bool b) { calls.push_back(std::string("Flag ") + (b ? "on" : "off")); }
    void Count(int32_t i) { calls.push_back("Count " + std::to_string(i)); }
    void Point(Engine::Ref<Engine::SceneObject> o) { calls.push_back("Point " + (o ? o->Name() : std::string("none"))); }
};

class Everything final : public Engine::Component {
public:
    bool m_bool = false;
    int32_t m_int = 0;
    float m_float = 0.0f;
    std::string m_string;
    Engine::Vector2 m_vector2{0.0f};
    Engine::Vector3 m_vector3{0.0f};
    Engine::Color m_color;
    Mood m_mood = Mood::Calm;
    Engine::Ref<Engine::SceneObject> m_object;
    Engine::Ref<Engine::Transform> m_transform;
    Engine::Ref<Recorder> m_recorder;
    Engine::Ref<Note> m_note;
    std::vector<float> m_floats;
    std::vector<Engine::Ref<Engine::SceneObject>> m_objects;
    std::vector<Engine::Ref<Note>> m_notes;
    Engine::SceneEvent m_onPlain;
    Engine::SceneEventFloat m_onFloat;
    Engine::SceneEventBool m_onBool;
};

// Declares one load-time rule of each kind.
class Ruled final : public Engine::Component {
public:
    float m_speed = 1.0f;                     // 0..50
    Engine::Ref<Engine::SceneObject> m_target; // required
    std::vector<float> m_steps{1.0f};         // 1 to 3 of them, each 0..50
    float m_low = 0.0f, m_high = 1.0f;        // low below high
};

// Counts frames in a routine: survives scene loads on a kept object.
class Ticker final : public Engine::Component {
public:
    int ticks = 0;
    void OnFirstFrame() override { StartRoutine(Tick()); }

private:
    Engine::Routine Tick();
};

// A temporary assets folder for one test.
class AssetFolder {
public:
    AssetFolder();
    ~AssetFolder();
    void Write(const std::string& relative, const std::string& text) const;
    const std::filesystem::path& Path() const { return m_root; }

private:
    std::filesystem::path m_root;
};

} // namespace SceneTests
