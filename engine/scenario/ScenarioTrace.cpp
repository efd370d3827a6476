// Sends the trace to a file or stdout, log lines included.
#include "engine/scenario/Scenario.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <cstdio>
#include <mutex>

namespace Engine::Scenario {

struct TraceWriter::Impl final : LogSink {
    std::mutex mutex;
    FILE* out = nullptr;
    bool owned = false;
    bool ok = true;
    void Write(LogLevel level, std::string_view text) override {
        Trace::Emit("log", {{"level", ToString(level)}, {"text", std::string(text)}});
    }
};

TraceWriter::TraceWriter(const std::string& path) : m_impl(std::make_unique<Impl>()) {
    Impl& impl = *m_impl;
    if (path.empty() || path == "-") {
        impl.out = stdout;
    } else {
        impl.out = std::fopen(path.c_str(), "w");
        impl.owned = impl.out != nullptr;
        impl.ok = impl.out != nullptr;
    }
    if (!impl.ok) return;
    Trace::SetSink([&impl](const nlohmann::json& line) {
        std::lock_guard lock(impl.mutex); // services log from their own threads
        const std::string s = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::fprintf(impl.out, "%s\n", s.c_str());
    });
    Log::AddSink(&impl);
    // The log is in the trace; stderr keeps only what needs attention.
    Log::SetStderrLevel(LogLevel::Warning);
}

TraceWriter::~TraceWriter() {
    if (!m_impl->ok) return;
    Log::RemoveSink(m_impl.get());
    Log::SetStderrLevel(LogLevel::Info);
    Trace::SetSink({});
    std::fflush(m_impl->out);
    if (m_impl->owned) std::fclose(m_impl->out);
}

bool TraceWriter::Ok() const { return m_impl->ok; }

} // namespace Engine::Scenario
