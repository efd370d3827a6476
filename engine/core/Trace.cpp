#include "engine/core/Trace.h"

#include "engine/core/Event.h"
#include "engine/core/Session.h"
#include "engine/core/World.h"

namespace Engine::Trace {
namespace {
Sink& CurrentSink() {
    static Sink sink;
    return sink;
}
} // namespace

// A run that traces puts the trace back as it was, class-wide events included.
[[maybe_unused]] const bool kSessionSetting = Session::Register(
    "trace",
    [] {
        return [sink = CurrentSink(), raise = ::Engine::Detail::traceEventRaise] {
            CurrentSink() = sink;
            ::Engine::Detail::traceEventRaise = raise;
        };
    },
    [] {
        return std::string(CurrentSink() ? "on" : "off") + (::Engine::Detail::traceEventRaise ? ", class-wide events" : "");
    });

bool Enabled() { return static_cast<bool>(CurrentSink()); }

void SetSink(Sink sink) { CurrentSink() = std::move(sink); }

Sink GetSink() { return CurrentSink(); }

void Emit(std::string_view event, nlohmann::json fields) {
    Sink& sink = CurrentSink();
    if (!sink) return;
    nlohmann::json line = nlohmann::json::object();
    const World* world = World::Current();
    // Rounded to the microsecond so that traces compare across runs as text.
    line["t"] = world ? std::round(world->GetClock().time * 1e6) / 1e6 : 0.0;
    line["frame"] = world ? world->GetClock().frameCount : 0;
    line["event"] = event;
    for (auto& [key, value] : fields.items()) line[key] = value;
    sink(line);
}

Capture::Capture() {
    SetSink([this](const nlohmann::json& line) { m_lines.push_back(line); });
}
Capture::~Capture() { SetSink({}); }

std::vector<nlohmann::json> Capture::Of(std::string_view event) const {
    std::vector<nlohmann::json> out;
    for (const auto& l : m_lines)
        if (l.value("event", "") == event) out.push_back(l);
    return out;
}

} // namespace Engine::Trace
