/*
 * Carries out a script against the running game. RunAll polls the source, has each line parsed and
 * passes the command to Run, which reads the screen or queues input and then calls `frame` so the
 * game can react. Waits step frames too, and look at the screen afresh after each one, because a
 * button or text found earlier may be gone by then. A failing command prints the screen and its
 * error before Run returns false, and RunAll turns that into the exit status.
 */
#include "ScriptRunner.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>

#include "ScriptSource.h"
#include "engine/Engine.h"
#include "engine/FileSystemCalls.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Gui.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "scenes/KitNavigation.h"
#include "services/PlayerProgress.h"

namespace Fondant::App {

namespace UI = Lumo::UI;

namespace {

// `disk full`: the progress file's writes fail as on a full disk, the rest writes as usual, so a
// script can fill the disk between an order record and its delivery.
class FullProgressDisk : public Lumo::FileSystemCalls {
public:
    // The file is really opened, so only the writes that follow fail. The O_CREAT test leaves
    // plain reads alone, and comparing the last path component makes the rule hold in whatever
    // directory the player's data lies.
    int Open(const char* path, int flags, mode_t mode) override {
        const int fd = Lumo::FileSystemCalls::Open(path, flags, mode);
        if (fd >= 0 && (flags & O_CREAT) && std::filesystem::path(path).filename() == "progress.json.tmp") {
            full.insert(fd);
        }
        return fd;
    }
    ssize_t Write(int fd, const void* data, size_t size) override {
        // Fails the way write() itself does, with -1 and errno set, and passes nothing on to the
        // file.
        if (full.count(fd) > 0) {
            errno = ENOSPC;
            return -1;
        }
        return Lumo::FileSystemCalls::Write(fd, data, size);
    }
    int Close(int fd) override {
        // The number has to be forgotten on close: the system gives a closed descriptor out again,
        // and the next file to get it would fail its writes too.
        full.erase(fd);
        return Lumo::FileSystemCalls::Close(fd);
    }

private:
    std::set<int> full;
};

std::string Lower(std::string text) {
    // Changes ASCII letters only. The bytes of a UTF-8 letter such as an accented one pass through
    // unchanged, so those still have to match in case.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

bool ContainsIgnoringCase(const std::string& haystack, const std::string& needle) {
    // An empty needle is found at position 0 of any text, so it matches everything.
    return Lower(haystack).find(Lower(needle)) != std::string::npos;
}

// Replies are read line by line, so a break inside a text would look like the start of another
// reply.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

bool OnScreen(const Lumo::Rect& r) {
    const float w = static_cast<float>(Lumo::Screen::Width());
    const float h = static_cast<float>(Lumo::Screen::Height());
    // A rectangle that merely touches an edge is off screen: one at x = -100 with width 100 has
    // XMax 0 and does not count, while the same one at x = -99 shows one pixel and does.
    return r.width > 0 && r.height > 0 && r.XMax() > 0 && r.YMax() > 0 && r.XMin() < w && r.YMin() < h;
}

bool Seen(const UI::GraphicEntry& entry) {
    // Both factors can hide a graphic: a group at 0.5 over a colour alpha of 0.01 gives 0.005,
    // which is below the limit.
    return entry.alpha * entry.graphic->color.a > 0.01f && OnScreen(entry.screenRect);
}

// A button's own graphic may be a clear hit area over what the player sees (the counters): it
// counts while its canvas groups show it.
bool Shown(const UI::GraphicEntry& entry) {
    return entry.alpha > 0.01f && OnScreen(entry.screenRect);
}

// Where on the button a press lands on the button itself: its middle, else the first point of a
// grid over it that nothing covers.
std::optional<Lumo::Vec2> ReachablePoint(const UI::Selectable* button, const Lumo::Rect& r) {
    const float w = static_cast<float>(Lumo::Screen::Width());
    const float h = static_cast<float>(Lumo::Screen::Height());
    // The middle row goes first, then the rows at a quarter and three quarters of the height. For
    // a button at x = 100 with width 200, the columns tried are 200, 150 and 250.
    for (const float fy : {0.5f, 0.25f, 0.75f}) {
        for (const float fx : {0.5f, 0.25f, 0.75f}) {
            const Lumo::Vec2 p{r.x + r.width * fx, r.y + r.height * fy};
            // Part of a button may lie outside the screen, so each point is checked against the
            // edges before the event system is asked. Any other selectable found there would take
            // the press instead.
            if (p.x >= 0 && p.y >= 0 && p.x < w && p.y < h && UI::EventSystem::SelectableAt(p) == button) {
                return p;
            }
        }
    }
    return std::nullopt;
}

// Gives the first field that is both focused and interactable, or null. A focused field that is
// not interactable is passed over.
UI::InputField* FocusedField() {
    for (UI::InputField* field : Lumo::Object::FindObjectsOfType<UI::InputField>()) {
        if (field->IsFocused() && field->IsInteractable()) {
            return field;
        }
    }
    return nullptr;
}

std::string Seconds(double seconds) {
    char text[32];
    // %g drops trailing zeros, so messages say "30 s" or "2.5 s".
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

}  // namespace

ScriptRunner::ScriptRunner(Lumo::Engine& engine, std::function<void()> frame, std::FILE* out)
    : engine(engine), frame(std::move(frame)), out(out) {}

std::vector<std::string> ScriptRunner::VisibleTexts() {
    std::vector<std::string> texts;
    std::vector<UI::GraphicEntry> entries;
    UI::CollectGraphics(entries);
    for (const UI::GraphicEntry& entry : entries) {
        // Graphics of other kinds give null here and are skipped.
        const auto* text = dynamic_cast<const UI::Text*>(entry.graphic);
        if (text && !text->text.empty() && Seen(entry)) {
            texts.push_back(OneLine(text->text));
        }
    }
    for (const UI::Gui::Command& command : UI::Gui::Commands()) {
        if (!command.text.empty()) {
            texts.push_back(OneLine(command.text));
        }
    }
    return texts;
}

std::vector<ScriptRunner::PressableButton> ScriptRunner::PressableButtons() {
    // The rectangle is needed only for sorting and is dropped from the result.
    struct Found {
        PressableButton button;
        Lumo::Rect rect;
    };
    std::vector<Found> found;
    std::vector<UI::GraphicEntry> entries;
    UI::CollectGraphics(entries);
    std::set<const UI::Selectable*> seen;
    const UI::EventSystem* events = UI::EventSystem::Current();
    // With no active event system no canvas button is listed; those of the immediate-mode pass
    // still are.
    const bool delivered = events && events->IsActiveAndEnabled();
    for (const UI::GraphicEntry& entry : entries) {
        UI::Selectable* button = delivered ? entry.graphic->GetComponent<UI::Selectable>() : nullptr;
        // The null test comes before the insert, so the set holds real buttons only, and the
        // insert keeps a button from being listed twice. That matters because `press` counts
        // matches by position.
        if (!button || !seen.insert(button).second || !Shown(entry) || !entry.interactable ||
            !button->IsInteractable()) {
            continue;
        }
        const std::optional<Lumo::Vec2> point = ReachablePoint(button, entry.screenRect);
        // A button covered at all nine points, as under a popup, is left out and takes no place in
        // the count.
        if (!point) {
            continue;
        }
        std::string label;
        // Enabled, non-empty texts are joined with a space: children "Buy" and "50" give "Buy 50",
        // which a script can match by either part.
        for (const UI::Text* text : button->GetObject()->GetComponentsInChildren<UI::Text>()) {
            if (!text->text.empty() && text->Enabled()) {
                label += (label.empty() ? "" : " ") + OneLine(text->text);
            }
        }
        found.push_back(
            {{label.empty() ? button->GetObject()->Name() : label, *point, button}, entry.screenRect});
    }
    // The immediate-mode pass draws above every canvas.
    for (const UI::Gui::Command& command : UI::Gui::Commands()) {
        if (command.kind == UI::Gui::Command::Kind::Button) {
            // Converted to screen pixels so that these buttons sort together with the canvas ones.
            // The null control tells PressOnce that there is nothing to check the press against.
            const Lumo::Rect rect = UI::Gui::GuiToScreen(command.area);
            found.push_back({{OneLine(command.text), rect.Center(), nullptr}, rect});
        }
    }
    // Screen y grows upwards, so the larger YMax is higher. Tops of 800, 800 and 300 at x = 50, 20
    // and 0 come out as x = 20, 50, 0. The sort is stable, so buttons that tie on both keep the
    // order they were collected in.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.rect.YMax() != b.rect.YMax()) {
            return a.rect.YMax() > b.rect.YMax();
        }
        return a.rect.XMin() < b.rect.XMin();
    });
    std::vector<PressableButton> buttons;
    for (Found& f : found) {
        buttons.push_back(std::move(f.button));
    }
    return buttons;
}

