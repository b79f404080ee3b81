#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/Input.h"

namespace Fondant::App {

// One line of a game script (fondant --script): what a test or a QA tool asks the game to do,
// the way a player would.
struct ScriptCommand {
    enum class Kind { WaitScene, WaitText, Press, Type, Key, Frames, Print, Disk, Quit };
    enum class Value { Coins, Lives, Level, Scene, Texts };

    static constexpr double DefaultWaitSeconds = 30;
    static constexpr double MaxWaitSeconds = 86400;
    static constexpr int MaxFrames = 10'000'000;

    Kind kind = Kind::Frames;
    std::string text;  // the scene, the text to look for or to type
    double seconds = DefaultWaitSeconds;
    int index = 1;   // press: the Nth matching button
    int frames = 0;  // frames
    Lumo::Key key = Lumo::Key::Return;
    Value value = Value::Coins;
    bool diskFull = false;  // disk: full or ok
    int line = 0;        // 1-based line of the script
    std::string source;  // the command as written, without its comment

    // Reads one line: a command, nothing (blank or comment only), or an error that names the
    // line and what is wrong with it.
    static struct ParsedLine ParseLine(std::string_view line, int lineNumber);

    // "escape" -> Escape; the names a script may give to `key`.
    static std::optional<Lumo::Key> KeyNamed(std::string_view name);
};

struct ParsedLine {
    std::optional<ScriptCommand> command;
    std::string error;
    bool Ok() const { return error.empty(); }
};

}  // namespace Fondant::App
