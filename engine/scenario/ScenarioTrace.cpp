// Sends the trace to a file or stdout, log lines included.
#include "engine/scenario/Scenario.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Engine::Scenario {

struct TraceWriter::Impl final : LogSink {
    std::mutex mutex;
    FILE* out = nullptr;
    bool owned = false;
    bool ok = true;
    bool finished = false;
    int writeError = 0; // errno of the first line that could not be written
    Trace::Handle world; // the world whose trace this writes
    void Line(const nlohmann::json& line) {
        std::lock_guard lock(mutex); // services log from their own threads
        const std::string s = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (std::fprintf(out, "%s\n", s.c_str()) < 0 && writeError == 0) writeError = errno ? errno : EIO;
    }
    // Through the world's trace, so that a run that counts its lines counts
    // these; with the world not there (yet, or any more) straight to the file.
    void Write(LogLevel level, std::string_view text) override {
        nlohmann::json fields = {{"level", ToString(level)}, {"text", std::string(text)}};
        if (world.Emit("log", fields)) return;
        fields["t"] = 0.0;
        fields["frame"] = 0;
        fields["event"] = "log";
        Line(fields);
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
    Log::AddSink(&impl);
    // The log is in the trace; stderr keeps only what needs attention.
    Log::SetStderrLevel(LogLevel::Warning);
}

TraceWriter::~TraceWriter() {
    std::string why;
    Finish(why);
}

bool TraceWriter::Ok() const { return m_impl->ok; }

void TraceWriter::Attach(World& world) {
    Impl& impl = *m_impl;
    if (!impl.ok || impl.finished) return;
    impl.world.SetSink({});
    impl.world = Trace::Handle(world);
    impl.world.SetSink([&impl](const nlohmann::json& line) { impl.Line(line); });
}

bool TraceWriter::Finish(std::string& why) {
    Impl& impl = *m_impl;
    if (!impl.ok || impl.finished) return impl.writeError == 0;
    impl.finished = true;
    Log::RemoveSink(&impl);
    Log::SetStderrLevel(LogLevel::Info);
    impl.world.SetSink({});
    impl.world = {};
    // Lines sit in the stream's buffer until here: a full disk shows only now.
    if (std::fflush(impl.out) != 0 && impl.writeError == 0) impl.writeError = errno ? errno : EIO;
    if (impl.owned && std::fclose(impl.out) != 0 && impl.writeError == 0) impl.writeError = errno ? errno : EIO;
    if (impl.writeError == 0) return true;
    why = std::strerror(impl.writeError);
    return false;
}

} // namespace Engine::Scenario
