// Reading a game script: what each line means, and the clear error a bad line gets.
#include <gtest/gtest.h>

#include "ScriptCommand.h"
#include "ScriptSource.h"

namespace {

using Fondant::App::ScriptCommand;
using Kind = ScriptCommand::Kind;

// One row of accepted input: the raw script line, then the four parsed fields it must give. Rows
// that set neither seconds nor index still spell out the defaults, 30 and 1.
struct GoodLine {
    const char* line;
    Kind kind;
    const char* text;
    double seconds;
    int index;
};

TEST(ScriptCommandTest, ReadsEachCommandWithItsDefaultsAndOptions) {
    // A last word that is a number counts as an option only if some text is left before it. So
    // "press Buy 3" gives text Buy and index 3, but "press 12" keeps 12 as the text with index 1.
    // For wait-text the same position holds seconds. The type command has no option, so "code 5"
    // stays whole.
    const GoodLine cases[] = {
        {"wait-scene HomeScene", Kind::WaitScene, "HomeScene", 30, 1},
        {"  wait-scene HomeScene 2.5   # after sign-in", Kind::WaitScene, "HomeScene", 2.5, 1},
        {"wait-text Payment successful", Kind::WaitText, "Payment successful", 30, 1},
        {"WAIT-TEXT coins from your gift code 90", Kind::WaitText, "coins from your gift code", 90, 1},
        // A quoted text keeps its number, spaces and '#'.
        {"wait-text \"Level 5\"", Kind::WaitText, "Level 5", 30, 1},
        {"wait-text \"#1 \\\"best\\\"\" 4", Kind::WaitText, "#1 \"best\"", 4, 1},
        // A single word is the text, even when it is a number (a level on the map).
        {"press 12", Kind::Press, "12", 30, 1},
        {"press Buy 3", Kind::Press, "Buy", 30, 3},
        {"press \"Start over\"", Kind::Press, "Start over", 30, 1},
        {"type  sweet deal ", Kind::Type, "sweet deal", 30, 1},
        {"type \" 12 \"", Kind::Type, " 12 ", 30, 1},
        {"type code 5", Kind::Type, "code 5", 30, 1},
    };
    for (const GoodLine& c : cases) {
        const Fondant::App::ParsedLine parsed = ScriptCommand::ParseLine(c.line, 7);
        ASSERT_TRUE(parsed.Ok()) << c.line << ": " << parsed.error;
        // Ok() alone is not enough, because a comment line is also Ok() but has no command. The
        // ASSERT ends the test before the dereferences below.
        ASSERT_TRUE(parsed.command) << c.line;
        EXPECT_EQ(parsed.command->kind, c.kind) << c.line;
        EXPECT_EQ(parsed.command->text, c.text) << c.line;
        // Exact comparison of doubles works here because 2.5, 4, 30 and 90 have exact binary
        // forms.
        EXPECT_EQ(parsed.command->seconds, c.seconds) << c.line;
        EXPECT_EQ(parsed.command->index, c.index) << c.line;
        EXPECT_EQ(parsed.command->line, 7);
    }
}

TEST(ScriptCommandTest, ReadsKeysFramesPrintsAndQuit) {
    // The script word "enter" gives Key::Return. These checks dereference the command directly, so
    // each line used here must parse.
    EXPECT_EQ(ScriptCommand::ParseLine("key enter", 1).command->key, Lumo::Key::Return);
    EXPECT_EQ(ScriptCommand::ParseLine("key F11", 1).command->key, Lumo::Key::F11);
    EXPECT_EQ(ScriptCommand::ParseLine("key Escape", 1).command->key, Lumo::Key::Escape);
    // Zero is an accepted frame count; the bad-line table below covers -1 and a number too large.
    EXPECT_EQ(ScriptCommand::ParseLine("frames 0", 1).command->frames, 0);
    EXPECT_EQ(ScriptCommand::ParseLine("frames 120", 1).command->frames, 120);
    EXPECT_EQ(ScriptCommand::ParseLine("print Texts", 1).command->value, ScriptCommand::Value::Texts);
    EXPECT_EQ(ScriptCommand::ParseLine("print level", 1).command->value, ScriptCommand::Value::Level);
    EXPECT_EQ(ScriptCommand::ParseLine("quit # done", 1).command->kind, Kind::Quit);
    // The kept source drops the comment and the space before it, so "quit # done" is stored as
    // "quit".
    EXPECT_EQ(ScriptCommand::ParseLine("quit # done", 1).command->source, "quit");
    for (const char* nothing : {"", "   ", "# a comment", "\t# indented comment"}) {
        const Fondant::App::ParsedLine parsed = ScriptCommand::ParseLine(nothing, 1);
        // Blank and comment lines are a third outcome beside a command and an error: no error, yet
        // nothing to run.
        EXPECT_TRUE(parsed.Ok() && !parsed.command) << nothing;
    }
}

TEST(ScriptCommandTest, ABadLineNamesItsLineAndWhatIsWrong) {
    // Each row pairs a line with a fragment of its error. An unquoted last word that is a number
    // is judged as the option even when out of range, so "Gift 0" is an error and not a text.
    // After a closing quote, whatever follows is judged, which is why "soon" fails there.
    const std::pair<const char*, const char*> cases[] = {
        {"presss Buy", "line 4: unknown command \"presss\""},
        {"wait-scene", "line 4: wait-scene needs a scene name"},
        {"wait-scene Home Scene", "a scene name is one word"},
        {"wait-text Gift 0", "\"0\" is not a number of seconds"},
        {"wait-text Gift -3", "\"-3\" is not a number of seconds"},
        {"wait-text Gift 100000", "\"100000\" is not a number of seconds"},
        {"wait-text \"Gift\" soon", "\"soon\" is not a number of seconds"},
        {"type \"Gift\" 5", "unexpected \"5\" after the quoted text"},
        {"wait-text \"Gift", "line 4: a double quote is not closed"},
        {"press", "press needs a text"},
        {"press Buy 0", "\"0\" is not a button number"},
        {"press Buy 1.5", "\"1.5\" is not a button number"},
        {"type", "type needs a text"},
        {"type \"\"", "type needs a text"},
        {"key Shift", "\"Shift\" is not a key"},
        {"key", "\"\" is not a key"},
        {"frames", "is not a number of frames"},
        {"frames -1", "\"-1\" is not a number of frames"},
        {"frames 99999999999", "is not a number of frames"},
        {"print money", "\"money\" is not coins, lives, level, scene or texts"},
        {"quit now", "quit takes nothing after it"},
    };
    for (const auto& [line, message] : cases) {
        const Fondant::App::ParsedLine parsed = ScriptCommand::ParseLine(line, 4);
        EXPECT_FALSE(parsed.command) << line;
        EXPECT_NE(parsed.error.find(message), std::string::npos) << line << " -> " << parsed.error;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check.
        EXPECT_EQ(parsed.error.rfind("line 4: ", 0), 0u) << parsed.error;
    }
}

TEST(ScriptCommandTest, AFileNamesItsFirstBadLineBeforeAnythingRuns) {
    auto source =
        Fondant::App::ScriptSource::FromText("# buy once\nwait-scene HomeScene\n\npress Buy x y\nkey home\n");
    // "press Buy x y" is a good line, since its last word is no number and the whole rest becomes
    // the text.
    EXPECT_EQ(source->FirstError(), "");
    source = Fondant::App::ScriptSource::FromText("wait-scene HomeScene\npres Buy\nkey Hyper\n");
    EXPECT_EQ(source->FirstError().rfind("line 2: unknown command \"pres\"", 0), 0u) << source->FirstError();

    std::string error;
    EXPECT_FALSE(Fondant::App::ScriptSource::FromFile("/nonexistent/script.txt", error));
    EXPECT_NE(error.find("cannot read the script /nonexistent/script.txt"), std::string::npos) << error;
    // On Linux a directory can be opened for reading and only the read itself fails, so this
    // covers a different failure from the missing file above.
    EXPECT_FALSE(Fondant::App::ScriptSource::FromFile("/", error));
    EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
}

}  // namespace
