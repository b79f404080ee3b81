// fondant-editor: the level editor. Paints a level on the game's own pictures, shows how hard
// the bot finds it while the designer works, play-tests it in the real gameplay scene and saves
// it in the game's own layout.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "EditorModel.h"
#include "EditorScene.h"
#include "EditorSession.h"
#include "ProgramHelp.h"
#include "common/PlaySeed.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Paths.h"
#include "engine/Scene.h"
#include "engine/backends/sdl/SdlBackend.h"

namespace {

namespace fs = std::filesystem;
using Fondant::Editor::EditorModel;
using Fondant::Editor::EditorOptions;
using Fondant::Editor::EditorSession;

// Built once, on the first call. The defaults named in the option table are only text: 1280x800
// and 1 frame repeat the starting values in main, so both places have to change together.
const Fondant::App::ProgramHelp& Help() {
    static const Fondant::App::ProgramHelp help{
        .name = "fondant-editor",
        .manSection = 1,
        .summary = "design Fondant levels: paint, measure, play-test and save",
        .synopsis = {"[FILE] [--from DRAFT] [--window WxH] [--jobs N] [--no-estimate] [--screenshot PNG --frames N]"},
        .description =
            {"Opens FILE, a level in the game's format, or a new 9 x 9 level when FILE does not exist "
             "(its id is the file's number, as in 31.json; without FILE the level saves to new-level.json). "
             "With --from, the window shows the level of DRAFT instead (a proposal of fondant-levels generate, "
             "say), numbered as FILE; Save writes it to FILE and DRAFT is never written.",
             "The palette on the left paints every kind of cell: an empty cell, a hole, a random or "
             "coloured candy, striped, wrapped candies and the colour bomb, marshmallow, chocolate and "
             "unbreakable blocks, cherries and watermelons, and the elements honey, ice and the two layers "
             "of syrup, which lie under whatever stands on the cell. The panel on the right sets the size, "
             "the limit in moves or seconds, the star thresholds, what the moves left become, the chance "
             "of fruit in the refill, the colours the refill draws and the boosters, and the goals.",
             "A moment after every edit the bot plays the level in the background on every core, first "
             "greedy until its win rate is known within 3 points, then the search strategy, and the panel "
             "under the board shows the win rate with its 95 % interval, the moves left over the best 5 % "
             "and 15 % of runs, the stars and the goal most often left open. A new edit stops the runs of "
             "the old one.",
             "Play opens the level in the game's own gameplay scene; the button at the top right (or F5) "
             "comes back to the editor with the level, its history and the brush as they were. Save "
             "writes the game's layout (the same as fondant-levels format) and refuses a level the game or "
             "the checker would refuse, naming the problem; the edits stay. Compare plays the saved file "
             "against the level on screen and says whether the change is significant.",
             "Play-tests keep their progress in a scratch folder of their own, never in a player's files."},
        .options = {{"--from", "DRAFT", "start from this level file; Save still writes FILE", ""},
                    {"--window", "WxH", "the window's size; the layout needs at least 1280x800", "1280x800"},
                    {"--jobs", "N", "worker processes for the live estimate", "one per core"},
                    {"--no-estimate", "", "do not measure the level in the background", ""},
                    {"--screenshot", "PNG", "save a picture after --frames frames and quit", ""},
                    {"--frames", "N", "with --screenshot: frames to run first", "1"}},
        .sections = {{"Keys",
                      {{"mouse", "press and drag over the board to paint with the chosen brush"},
                       {"arrows, Space", "move the yellow frame over the board; Space or Enter paints under it"},
                       {"Ctrl+Z, Ctrl+Y", "undo, redo (Ctrl+Shift+Z redoes too)"},
                       {"Ctrl+C, Ctrl+V", "copy the cells selected (Select, then drag) or under the frame; "
                                          "paste with the top left at the frame"},
                       {"Ctrl+S", "save"},
                       {"F5", "play-test, and back"},
                       {"Escape", "close the compare view, leave selecting or pasting"}}}},
        .examples = {{"fondant-editor assets/Resources/Levels/7.json", "edits level 7 of the game"},
                     {"fondant-editor my-levels/31.json", "starts level 31 from nothing"},
                     {"fondant-levels generate --target 60 --seed 4 --out draft.json; "
                      "fondant-editor --from draft.json my-levels/31.json",
                      "adjusts a generated level and saves it as level 31"}},
        .exitCodes = {{"0", "the window was closed"},
                      {"1", "FILE or DRAFT does not load (its problem is printed), or no window could be opened"},
                      {"2", "an unknown option or a bad value"}},
    };
    return help;
}

// Both numbers must convert and lie within 320 to 8192 by 240 to 8192, so "1280x" fails because
// only one number is read. width and height may already be overwritten when this returns false,
// which does no harm because main then exits.
bool ParseSize(const std::string& text, int& width, int& height) {
    return std::sscanf(text.c_str(), "%dx%d", &width, &height) == 2 && width >= 320 && height >= 240 &&
           width <= 8192 && height <= 8192;
}

// The tools of the same build or installation sit next to this program.
fs::path SiblingProgram(const char* name) {
    // The link names the running binary, so /opt/bin/fondant-editor leads to
    // /opt/bin/fondant-levels whatever the current directory is. If the link cannot be read, the
    // bare name is returned.
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path(name) : self.parent_path() / name;
}

// mkdtemp creates the folder and writes its unique name over the X characters in place, so pattern
// must be a writable string and holds the finished path afterwards. The caller has to remove the
// folder.
fs::path MakeScratch() {
    std::string pattern = (fs::temp_directory_path() / "fondant-editor-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw std::system_error(errno, std::generic_category(), "cannot make a scratch folder");
    }
    return pattern;
}

}  // namespace

