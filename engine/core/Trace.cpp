#include "engine/core/Trace.h"

#include "engine/core/Event.h"
#include "engine/core/Session.h"
#include "engine/core/World.h"

#include <cmath>

namespace Engine::Trace {

struct Detail::State {
    const World* world = nullptr; // null for the process's own
    Sink sink;
    bool classEvents = false;
};

namespace {
using Detail::State;

// A world's trace. Shared, so that a writer or capture that outlives the
// world can tell it is gone.
class WorldTrace final : public WorldService {
public:
    explicit WorldTrace(World& world);
    ~WorldTrace() override;
    std::shared_ptr<State> state = std::make_shared<State>();
};

// Lines sent while no world exists. Never destroyed: the last log lines of
// the process may come after the statics go.
const std::shared_ptr<State>& ProcessState() {
    static auto* state = new std::shared_ptr<State>(std::make_shared<State>());
    return *state;
}

// The last world asked about and its trace (null: none yet), so that the
// many "is anyone listening?" questions of a frame skip the service lookup.
struct LastTrace {
    const World* world = nullptr;
    State* state = nullptr;
};
LastTrace g_last;
// Sinks installed anywhere: while there are none (most frames of a game or a
// benchmark), asking costs one compare.
int g_sinks = 0;

void Install(State& state, Sink sink) {
    g_sinks += (sink ? 1 : 0) - (state.sink ? 1 : 0);
    state.sink = std::move(sink);
}

WorldTrace::WorldTrace(World& world) {
    state->world = &world;
    g_last = {&world, state.get()};
}

WorldTrace::~WorldTrace() {
    // A later world may sit at the same address.
    if (g_last.world == state->world) g_last = {};
    state->world = nullptr;
    Install(*state, nullptr);
}

State* Find(const World& world) {
    if (g_sinks == 0) return nullptr;
    if (g_last.world != &world) {
        const WorldTrace* t = world.FindService<WorldTrace>();
        g_last = {&world, t ? t->state.get() : nullptr};
    }
    return g_last.state;
}

State& Own(World& world) { return *world.Service<WorldTrace>().state; }

State* CurrentState() {
    const World* world = World::Current();
    return world ? Find(*world) : ProcessState().get();
}

void Write(const State& state, std::string_view event, nlohmann::json& fields) {
    nlohmann::json line = nlohmann::json::object();
    const World* world = state.world;
    // Rounded to the microsecond so that traces compare across runs as text.
    line["t"] = world ? std::round(world->GetClock().time * 1e6) / 1e6 : 0.0;
    line["frame"] = world ? world->GetClock().frameCount : 0;
    line["event"] = event;
    for (auto& [key, value] : fields.items()) line[key] = std::move(value);
    state.sink(line);
}

// Installed once a world asks for class-wide events; writes into the trace
// of the world whose frame raised one, if that world asked.
void TraceClassEvent(const EventTraceName& name) {
    const World* world = World::Current();
    State* state = world ? Find(*world) : nullptr;
    if (!state || !state->classEvents || !state->sink) return;
    nlohmann::json fields = {{"type", name.type}, {"name", name.name}};
    Write(*state, "classEvent", fields);
}

// A run that traces puts the process's trace back as it was, and the
// class-wide event hook with it.
[[maybe_unused]] const bool kSessionSetting = Session::Register(
    "trace",
    [] {
        return [sink = ProcessState()->sink, raise = ::Engine::Detail::traceEventRaise] {
            Install(*ProcessState(), sink);
            ::Engine::Detail::traceEventRaise = raise;
        };
    },
    [] {
        return std::string(ProcessState()->sink ? "on" : "off") +
               (::Engine::Detail::traceEventRaise ? ", class-wide events" : "");
    });
} // namespace

bool Anywhere() { return g_sinks > 0; }

bool Enabled(const World& world) {
    const State* s = Find(world);
    return s && s->sink;
}

void SetSink(World& world, Sink sink) { Install(Own(world), std::move(sink)); }

Sink GetSink(const World& world) {
    const State* s = Find(world);
    return s ? s->sink : Sink();
}

void Emit(const World& world, std::string_view event, nlohmann::json fields) {
    const State* s = Find(world);
    if (s && s->sink) Write(*s, event, fields);
}

void SetClassEvents(World& world, bool on) {
    Own(world).classEvents = on;
    if (on) ::Engine::Detail::traceEventRaise = TraceClassEvent;
}

bool Enabled() {
    const State* s = CurrentState();
    return s && s->sink;
}

void SetSink(Sink sink) {
    if (World* world = World::Current()) SetSink(*world, std::move(sink));
    else Install(*ProcessState(), std::move(sink));
}

Sink GetSink() {
    const State* s = CurrentState();
    return s ? s->sink : Sink();
}

void Emit(std::string_view event, nlohmann::json fields) {
    const State* s = CurrentState();
    if (s && s->sink) Write(*s, event, fields);
}

// ---- Handles and captures -----------------------------------------------------------

Handle::Handle(World& world) : m_state(world.Service<WorldTrace>().state) {}

Handle Handle::Process() { return Handle(std::weak_ptr<State>(ProcessState())); }

bool Handle::Emit(std::string_view event, nlohmann::json fields) const {
    const std::shared_ptr<State> s = m_state.lock();
    if (!s) return false;
    if (s->sink) Write(*s, event, fields);
    return true;
}

void Handle::SetSink(Sink sink) const {
    if (const std::shared_ptr<State> s = m_state.lock()) Install(*s, std::move(sink));
}

Capture::Capture() {
    World* world = World::Current();
    m_trace = world ? Handle(*world) : Handle::Process();
    m_trace.SetSink([this](const nlohmann::json& line) { m_lines.push_back(line); });
}

Capture::Capture(World& world) : m_trace(world) {
    m_trace.SetSink([this](const nlohmann::json& line) { m_lines.push_back(line); });
}

Capture::~Capture() { m_trace.SetSink({}); }

std::vector<nlohmann::json> Capture::Of(std::string_view event) const {
    std::vector<nlohmann::json> out;
    for (const auto& l : m_lines)
        if (l.value("event", "") == event) out.push_back(l);
    return out;
}

} // namespace Engine::Trace
