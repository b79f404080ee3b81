/*
 * Turns one line of a script into a command or an error message. ParseLine cuts the comment,
 * lower-cases the first word and lets it choose a branch; the branch checks its arguments before
 * the finished command is stored in the result. Comment cutting and text splitting both treat a
 * backslash inside quotes as an escape, and they have to agree on that, or a quotation would end
 * in different places. No state is kept between lines; the line number goes into the messages and
 * the command.
 */
#include "ScriptCommand.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace Fondant::App {

namespace {

// Plain ASCII, independent of the locale, and without the undefined behaviour of std::isspace for
// negative chars. Including \r lets scripts with Windows line ends parse.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Bytes outside A to Z pass unchanged, so UTF-8 text stays intact.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

// The line up to its comment: a '#' outside double quotes. Nothing when a quote is left open.
std::optional<std::string_view> WithoutComment(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Steps over the escaped character, so \" does not close the quotes: type "a \" # b" #
        // note is cut at the second #. Outside quotes a backslash means nothing.
        if (quoted && c == '\\' && i + 1 < line.size()) {
            ++i;
        } else if (c == '"') {
            // Quotes count anywhere in the line, so press 5" pipe is refused as unclosed.
            quoted = !quoted;
        } else if (c == '#' && !quoted) {
            return line.substr(0, i);
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    return line;
}

bool ParseWhole(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    // from_chars takes no leading space or plus sign and reports overflow through ec; comparing
    // ptr with end refuses leftovers such as 12x.
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

bool ParseSeconds(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    // Fixed format refuses 1e3. from_chars would still accept inf and nan, which can arrive after
    // a quoted text, so the result must also be finite.
    const auto [ptr, ec] = std::from_chars(text.data(), end, out, std::chars_format::fixed);
    return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(out);
}

// Looks at the characters alone, so 1-2 counts as well: press Level 1-2 is split and then refused
// by ParseWhole, and the text needs quotes to be taken whole.
bool LooksNumeric(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
    });
}

// "TEXT [NUMBER]": TEXT in double quotes (\" and \\ inside), or the words of the line, the last
// of which is the number when it looks like one and is not the only word.
struct TextAndNumber {
    std::string text;
    std::string number;  // empty when none was given
    std::string error;
};

TextAndNumber SplitTextAndNumber(std::string_view rest, bool allowNumber) {
    TextAndNumber out;
    if (!rest.empty() && rest.front() == '"') {
        size_t i = 1;
        for (; i < rest.size() && rest[i] != '"'; ++i) {
            if (rest[i] == '\\' && i + 1 < rest.size()) {
                ++i;
            }
            out.text += rest[i];
        }
        // i is at the closing quote, or at the end if there was none; the clamp keeps substr from
        // throwing in the second case.
        const std::string_view after = Trim(rest.substr(std::min(rest.size(), i + 1)));
        if (after.empty()) {
            return out;
        }
        if (!allowNumber || after.find_first_of(" \t") != std::string_view::npos) {
            out.error = "unexpected \"" + std::string(after) + "\" after the quoted text";
        } else {
            out.number = after;
        }
        return out;
    }
    // press Level 12 becomes the text Level and the number 12, while press 12 has no space to
    // split at and keeps 12 as its text.
    const size_t lastSpace = rest.find_last_of(" \t");
    if (allowNumber && lastSpace != std::string_view::npos && LooksNumeric(rest.substr(lastSpace + 1))) {
        out.number = rest.substr(lastSpace + 1);
        out.text = Trim(rest.substr(0, lastSpace));
    } else {
        out.text = rest;
    }
    return out;
}

// Names are lower case because KeyNamed lowers its input before comparing. The size must equal the
// number of rows: spare elements would have an empty name, and key with nothing after it would
// match one.
constexpr std::array<std::pair<std::string_view, Lumo::Key>, 16> KeyNames{{
    {"escape", Lumo::Key::Escape},
    {"enter", Lumo::Key::Return},
    {"return", Lumo::Key::Return},
    {"tab", Lumo::Key::Tab},
    {"left", Lumo::Key::Left},
    {"right", Lumo::Key::Right},
    {"up", Lumo::Key::Up},
    {"down", Lumo::Key::Down},
    {"f11", Lumo::Key::F11},
    {"space", Lumo::Key::Space},
    {"backspace", Lumo::Key::Backspace},
    {"delete", Lumo::Key::Delete},
    {"home", Lumo::Key::Home},
    {"end", Lumo::Key::End},
    {"pageup", Lumo::Key::PageUp},
    {"pagedown", Lumo::Key::PageDown},
}};

}  // namespace

std::optional<Lumo::Key> ScriptCommand::KeyNamed(std::string_view name) {
    const std::string lower = Lower(name);
    for (const auto& [keyName, key] : KeyNames) {
        if (keyName == lower) {
            return key;
        }
    }
    return std::nullopt;
}

