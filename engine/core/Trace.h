// The run trace: one JSON object per observable event (SceneEvents raised,
// log lines, scene loads, objects shown and hidden, texts set, sounds
// started, probes). Off unless a headless run or a test installs a sink.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string_view>

namespace Engine::Trace {

using Sink = std::function<void(const nlohmann::json& line)>;

bool Enabled();
// Installs the sink (an empty one turns the trace off).
void SetSink(Sink sink);
// The sink now installed (a run that also keeps the lines wraps it).
Sink GetSink();
// Adds "t" (scaled seconds), "frame" and "event" to `fields` and writes it.
void Emit(std::string_view event, nlohmann::json fields = nlohmann::json::object());

// Collects trace lines while it lives (tests read them).
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<nlohmann::json>& Lines() const { return m_lines; }
    std::vector<nlohmann::json> Of(std::string_view event) const;

private:
    std::vector<nlohmann::json> m_lines;
};

} // namespace Engine::Trace
