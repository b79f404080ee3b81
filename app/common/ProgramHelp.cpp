/*
 * Turns one program's description into terminal help, a man page and a version line, and words its
 * usage errors. HelpText and ManPage walk the same fields: the first lays them out in columns
 * through Wrap and TermLine, the second escapes them with Roff and leaves line filling to the man
 * formatter. AnswerStandardOption picks one of the three texts and prints it, while the error
 * methods all end in UsageError. The description is only read, so the methods can be called in any
 * order.
 */
#include "ProgramHelp.h"

#include <cctype>
#include <cstdio>
#include <iostream>

namespace Fondant::App {

namespace {

constexpr size_t Width = 79;
constexpr size_t TermColumn = 24;  // where option and entry texts start in --help

// Words of `text` laid out in lines of at most Width columns, every line after the first
// indented by `indent`, the first continuing at column `column`. With `keepGroups` a
// bracketed group ("[--runs R]") counts as one word, so a usage line never breaks inside one.
std::string Wrap(std::string_view text, size_t indent, size_t column, bool keepGroups = false) {
    std::string out;
    // Column where the next character lands. While it equals `column` no word has been placed, so
    // neither a break nor a space goes in front. The callers here pass equal `indent` and
    // `column`, so the same test fits continuation lines.
    size_t at = column;
    size_t start = 0;
    while (start < text.size()) {
        if (text[start] == ' ') {
            ++start;
            continue;
        }
        size_t end = start;
        // Brackets open at `end`. Above zero, a space doesn't end the word: "[--runs R] FILE"
        // gives "[--runs R]", then "FILE".
        int depth = 0;
        while (end < text.size() && (depth > 0 || text[end] != ' ')) {
            if (keepGroups) {
                depth += text[end] == '[' ? 1 : text[end] == ']' ? -1 : 0;
            }
            ++end;
        }
        const std::string_view word = text.substr(start, end - start);
        // The 1 is the space before the word. At column 70 a word of 8 ends at 79 and stays, one
        // of 9 moves down. A word longer than a whole line is not split and runs past the width.
        if (at > column && at + 1 + word.size() > Width) {
            out += '\n';
            out.append(indent, ' ');
            at = indent;
        } else if (at > column) {
            out += ' ';
            ++at;
        }
        out += word;
        at += word.size();
        start = end;
    }
    return out;
}

// "  TERM" then the text in the right-hand column, or on the next line when the term is long.
std::string TermLine(const std::string& term, const std::string& text) {
    std::string line = "  " + term;
    // Term and text need two spaces between them: a term of 20 characters makes a line of 22 and
    // still fits, one of 21 sends its text to the next line.
    if (line.size() + 2 > TermColumn) {
        line += '\n';
        line.append(TermColumn, ' ');
    } else {
        line.append(TermColumn - line.size(), ' ');
    }
    return line + Wrap(text, TermColumn, TermColumn) + "\n";
}

std::string OptionTerm(const HelpOption& option) {
    return option.value.empty() ? option.name : option.name + " " + option.value;
}

// Both the help text and the man page take their wording from here, so a default of 4 reads
// "(default: 4)" in each.
std::string OptionText(const HelpOption& option) {
    return option.defaultValue.empty() ? option.text
                                       : option.text + " (default: " + option.defaultValue + ")";
}

// Text made safe for roff: backslashes and hyphens escaped, no line taken for a request.
std::string Roff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    // A leading period or apostrophe would start a roff request, so the zero-width \& goes in
    // front: ".config" becomes "\&.config". It is added after the loop, or its own backslash would
    // be escaped.
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) {
        out.insert(0, "\\&");
    }
    return out;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // toupper is undefined for negative values other than EOF, so a plain char has to be cast
        // first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

std::string_view ProgramHelp::Version() {
    return FONDANT_VERSION;
}

std::vector<HelpOption> ProgramHelp::StandardOptions() {
    return {{"-h, --help", "", "show this help and exit", ""},
            {"--version", "", "print the version and exit", ""},
            {"--man", "", "print this help as a man page and exit", ""}};
}

std::string ProgramHelp::HelpText() const {
    std::string out;
    for (size_t i = 0; i < synopsis.size(); ++i) {
        // Both leads are seven characters, which lines further usage lines up under the first.
        // With the name "fondant-bot" the lead takes 19 columns, and wrapped text continues there.
        const std::string lead = (i == 0 ? "usage: " : "       ") + name + " ";
        out += lead + Wrap(synopsis[i], lead.size(), lead.size(), true) + "\n";
    }
    out += "\n" + Wrap(name + ": " + summary, 0, 0) + "\n";
    for (const std::string& paragraph : description) {
        out += "\n" + Wrap(paragraph, 0, 0) + "\n";
    }
    out += "\nOptions:\n";
    for (const HelpOption& option : options) {
        out += TermLine(OptionTerm(option), OptionText(option));
    }
    for (const HelpOption& option : StandardOptions()) {
        out += TermLine(OptionTerm(option), OptionText(option));
    }
    for (const HelpSection& section : sections) {
        out += "\n" + section.title + ":\n";
        for (const HelpEntry& entry : section.entries) {
            out += TermLine(entry.term, entry.text);
        }
    }
    if (!examples.empty()) {
        out += "\nExamples:\n";
        for (const HelpEntry& example : examples) {
            out += "  " + example.term + "\n      " + Wrap(example.text, 6, 6) + "\n";
        }
    }
    if (!exitCodes.empty()) {
        out += "\nExit status:\n";
        for (const HelpEntry& code : exitCodes) {
            out += TermLine(code.term, code.text);
        }
    }
    return out;
}

std::string ProgramHelp::ManPage() const {
    std::string out = ".TH " + Roff(Upper(name)) + " " + std::to_string(manSection) + " \"\" \"Fondant " +
                      std::string(Version()) + "\" \"Fondant\"\n";
    out += ".SH NAME\n" + Roff(name) + " \\- " + Roff(summary) + "\n";
    out += ".SH SYNOPSIS\n";
    for (const std::string& line : synopsis) {
        // Without .br roff would fill the next usage line onto this one. An empty synopsis line
        // adds nothing, since a blank source line would show as vertical space.
        out += ".B " + Roff(name) + "\n" + (line.empty() ? "" : Roff(line) + "\n") + ".br\n";
    }
    std::string sentence = summary;
    // Calling front() on an empty string is undefined. Only this copy gets a capital; the NAME
    // line keeps the summary as given.
    if (!sentence.empty()) {
        sentence.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence.front())));
    }
    out += ".SH DESCRIPTION\n" + Roff(sentence) + ".\n";
    for (const std::string& paragraph : description) {
        out += ".PP\n" + Roff(paragraph) + "\n";
    }
    out += ".SH OPTIONS\n";
    auto optionItem = [&](const HelpOption& option) {
        // .TP takes the line after it as the tag and what follows as the indented text, so the
        // order matters. .BI joins its arguments without a space, hence the one inside the first
        // quotes.
        out += ".TP\n" +
               (option.value.empty() ? ".B " + Roff(option.name)
                                     : ".BI \"" + Roff(option.name) + " \" \"" + Roff(option.value) + "\"") +
               "\n" + Roff(OptionText(option)) + "\n";
    };
    for (const HelpOption& option : options) {
        optionItem(option);
    }
    for (const HelpOption& option : StandardOptions()) {
        optionItem(option);
    }
    for (const HelpSection& section : sections) {
        out += ".SH " + Roff(Upper(section.title)) + "\n";
        for (const HelpEntry& entry : section.entries) {
            out += ".TP\n.B " + Roff(entry.term) + "\n" + Roff(entry.text) + "\n";
        }
    }
    if (!examples.empty()) {
        out += ".SH EXAMPLES\n";
        for (const HelpEntry& example : examples) {
            out += ".TP\n.B " + Roff(example.term) + "\n" + Roff(example.text) + "\n";
        }
    }
    if (!exitCodes.empty()) {
        out += ".SH EXIT STATUS\n";
        for (const HelpEntry& code : exitCodes) {
            out += ".TP\n.B " + Roff(code.term) + "\n" + Roff(code.text) + "\n";
        }
    }
    return out;
}

