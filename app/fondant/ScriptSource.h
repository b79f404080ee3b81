#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace Fondant::App {

// Where a game script's lines come from: a file, read whole before the game starts, or standard
// input, read on a thread of its own so the game keeps running while the writer is silent.
class ScriptSource {
public:
    enum class State { Line, Waiting, Ended };
    struct Next {
        State state = State::Ended;
        std::string text;
        int line = 0;  // 1-based
    };

    virtual ~ScriptSource() = default;
    // The next line if one is there; never blocks.
    virtual Next Poll() = 0;
    // The first line that cannot be read as a command ("line N: ..."), or "" when all can; only a
    // source that holds every line already can tell before it runs.
    virtual std::string FirstError() const { return {}; }

    static std::unique_ptr<ScriptSource> FromText(std::string text);
    // Empty and `error` set when the file cannot be read.
    static std::unique_ptr<ScriptSource> FromFile(const std::filesystem::path& path, std::string& error);
    static std::unique_ptr<ScriptSource> FromStandardInput();
};

}  // namespace Fondant::App
