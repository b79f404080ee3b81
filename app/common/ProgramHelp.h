#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Fondant::App {

struct HelpOption {
    std::string name;          // "--levels", or "-j, --jobs"
    std::string value;         // "LIST"; empty for a switch
    std::string text;          // what it does
    std::string defaultValue;  // shown as "(default: ...)"; empty when there is none
};

struct HelpEntry {
    std::string term;  // a command, an exit code, a variable
    std::string text;
};

struct HelpSection {
    std::string title;  // "Files", "Environment"
    std::vector<HelpEntry> entries;
};

// One program's own description. --help prints it as text, --man as a man page, so the two
// never tell different stories.
struct ProgramHelp {
    std::string name;                      // "fondant-bot"
    int manSection = 1;                    // 6 for the game, 1 for the tools
    std::string summary;                   // one line: what the program does
    std::vector<std::string> synopsis;     // usage lines after the name, e.g. "[OPTIONS] FILE..."
    std::vector<std::string> description;  // paragraphs
    std::vector<HelpOption> options;       // --help, --version and --man are added by the helper
    std::vector<HelpSection> sections;     // further lists, e.g. files and environment
    std::vector<HelpEntry> examples;       // command line, what it does
    std::vector<HelpEntry> exitCodes;      // "0", "what it means"

    std::string HelpText() const;
    std::string ManPage() const;
    std::string VersionText() const;

    // Answers --help, -h, --version and --man: the exit status once it has printed, or nothing
    // when `arg` is none of them.
    std::optional<int> AnswerStandardOption(std::string_view arg) const;

    // One line on standard error naming the option, and the usage status 2.
    int UnknownOption(std::string_view arg) const;
    int MissingValue(std::string_view option) const;
    int BadValue(std::string_view option, std::string_view value) const;
    // Any other misuse: "name: <message> (see name --help)", status 2.
    int UsageError(std::string_view message) const;

    // The options every program answers, as they appear in its help.
    static std::vector<HelpOption> StandardOptions();
    static std::string_view Version();
};

}  // namespace Fondant::App
