// The run trace: one JSON object per observable event (SceneEvents raised,
// log lines, scene loads, objects shown and hidden, texts set, sounds
// started, probes). Off unless a headless run or a test installs a sink.
//
// Each world has its own trace: lines of one world's doings go to that
// world's sink, and a new world starts with none, so that two worlds, or a
// test and the scenario it runs, never read each other's lines. Lines sent
// while no world exists go to the process's own sink, which a Session puts
// back. Main thread only.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string_view>

namespace Engine {

class World;

namespace Trace {

using Sink = std::function<void(const nlohmann::json& line)>;

// Whether any trace at all, of any world, has a sink: a cheap first question.
bool Anywhere();
bool Enabled(const World& world);
// Installs `world`'s sink (an empty one turns its trace off).
void SetSink(World& world, Sink sink);
// The sink now installed (a run that also keeps the lines wraps it).
Sink GetSink(const World& world);
// Adds "t" (the world's scaled seconds), "frame" and "event" to `fields` and
// writes it to the world's sink.
void Emit(const World& world, std::string_view event, nlohmann::json fields = nlohmann::json::object());
// Class-wide event raises in this world's frames go to its trace as well
// (a scenario's "trace": ["events"]).
void SetClassEvents(World& world, bool on);

// The same for the current world (World::Current), or for the process's
// own trace while there is no world.
bool Enabled();
void SetSink(Sink sink);
Sink GetSink();
void Emit(std::string_view event, nlohmann::json fields = nlohmann::json::object());

namespace Detail {
struct State;
}

// A weak handle on a world's trace, for what outlives the world it serves
// (a trace writer, a capture): it sends nothing once the world is gone.
class Handle {
public:
    Handle() = default;
    explicit Handle(World& world);
    // The process's own trace (never gone).
    static Handle Process();
    bool Alive() const { return !m_state.expired(); }
    // False when the world is gone.
    bool Emit(std::string_view event, nlohmann::json fields = nlohmann::json::object()) const;
    // Installs the sink if the world is still there.
    void SetSink(Sink sink) const;

private:
    explicit Handle(std::weak_ptr<Detail::State> state) : m_state(std::move(state)) {}
    std::weak_ptr<Detail::State> m_state;
};

// Collects a world's trace lines while it lives (tests read them); a world
// that goes first takes nothing of it with it.
class Capture {
public:
    // The current world's trace (or the process's, while there is no world).
    Capture();
    explicit Capture(World& world);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<nlohmann::json>& Lines() const { return m_lines; }
    std::vector<nlohmann::json> Of(std::string_view event) const;

private:
    Handle m_trace;
    std::vector<nlohmann::json> m_lines;
};

} // namespace Trace
} // namespace Engine