void ScriptRunner::Reply(const std::string& line) {
    std::fprintf(out, "%s\n", line.c_str());
    // A pipe is buffered in blocks, so without the flush a tool waiting for the answer before
    // sending its next command could wait forever.
    std::fflush(out);
}

void ScriptRunner::PrintTexts() {
    for (const std::string& text : VisibleTexts()) {
        Reply("text " + text);
    }
}

void ScriptRunner::PrintScreen() {
    Reply("scene " + Lumo::SceneManager::ActiveScene());
    PrintTexts();
}

// Prints the screen first, so the error stays the last line of the command. The result is always
// false, which lets callers return it directly.
bool ScriptRunner::Fail(const ScriptCommand& command, const std::string& message) {
    PrintScreen();
    Reply("error line " + std::to_string(command.line) + ": " + command.source + ": " + message);
    return false;
}

// The condition is tested before anything else, so one that already holds succeeds without running
// a frame, and a limit of 0 seconds means a single look. False means either time ran out or the
// game quit; callers tell the two apart with QuitRequested.
bool ScriptRunner::WaitFor(const std::function<bool()>& done, double seconds) {
    const double gameStart = Lumo::Time::RealtimeSinceStartup();
    const auto wallStart = std::chrono::steady_clock::now();
    while (!done()) {
        if (engine.QuitRequested()) {
            return false;
        }
        const double game = Lumo::Time::RealtimeSinceStartup() - gameStart;
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
        // Headless frames can run faster than real time: 1800 frames of 1/60 s make 30 game
        // seconds, perhaps in far fewer real ones. The wait then goes on until the wall clock has
        // reached 30 as well.
        if (game >= seconds && wall.count() >= seconds) {
            return false;
        }
        frame();
    }
    return true;
}

