// The diagnostic log: three levels and pluggable sinks (stderr by default).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

const char* ToString(LogLevel level);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

namespace Log {
void Write(LogLevel level, std::string_view text);
inline void Info(std::string_view text) { Write(LogLevel::Info, text); }
inline void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
inline void Error(std::string_view text) { Write(LogLevel::Error, text); }

// Sinks are not owned; remove a sink before it is destroyed.
void AddSink(LogSink* sink);
void RemoveSink(LogSink* sink);
// The stderr sink is on by default; headless runs that print a trace turn it off.
void SetStderrEnabled(bool enabled);
// Lowest level that reaches stderr (the capture sinks see everything).
void SetStderrLevel(LogLevel level);
} // namespace Log

// Collects log lines while it lives; tests read them.
class LogCapture final : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    explicit LogCapture(bool silenceStderr = true);
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(LogLevel level, std::string_view text) override;
    const std::vector<Line>& Lines() const { return m_lines; }
    // True when some line at `level` contains `fragment`.
    bool Contains(LogLevel level, std::string_view fragment) const;
    int Count(LogLevel level) const;
    void Clear() { m_lines.clear(); }

private:
    std::vector<Line> m_lines;
    bool m_silenced;
};

} // namespace Engine
