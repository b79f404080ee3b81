#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Lumo {

enum class LogLevel { Info, Warning, Error };

// The engine log. Safe to call from any thread; lines go to stderr unless a sink is set.
class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    using Sink = std::function<void(LogLevel, const std::string&)>;
    // Replaces the sink; returns the previous one. An empty sink restores stderr.
    static Sink SetSink(Sink sink);
    // Below this level nothing reaches stderr (sinks still get everything).
    static void SetStderrLevel(LogLevel level);
};

struct LogEntry {
    LogLevel level;
    std::string message;
};

// Collects every log line while it lives; tests assert on it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    size_t Count(LogLevel level) const;
    void Clear();

private:
    struct State;
    State* state;
    Log::Sink previous;
};

}  // namespace Lumo