// Options are read in full before a file is opened, and the level is loaded before the scratch
// folder is made, so the early returns leave nothing to clean up. Once the folder exists, both a
// normal end and a caught exception lead to its removal at the bottom, with result carrying the
// exit code.
int main(int argc, char** argv) {
    const auto& help = Help();
    std::string fileArg;
    std::string draftArg;
    int width = 1280;
    int height = 800;
    // Zero stands for --jobs not being given, since the option itself accepts only 1 to 100000.
    int jobs = 0;
    int frames = 1;
    bool estimate = true;
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (const auto answered = help.AnswerStandardOption(arg)) {
            return *answered;
        }
        // This list has to match the branches below that read argv[++i]. An option with a value
        // that is missing here would step onto the null pointer at argv[argc] when it comes last.
        const bool takesValue = arg == "--window" || arg == "--jobs" || arg == "--screenshot" ||
                                arg == "--frames" || arg == "--from";
        if (takesValue && i + 1 >= argc) {
            return help.MissingValue(arg);
        }
        if (arg == "--no-estimate") {
            estimate = false;
        } else if (arg == "--window") {
            // The increment moves i onto the value, so BadValue reports the value while arg still
            // names the option.
            if (!ParseSize(argv[++i], width, height)) {
                return help.BadValue(arg, argv[i]);
            }
        } else if (arg == "--jobs" || arg == "--frames") {
            // end must reach the terminating zero, which turns down "4x". An empty value parses as
            // 0 and fails the lower bound, and a number too large for long is clamped by strtol
            // and fails the upper one. The bounds also keep the cast to int exact.
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || value < 1 || value > 100000) {
                return help.BadValue(arg, argv[i]);
            }
            (arg == "--jobs" ? jobs : frames) = static_cast<int>(value);
        } else if (arg == "--screenshot") {
            screenshot = argv[++i];
        } else if (arg == "--from") {
            draftArg = argv[++i];
        } else if (arg.size() > 1 && arg.front() == '-') {
            return help.UnknownOption(arg);
        } else if (fileArg.empty()) {
            // A lone "-" is too short to count as an option and is taken as a file name here.
            fileArg = arg;
        } else {
            return help.UsageError("one level file at a time");
        }
    }

    EditorOptions options;
    options.file = fileArg.empty() ? fs::path("new-level.json") : fs::path(fileArg);
    options.levelsProgram = SiblingProgram("fondant-levels");
    options.jobs = jobs;
    options.liveDifficulty = estimate;
    // Held by pointer so that it can be built inside the try block and still be there for the
    // session later.
    std::unique_ptr<EditorModel> model;
    try {
        model = std::make_unique<EditorModel>(EditorModel::ForFile(options.file, draftArg));
    } catch (const std::exception& error) {
        // The files stay as they are: nothing is opened, nothing written.
        std::fprintf(stderr, "fondant-editor: %s\n", error.what());
        return 1;
    }
    // Declared outside the try block because the removal at the end needs the path.
    fs::path scratch;
    try {
        scratch = MakeScratch();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fondant-editor: %s\n", error.what());
        return 1;
    }
    // The measured level and the play-test progress get separate subfolders of one parent, so a
    // single remove_all clears both.
    options.scratch = scratch / "measure";
    // Play-tests win and lose in the editor's own folder: a player's coins, lives and levels
    // are never touched.
    Lumo::Paths::SetPersistentDataPath(scratch / "player");
    Fondant::Game::Common::PlaySeed::UseClock();

    int result = 0;
    try {
        Lumo::SdlOptions sdl;
        sdl.width = width;
        sdl.height = height;
        sdl.title = "Fondant level editor";
        // Sound is opened only for interactive use; a screenshot run goes without it.
        sdl.audio = screenshot.empty();
        auto backend = std::make_unique<Lumo::SdlBackend>(sdl);
        // The engine takes ownership of the backend on the next line, so this plain pointer is
        // fetched first. It may be used only while engine lives, which is to the end of this
        // block.
        Lumo::SdlBackend* window = backend.get();
        Lumo::Engine engine(std::move(backend));
        // The model is moved into the session, and *model must not be read after this. The session
        // is in place before the editor scene is loaded.
        EditorSession::Begin(std::make_unique<EditorSession>(options, std::move(*model)));
        Fondant::Editor::RegisterEditorScenes();
        // A scene that fails to load skips both loops but still passes through EditorSession::End
        // below.
        if (!Lumo::SceneManager::LoadSceneNow(Fondant::Editor::EditorSceneName)) {
            result = 1;
        } else if (!screenshot.empty()) {
            for (int f = 0; f < frames && !engine.QuitRequested(); ++f) {
                // The picture is requested just before the last tick, so that tick is the one to
                // produce it. With --frames 3, f = 0 and 1 only run and f = 2 requests and then
                // runs; with 1, the request precedes the only tick.
                if (f == frames - 1) {
                    window->RequestScreenshot(screenshot);
                }
                // A fixed step instead of the clock makes a run repeatable in time: three frames
                // advance the scene by 0.05 s on a slow machine as on a fast one.
                engine.Tick(1.0f / 60.0f);
            }
            // A quit before the last frame leaves the loop with no picture requested, which is the
            // "quit first" case.
            if (!window->ScreenshotDone() || !window->ScreenshotError().empty()) {
                std::fprintf(stderr, "fondant-editor: screenshot not written: %s\n",
                             window->ScreenshotDone() ? window->ScreenshotError().c_str() : "quit first");
                result = 1;
            }
        } else {
            using Clock = std::chrono::steady_clock;
            auto last = Clock::now();
            while (!engine.QuitRequested()) {
                const auto start = Clock::now();
                // The step is measured from one frame's start to the next, so it includes the
                // sleep below. The cap keeps a stall from becoming one huge step: after a pause of
                // 2 s the scene advances by 0.1 s only.
                engine.Tick(std::min(0.1f, std::chrono::duration<float>(start - last).count()));
                last = start;
                const auto spent = Clock::now() - start;
                // 16667 microseconds is one frame at 60 per second. A tick that took 6000 sleeps
                // for the remaining 10667, and one that overran starts the next frame at once.
                if (spent < std::chrono::microseconds(16667)) {
                    std::this_thread::sleep_for(std::chrono::microseconds(16667) - spent);
                }
            }
        }
        // Ends the session while the engine still exists; engine is destroyed on leaving this
        // block.
        EditorSession::End();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fondant-editor: %s\n", error.what());
        result = 1;
    }
    // The engine is gone by now, so the folder is no longer in use by it. The error_code form
    // reports a failed removal without throwing, and the exit code stays that of the run.
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return result;
}