ParsedLine ScriptCommand::ParseLine(std::string_view line, int lineNumber) {
    ParsedLine parsed;
    // A failed line returns before the command is stored, so it carries just the error. A blank
    // line or pure comment carries neither.
    const auto fail = [&parsed, lineNumber](const std::string& message) {
        parsed.error = "line " + std::to_string(lineNumber) + ": " + message;
        return parsed;
    };
    const std::optional<std::string_view> uncommented = WithoutComment(line);
    if (!uncommented) {
        return fail("a double quote is not closed");
    }
    const std::string_view body = Trim(*uncommented);
    if (body.empty()) {
        return parsed;
    }
    // find_first_of gives npos for a lone word; the min turns that into the length, so the second
    // substr yields an empty rest instead of throwing.
    const size_t nameEnd = std::min(body.size(), body.find_first_of(" \t"));
    const std::string name = Lower(body.substr(0, nameEnd));
    const std::string_view rest = Trim(body.substr(nameEnd));

    ScriptCommand command;
    command.line = lineNumber;
    command.source = body;

    if (name == "wait-scene" || name == "wait-text" || name == "press") {
        const bool press = name == "press";
        command.kind = press ? Kind::Press : name == "wait-scene" ? Kind::WaitScene : Kind::WaitText;
        TextAndNumber split = SplitTextAndNumber(rest, true);
        if (!split.error.empty()) {
            return fail(name + ": " + split.error);
        }
        if (split.text.empty()) {
            return fail(name + " needs " + (command.kind == Kind::WaitScene ? "a scene name" : "a text"));
        }
        if (command.kind == Kind::WaitScene && split.text.find_first_of(" \t") != std::string::npos) {
            return fail("wait-scene: a scene name is one word, not \"" + split.text + "\"");
        }
        command.text = std::move(split.text);
        if (!split.number.empty() && press) {
            // Without a number the command keeps its default index. The limit is repeated as text
            // in the message, as are those for seconds and frames in theirs, so change both.
            if (!ParseWhole(split.number, command.index) || command.index < 1 || command.index > 1000) {
                return fail("press: \"" + split.number + "\" is not a button number from 1 to 1000");
            }
        } else if (!split.number.empty()) {
            if (!ParseSeconds(split.number, command.seconds) || command.seconds <= 0 ||
                command.seconds > MaxWaitSeconds) {
                return fail(name + ": \"" + split.number +
                            "\" is not a number of seconds above 0 and at most 86400");
            }
        }
    } else if (name == "type") {
        command.kind = Kind::Type;
        // No number is split off here, so type abc 12 types all of it.
        TextAndNumber split = SplitTextAndNumber(rest, false);
        if (!split.error.empty()) {
            return fail("type: " + split.error);
        }
        if (split.text.empty()) {
            return fail("type needs a text");
        }
        command.text = std::move(split.text);
    } else if (name == "key") {
        command.kind = Kind::Key;
        const std::optional<Lumo::Key> key = KeyNamed(rest);
        if (!key) {
            return fail("key: \"" + std::string(rest) +
                        "\" is not a key (Escape, Enter, Tab, Left, Right, Up, Down, F11, Space, Backspace, "
                        "Delete, Home, End)");
        }
        command.key = *key;
    } else if (name == "frames") {
        command.kind = Kind::Frames;
        // Zero frames is valid, unlike zero seconds for a wait.
        if (!ParseWhole(rest, command.frames) || command.frames < 0 || command.frames > MaxFrames) {
            return fail("frames: \"" + std::string(rest) + "\" is not a number of frames from 0 to 10000000");
        }
    } else if (name == "print") {
        command.kind = Kind::Print;
        const std::string what = Lower(rest);
        if (what == "coins") {
            command.value = Value::Coins;
        } else if (what == "lives") {
            command.value = Value::Lives;
        } else if (what == "level") {
            command.value = Value::Level;
        } else if (what == "scene") {
            command.value = Value::Scene;
        } else if (what == "texts") {
            command.value = Value::Texts;
        } else {
            return fail("print: \"" + std::string(rest) + "\" is not coins, lives, level, scene or texts");
        }
    } else if (name == "disk") {
        command.kind = Kind::Disk;
        const std::string state = Lower(rest);
        if (state != "full" && state != "ok") {  // not the seam's
            return fail("disk: \"" + std::string(rest) + "\" is not full or ok");
        }
        command.diskFull = state == "full";
    } else if (name == "quit") {
        command.kind = Kind::Quit;
        if (!rest.empty()) {
            return fail("quit takes nothing after it");
        }
    } else {
        return fail("unknown command \"" + name +
                    "\" (wait-scene, wait-text, press, type, key, frames, print, disk, quit)");
    }
    parsed.command = std::move(command);
    return parsed;
}

}  // namespace Fondant::App
