/*
 * Holds the game's whole command-line help as one constant table and hands out a reference to it.
 * The data runs from name and synopsis through options, themed sections and examples to exit
 * codes, and it is text alone: nothing here reads arguments or applies a default. The values it
 * quotes must therefore be kept in step by hand with the code that acts on them,
 * ScriptCommand::ParseLine among it. A new option needs a row in the option list and, as the
 * synopsis is written out separately, a place there too.
 */
#include "GameHelp.h"

namespace Fondant::App {

// The section on script commands restates rules that ScriptCommand::ParseLine applies, so change
// both together. For instance, a last word that looks like a number is split off: press Level 12
// asks for the 12th button containing Level, whereas press "Level 12" looks for the whole text and
// takes the first match. In the same way wait-text "Level 3" 10 waits up to 10 s for Level 3, but
// without the quotes and the 10 it would wait 3 s for Level. The command names and the words after
// print and disk are spelled out again in the parser and in its error messages.
const ProgramHelp& GameHelp() {
    // Designated initialisers have to follow the order in which ProgramHelp declares its members.
    // An option row is flag, argument, meaning and default, in that order. Neighbouring literals
    // join into one string, so the commas decide where an entry ends: the synopsis has five
    // literals but four entries. A lost comma there would merge two entries and still compile, and
    // a lost space at the end of a literal runs two words together. In the printf example the
    // doubled backslash leaves \n as two characters in the help, which the shell's printf then
    // turns into a line break.
    static const ProgramHelp help{
        .name = "fondant",
        .manSection = 6,
        .summary = "a candy match-3 puzzle game",
        .synopsis =
            {"[--level N] [--seed N] [--data-dir DIR] [--server-dir DIR] [--player NAME] [--window WxH] "
             "[--pixel-scale N] [--safe-area L,T,R,B] [--demo]",
             "--screenshot FILE [--frames N] [--window WxH]", "--headless [--frames N]",
             "--headless --script FILE|- [--data-dir DIR] [--server-dir DIR] [--player NAME]"},
        .description =
            {"Swap neighbouring candies to make lines of three or more, build striped and wrapped candies "
             "and colour bombs, and clear each level's goals within its moves or time. Coins, lives and "
             "progress are kept per account and survive any crash.",
             "From the home screen, Play opens the level map; click an open level. Drag a candy onto a "
             "neighbour to swap them, or click it and then the neighbour. The pause button offers to leave "
             "the level, which costs a life."},
        .options =
            {{"--level", "N", "open level N straight away instead of the home screen", ""},
             {"--seed", "N",
              "deal every play of a level from seed N, to replay one (the log names each play's seed)",
              "the clock; 1 with --screenshot"},
             {"--data-dir", "DIR", "keep the player's files in DIR", "$XDG_DATA_HOME/fondant"},
             {"--server-dir", "DIR",
              "the local server's directory: accounts, purchases, gift codes and cloud copies; a second "
              "--data-dir on the same server is a second device of the same player",
              "$XDG_DATA_HOME/fondant-server"},
             {"--player", "NAME", "the local account to sign in, made on first start", "the login name"},
             {"--window", "WxH",
              "the window's size in points (pixels on a plain display), instead of the size, place and full "
              "screen it had when the game last closed",
              "the last window, else 540x960"},
             {"--pixel-scale", "N",
              "draw N pixels per point where the display cannot say (X11, the offscreen driver), as on a "
              "high-DPI display; the window then has N times the pixels",
              "the display's own"},
             {"--safe-area", "L,T,R,B",
              "insets in points that the interface keeps clear, as a phone's "
              "notch and bars would",
              "0,0,0,0"},
             {"--demo", "", "show the interface demo instead of the game", ""},
             {"--screenshot", "FILE", "save a PNG of the window after the last frame, then quit", ""},
             {"--frames", "N", "run N frames, then quit", "600 headless, else until the window closes"},
             {"--headless", "", "run without a window on the virtual clock and print what ran", ""},
             {"--script", "FILE",
              "play the commands of FILE (- for standard input), one a line, as a player would; see "
              "Script commands. Each prints one line starting with ok or error; the end of the script "
              "quits as closing the window does",
              ""}},
        .sections = {{"Script commands",
                      {{"wait-scene NAME [SECONDS]", "until scene NAME is active (30 s by default)"},
                       {"wait-text TEXT [SECONDS]",
                        "until a visible label or toast contains TEXT, ignoring case (30 s by default)"},
                       {"press TEXT [N]",
                        "presses the Nth (1 by default) visible, enabled button whose label contains TEXT, "
                        "ignoring case, counted top to bottom, then left to right, through the pointer a "
                        "player uses; the host's screens too. It waits up to 5 s for the button to show"},
                       {"type TEXT", "types TEXT into the focused field"},
                       {"key NAME",
                        "Escape, Enter, Tab, Left, Right, Up, Down, F11, Space, Backspace, Delete, "
                        "Home or End"},
                       {"frames N", "runs N frames"},
                       {"print coins|lives|level|scene|texts",
                        "prints ok coins 500, ok lives 5, the highest open level, the active scene, or a "
                        "line \"text ...\" for every visible text and then ok texts N"},
                       {"disk full|ok",
                        "from now on the player's progress file cannot be written, as on a full disk "
                        "(writes fail with \"No space left on device\"; order records and gift receipts "
                        "still save), or can again: for tests of what a full disk costs"},
                       {"quit", "quits as closing the window does"},
                       {"#",
                        "starts a comment; TEXT in double quotes may hold # and spaces, and a last "
                        "word that is a number is SECONDS or N unless TEXT is quoted"},
                       {"waits",
                        "a headless frame is 1/60 s of the game's clock; a wait gives up once SECONDS have "
                        "passed on the game's clock and on the wall clock both, since the host answers in "
                        "real time"}}},
                     {"Keys",
                      {{"arrows", "move the frame over the board, swap a picked candy, reach the boosters"},
                       {"Space, Enter", "pick the candy under the frame, use a booster, press a button"},
                       {"Tab", "the next button on a popup"},
                       {"Escape", "pause, close the topmost popup, from the level map go home"},
                       {"F11", "full screen on and off"}}},
                     {"Game controller",
                      {{"stick, d-pad", "as the arrows (the stick's sensitivity is in Settings)"},
                       {"A", "as Space and Enter"},
                       {"B", "as Escape"},
                       {"Start", "pause"},
                       {"shoulders, Y", "page the level map; back to the next level"}}},
                     {"Files",
                      {{"$XDG_DATA_HOME/fondant",
                        "the player's progress, settings and purchases (~/.local/share/fondant when "
                        "XDG_DATA_HOME is not set); a settings file that cannot be read is moved aside as "
                        "settings.json.corrupt-<time>"},
                       {"$XDG_DATA_HOME/fondant-server",
                        "the local server's accounts, purchases, gift codes and cloud copies, unless "
                        "--server-dir is given"},
                       {"share/fondant",
                        "the levels, sprites and sounds, beside the bin folder the game is in"}}},
                     {"Environment",
                      {{"XDG_DATA_HOME", "where the player's files go, unless --data-dir is given"},
                       {"FONDANT_ASSETS", "a folder of levels, sprites and sounds to use instead"},
                       {"LANGUAGE, LC_ALL, LC_MESSAGES, LANG",
                        "the language of the texts, in that order (English, German or Spanish), unless "
                        "Settings chooses one"},
                       {"SDL_VIDEODRIVER", "offscreen draws without a display, e.g. for --screenshot"},
                       {"OSTREL_HOST_ACCEPT_TERMS",
                        "a legal document version to accept in advance, for runs with nobody at the screen"},
                       {"OSTREL_HOST_PAYMENT", "buy, cancel, pending or decline: answers the payment sheet"},
                       {"OSTREL_HOST_CONFIG",
                        "JSON whose members replace the local host's configuration for one run"}}}},
        .examples = {{"fondant", "starts the game on its home screen"},
                     {"fondant --level 12 --window 720x1280", "opens level 12 in a larger window"},
                     {"SDL_VIDEODRIVER=offscreen fondant --screenshot home.png --frames 60",
                      "saves a picture of the home screen without a display"},
                     {"printf 'wait-scene HomeScene\\nprint coins\\n' | OSTREL_HOST_ACCEPT_TERMS=2026-01 "
                      "fondant --headless --script -",
                      "signs in with nobody at the screen and prints the coins"}},
        .exitCodes = {{"0", "the game ended normally"},
                      {"1",
                       "the game could not start: no window, another game already running on the same data "
                       "directory, a start scene that failed to load, or a "
                       "screenshot that was not written"},
                      {"2",
                       "an unknown option or a bad value, or a script line that cannot be read "
                       "(a script file is read whole before the game starts)"},
                      {"3",
                       "a script command failed: a wait timed out, press found no button, type found no "
                       "field; what is visible is printed first"}},
    };
    // The table is a function-local static: it is initialised once, at the latest during the first
    // call, even when several threads make that call together. Later calls return the same object,
    // so the reference stays valid until static objects are destroyed at exit, and callers need
    // neither copy nor free it. Destructors of statics that were completed earlier run after it is
    // gone and must not use it. Being const, it cannot be adjusted at run time, so a default that
    // depends on the environment is worded as $XDG_DATA_HOME/fondant and not as the resolved path.
    return help;
}

}  // namespace Fondant::App