void ScriptRunner::Quit() {
    // A game that is already quitting gets neither a second notice nor another frame, so RunAll
    // may call this after any failure.
    if (!engine.QuitRequested()) {
        engine.NotifyQuit();
        frame();
    }
}

bool ScriptRunner::PressOnce(const PressableButton& button) {
    // Noted before the frame runs, because the control may be destroyed during it. Its empty
    // reference would then look like an immediate-mode button and pass as reached.
    const bool canvasButton = button.control.Get() != nullptr;
    Lumo::Input::QueuePointerMove(button.point);
    Lumo::Input::QueuePointerDown(button.point);
    frame();
    const UI::EventSystem* events = UI::EventSystem::Current();
    // Asked between down and up, while the button should be the one held. An immediate-mode button
    // has no control to compare, so its press counts as reached.
    const bool reached =
        !canvasButton || (events && button.control.Get() && events->Pressed() == button.control.Get());
    // Sent even after a miss, so the pointer is not still down when the next attempt begins.
    Lumo::Input::QueuePointerUp(button.point);
    frame();
    return reached;
}

bool ScriptRunner::Run(const ScriptCommand& command) {
    using Kind = ScriptCommand::Kind;
    // Keeps a wait that was cut short by the game quitting from being reported as a timeout.
    const auto quitFirst = [this, &command] {
        return engine.QuitRequested() ? Fail(command, "the game has quit") : false;
    };
    switch (command.kind) {
        case Kind::WaitScene:
            // The scene name has to match exactly, case included, unlike the texts and labels
            // below.
            if (!WaitFor([&command] { return Lumo::SceneManager::ActiveScene() == command.text; },
                         command.seconds)) {
                return engine.QuitRequested()
                           ? quitFirst()
                           : Fail(command, "not the active scene after " + Seconds(command.seconds) + " s");
            }
            break;
        case Kind::WaitText:
            if (!WaitFor(
                    [&command] {
                        const std::vector<std::string> texts = VisibleTexts();
                        return std::any_of(texts.begin(), texts.end(), [&command](const std::string& t) {
                            return ContainsIgnoringCase(t, command.text);
                        });
                    },
                    command.seconds)) {
                return engine.QuitRequested()
                           ? quitFirst()
                           : Fail(command, "not shown after " + Seconds(command.seconds) + " s");
            }
            break;
        case Kind::Press: {
            // A press that a rebuilt button lost is pressed again, as a player taps again.
            bool pressed = false;
            // Each attempt searches again, since the earlier point and control may belong to a
            // button that no longer exists. Every search has its own appearSeconds limit.
            for (int attempt = 0; attempt < 3 && !pressed; ++attempt) {
                std::optional<PressableButton> target;
                const auto find = [&command, &target] {
                    int matching = 0;
                    for (PressableButton& button : PressableButtons()) {
                        // The counter moves only on a matching label: for "buy" with index 2, the
                        // labels "Buy", "Close", "Buy all" lead to "Buy all".
                        if (ContainsIgnoringCase(button.label, command.text) && ++matching == command.index) {
                            target = std::move(button);
                            return true;
                        }
                    }
                    return false;
                };
                if (!WaitFor(find, appearSeconds)) {
                    return engine.QuitRequested()
                               ? quitFirst()
                               : Fail(command, "no button " + std::to_string(command.index) +
                                                   " of that label to press");
                }
                pressed = PressOnce(*target);
            }
            if (!pressed) {
                return Fail(command, "the button changed under every press");
            }
            break;
        }
        case Kind::Type:
            // Queued text names no field, so the focus has to be there before the text is sent.
            if (!WaitFor([] { return FocusedField() != nullptr; }, appearSeconds)) {
                return engine.QuitRequested() ? quitFirst() : Fail(command, "no text field has the focus");
            }
            Lumo::Input::QueueText(command.text);
            frame();
            break;
        case Kind::Key:
            Lumo::Input::QueueKey(command.key);
            frame();
            break;
        case Kind::Frames:
            // Quitting ends the loop early but the command still answers "ok"; it is the next
            // command, if one comes, that fails.
            for (int f = 0; f < command.frames && !engine.QuitRequested(); ++f) {
                frame();
            }
            break;
        case Kind::Print: {
            using Value = ScriptCommand::Value;
            // These three values come from the player's progress; the scene and the texts can be
            // printed before any is loaded.
            const bool needsPlayer = command.value == Value::Coins || command.value == Value::Lives ||
                                     command.value == Value::Level;
            if (needsPlayer && !PlayerProgress::Owner()) {
                return Fail(command, "no player's progress is loaded yet");
            }
            switch (command.value) {
                case Value::Coins:
                    Reply("ok coins " + std::to_string(PlayerProgress::GetInt(PlayerProgress::CoinsKey)));
                    return true;
                case Value::Lives:
                    Reply("ok lives " + std::to_string(PlayerProgress::GetInt(PlayerProgress::LivesKey)));
                    return true;
                case Value::Level:
                    Reply("ok level " + std::to_string(Game::Scenes::KitNavigation::HighestUnlockedLevel()));
                    return true;
                case Value::Scene:
                    Reply("ok scene " + Lumo::SceneManager::ActiveScene());
                    return true;
                case Value::Texts: {
                    const std::vector<std::string> texts = VisibleTexts();
                    for (const std::string& text : texts) {
                        Reply("text " + text);
                    }
                    // The count comes last, after that many "text" lines, so the command still
                    // ends with its "ok" line.
                    Reply("ok texts " + std::to_string(texts.size()));
                    return true;
                }
            }
            break;
        }
        case Kind::Disk: {
            // Static because it is handed over by pointer and has to outlive this call. It also
            // keeps its set of open descriptors from one `disk` command to the next.
            static FullProgressDisk fullDisk;
            PlayerProgress::SetFileSystem(command.diskFull ? &fullDisk : nullptr);
            break;
        }
        case Kind::Quit:
            Quit();
            break;
    }
    // Commands that left the switch with a break are answered here; `print` has already sent its
    // own "ok" line.
    Reply("ok " + command.source);
    return true;
}

