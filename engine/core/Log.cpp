/*
 * Fans each log line out to stderr and to the registered sinks. Process-wide state sits behind one
 * mutex, so services can log from their own threads and lines go out one at a time. LogCapture is
 * itself a sink: it registers on construction, collects lines, and unregisters on destruction,
 * optionally keeping stderr quiet in between.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace Engine {

const char* ToString(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

namespace {
struct LogState {
    std::mutex mutex; // services log from their own threads
    std::vector<LogSink*> sinks;
    // A count, not a flag, so silencing nests: two silencing captures bring it to 2, and stderr
    // stays quiet until both have ended.
    int stderrDisabled = 0;
    LogLevel stderrLevel = LogLevel::Info;
};
// Built on first use, so code that logs during static initialization finds it ready.
LogState& State() {
    static LogState state;
    return state;
}
} // namespace

namespace Log {
// The mutex is held while the sinks run and is not recursive, so a sink's Write must not log or
// add or remove sinks.
void Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Levels compare in enum order, Info lowest. The threshold applies to stderr alone; sinks get
    // every line.
    if (s.stderrDisabled == 0 && level >= s.stderrLevel) {
        // A string_view need not end in a null, hence the explicit length.
        std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
    }
    for (LogSink* sink : s.sinks) sink->Write(level, text);
}
void AddSink(LogSink* sink) {
    std::lock_guard lock(State().mutex);
    State().sinks.push_back(sink);
}
void RemoveSink(LogSink* sink) {
    std::lock_guard lock(State().mutex);
    auto& v = State().sinks;
    // Drops every entry for this sink, even if it was added twice; an unknown pointer changes
    // nothing.
    v.erase(std::remove(v.begin(), v.end(), sink), v.end());
}
void SetStderrEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().stderrDisabled += enabled ? -1 : 1;
    // Without the floor, a surplus enable would leave -1, and the next disable would only reach 0
    // and silence nothing.
    State().stderrDisabled = std::max(0, State().stderrDisabled);
}
void SetStderrLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().stderrLevel = level;
}
} // namespace Log

LogCapture::LogCapture(bool silenceStderr) : m_silenced(silenceStderr) {
    if (m_silenced) Log::SetStderrEnabled(false);
    Log::AddSink(this);
}
LogCapture::~LogCapture() {
    // Takes the same mutex as Log::Write, so once it returns no thread is still writing into this
    // capture.
    Log::RemoveSink(this);
    if (m_silenced) Log::SetStderrEnabled(true);
}
void LogCapture::Write(LogLevel level, std::string_view text) { m_lines.push_back({level, std::string(text)}); }
bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    return std::any_of(m_lines.begin(), m_lines.end(), [&](const Line& l) {
        return l.level == level && l.text.find(fragment) != std::string::npos;
    });
}
int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(), [&](const Line& l) { return l.level == level; }));
}

} // namespace Engine
