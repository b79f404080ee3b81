/*
 * Hands log lines to the installed sink or, when there is none, prints those at or above a minimum
 * level to stderr. Sink and level are shared by all threads under one mutex, which Write holds
 * only while it copies the sink or prints. LogCapture installs a sink that gathers lines in a
 * state with its own mutex, which its queries lock too, and puts the former sink back when it
 * ends.
 */
#include "Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace Lumo {

namespace {
std::mutex gLogMutex;
Log::Sink gSink;
LogLevel gStderrLevel = LogLevel::Info;

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    Sink sink;
    {
        std::lock_guard lock(gLogMutex);
        sink = gSink;
        if (!sink && level >= gStderrLevel) {
            // The length is passed along because a string_view need not end in a null byte.
            std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
        }
    }
    // The sink runs outside the lock: it may log or take locks of its own.
    if (sink) {
        sink(level, std::string(message));
    }
}

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(gLogMutex);
    Sink previous = std::move(gSink);
    gSink = std::move(sink);
    return previous;
}

void Log::SetStderrLevel(LogLevel level) {
    std::lock_guard lock(gLogMutex);
    gStderrLevel = level;
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<LogEntry> entries;
};

LogCapture::LogCapture() : state(new State) {
    State* s = state;
    // The former sink is kept for the destructor, so overlapping captures must end in reverse
    // order of creation; otherwise the later one would bring back a sink whose state is gone.
    previous = Log::SetSink([s](LogLevel level, const std::string& message) {
        std::lock_guard lock(s->mutex);
        s->entries.push_back({level, message});
    });
}

LogCapture::~LogCapture() {
    // Must come before the delete, so that lines written from here on no longer reach the state.
    Log::SetSink(std::move(previous));
    delete state;
}

std::vector<LogEntry> LogCapture::Entries() const {
    // The copy is made under the lock, so the caller can walk it while other threads go on
    // logging.
    std::lock_guard lock(state->mutex);
    return state->entries;
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(state->mutex);
    return std::any_of(state->entries.begin(), state->entries.end(),
                       [&](const LogEntry& e) { return e.message.find(fragment) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(state->mutex);
    return std::any_of(state->entries.begin(), state->entries.end(), [&](const LogEntry& e) {
        return e.level == level && e.message.find(fragment) != std::string::npos;
    });
}

size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(state->mutex);
    return static_cast<size_t>(
        std::count_if(state->entries.begin(), state->entries.end(), [&](const LogEntry& e) { return e.level == level; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(state->mutex);
    state->entries.clear();
}

}  // namespace Lumo
