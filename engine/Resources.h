#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lumo {

// App resources under assets/Resources, by path without extension ("Levels/12").
class Resources {
public:
    // The text of Resources/<path>.json (or .txt); nullopt, with a warning naming it, if missing.
    static std::optional<std::string> LoadText(std::string_view path);
    static bool Exists(std::string_view path);
    // Names (without extension) of the files directly in a folder, sorted.
    static std::vector<std::string> List(std::string_view folder);
};

// An asynchronous read of a streaming asset (assets/StreamingAssets/<path>), with a time-out
// on real time, answered on a later frame. Main thread only; poll IsDone from a routine (WaitUntil).
class WebRequest {
public:
    static std::shared_ptr<WebRequest> Get(std::string relativePath, float timeoutSeconds);
    bool IsDone() const;  // finished, failed or timed out
    bool Succeeded() const;
    std::string Text() const;
    std::string Error() const;
    // Tests: every request takes at least this long (seconds of real time) before it finishes.
    static void SetArtificialDelay(float seconds);

    struct State;
    explicit WebRequest(std::shared_ptr<State> state) : state(std::move(state)) {}

private:
    std::shared_ptr<State> state;
};

}  // namespace Lumo