std::string ProgramHelp::VersionText() const {
    return name + " (Fondant) " + std::string(Version()) + "\n";
}

std::optional<int> ProgramHelp::AnswerStandardOption(std::string_view arg) const {
    std::string text;
    if (arg == "--help" || arg == "-h") {
        text = HelpText();
    } else if (arg == "--version") {
        text = VersionText();
    } else if (arg == "--man") {
        text = ManPage();
    } else {
        return std::nullopt;
    }
    // Flushing before the test brings a failed write, such as one to a full disk, into the stream
    // state, so the exit status becomes 1.
    std::cout << text << std::flush;
    return std::cout ? 0 : 1;
}

// The other error methods only word their message and pass it here, which keeps prefix, hint and
// status in one place: "fondant-bot: unknown option --x (see fondant-bot --help)".
int ProgramHelp::UsageError(std::string_view message) const {
    std::cerr << name << ": " << message << " (see " << name << " --help)\n";
    return 2;
}

int ProgramHelp::UnknownOption(std::string_view arg) const {
    return UsageError("unknown option " + std::string(arg));
}

int ProgramHelp::MissingValue(std::string_view option) const {
    return UsageError(std::string(option) + " needs a value");
}

int ProgramHelp::BadValue(std::string_view option, std::string_view value) const {
    return UsageError("bad value for " + std::string(option) + ": " + std::string(value));
}

}  // namespace Fondant::App