int ScriptRunner::RunAll(ScriptSource& source) {
    while (true) {
        if (engine.QuitRequested()) {
            // The game ended by itself (its Quit button): nothing after this can run.
            const ScriptSource::Next next = source.Poll();
            // After the game has quit, blank, comment and unreadable lines are skipped, but one
            // real command makes the run fail. With no line ready the run ends as finished,
            // without waiting for a silent writer.
            if (next.state == ScriptSource::State::Line) {
                const ParsedLine parsed = ScriptCommand::ParseLine(next.text, next.line);
                if (parsed.command) {
                    return Fail(*parsed.command, "the game has quit"), Failed;
                }
                continue;
            }
            return Finished;
        }
        const ScriptSource::Next next = source.Poll();
        if (next.state == ScriptSource::State::Ended) {
            Quit();
            return Finished;
        }
        if (next.state == ScriptSource::State::Waiting) {
            // Standard input is silent: the game goes on as it would with nobody at the screen.
            frame();
            continue;
        }
        const ParsedLine parsed = ScriptCommand::ParseLine(next.text, next.line);
        // Commands before this line have already run. Standard input gets this far because its
        // lines cannot be checked in advance.
        if (!parsed.Ok()) {
            Reply("error " + parsed.error);
            Quit();
            return BadLine;
        }
        // Blank and comment lines get no reply at all, so a writer must not wait for one.
        if (!parsed.command) {
            continue;
        }
        if (!Run(*parsed.command)) {
            Quit();
            return Failed;
        }
        // Run has already quit the game, and lines after `quit` are never read.
        if (parsed.command->kind == ScriptCommand::Kind::Quit) {
            return Finished;
        }
    }
}

}  // namespace Fondant::App
