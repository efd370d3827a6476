// A tiny scene written into a fresh assets folder, loaded as a level would
// be and stepped frame by frame, with the trace of what happened in it.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneLoader.h"
#include "tests/support/TempFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Testing {

class SceneRig {
public:
    static constexpr float kFrame = 0.01f;

    // A new folder forgets the cache: a file of the same name in another
    // test's folder is never reused. The test's session puts the folder back.
    SceneRig() { Engine::Assets::SetRoot(folder.Path()); }

    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(folder.File(path)).parent_path());
        std::ofstream(folder.File(path)) << text;
    }
    // A short mono sound the mixer can play.
    void WriteWav(const std::string& path, float seconds = 0.2f) {
        const uint32_t rate = 8000, frames = static_cast<uint32_t>(seconds * rate), bytes = frames * 2;
        std::filesystem::create_directories(std::filesystem::path(folder.File(path)).parent_path());
        std::ofstream out(folder.File(path), std::ios::binary);
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out << "RIFF"; u32(36 + bytes); out << "WAVEfmt "; u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
        out << "data"; u32(bytes);
        for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i % 40) < 20 ? 3000 : -3000));
    }
    // Writes and loads the scene; false (with the errors in the log) when it is refused.
    bool Load(const std::string& sceneJson, const std::string& name = "Test") {
        Write("scenes/" + name + ".json", sceneJson);
        return world.Service<Engine::SceneLoader>().LoadNow(name);
    }

    Engine::SceneObject& Object(const std::string& path) {
        const size_t slash = path.find('/');
        const std::string root = path.substr(0, slash);
        for (Engine::Scene* scene : world.Scenes())
            for (Engine::SceneObject* o : scene->RootObjects()) {
                if (o->Name() != root) continue;
                if (slash == std::string::npos) return *o;
                if (Engine::Ref<Engine::Transform> t = o->GetTransform().Find(path.substr(slash + 1))) return t->Object();
            }
        ADD_FAILURE() << "no object " << path;
        throw std::runtime_error("no object " + path);
    }
    template <class T>
    T& Get(const std::string& path) {
        Engine::Ref<T> c = Object(path).FindComponent<T>();
        if (!c) throw std::runtime_error("no component on " + path);
        return *c;
    }

    void Seconds(float s) { world.StepSeconds(s, kFrame); }
    void Frames(int n) { world.StepFrames(n, kFrame); }
    double Now() const { return world.GetClock().time; }

    // Times at which the scene-loaded component field raised, in order.
    std::vector<double> Raised(const std::string& object, const std::string& field) const {
        std::vector<double> out;
        for (const auto& line : trace.Of("sceneEvent"))
            if (line["object"] == object && line["field"] == field) out.push_back(line["t"].get<double>());
        return out;
    }
    std::vector<std::string> Shown(const std::string& object, const char* event = "shown") const {
        std::vector<std::string> out;
        for (const auto& line : trace.Of(event))
            if (line["object"] == object) out.push_back(line["event"]);
        return out;
    }
    // "shown" and "hidden" of one object, in order.
    std::vector<std::string> Visibility(const std::string& object) const {
        std::vector<std::string> out;
        for (const auto& line : trace.Lines())
            if ((line["event"] == "shown" || line["event"] == "hidden") && line["object"] == object)
                out.push_back(line["event"]);
        return out;
    }

    // An inventory called `name` with `slots` empty slots and every widget it
    // wires: Name/Screen/Slots/S<i>, Name/Screen/Info/{Name, Description,
    // Picture, Use, Equip/Label}.
    static std::string InventoryObject(const std::string& name, int slots) {
        std::string widgets, entries;
        for (int i = 0; i < slots; ++i) {
            widgets += std::string(i ? ", " : "") + R"({"name": "S)" + std::to_string(i) +
                       R"(", "components": [{"type": "Engine::Image"}, {"type": "Engine::Button"}]})";
            entries += i ? ", null" : "null";
        }
        const std::string s = name + "/Screen";
        return R"({"name": ")" + name + R"(", "components": [{"type": "Inventory", "fields": {
             "m_abstractItems": [)" + entries + R"(], "m_fatherOfItems": ")" + s + R"(/Slots", "m_blockImage": ")" + s + R"(",
             "m_infoPanel": ")" + s + R"(/Info", "m_itemName": ")" + s + R"(/Info/Name", "m_itemDescription": ")" + s + R"(/Info/Description",
             "m_itemImage": ")" + s + R"(/Info/Picture", "m_useItemButton": ")" + s + R"(/Info/Use", "m_equippItemButton": ")" + s + R"(/Info/Equip"}}],
           "children": [{"name": "Screen", "active": false, "children": [
             {"name": "Slots", "children": [)" + widgets + R"(]},
             {"name": "Info", "active": false, "children": [
               {"name": "Name", "components": [{"type": "Engine::Text"}]},
               {"name": "Description", "components": [{"type": "Engine::Text"}]},
               {"name": "Picture", "components": [{"type": "Engine::Image"}]},
               {"name": "Use", "active": false, "components": [{"type": "Engine::Button"}]},
               {"name": "Equip", "active": false, "components": [{"type": "Engine::Button"}],
                "children": [{"name": "Label", "components": [{"type": "Engine::Text"}]}]}]}]}]})";
    }

    TempFolder folder;
    Engine::World world;
    Engine::Trace::Capture trace;
};

} // namespace Testing
