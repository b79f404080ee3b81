#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ScriptCommand.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Lumo {
class Engine;
}
namespace Lumo::UI {
class Selectable;
}

namespace Fondant::App {

class ScriptSource;

// Drives the running game from a script, the way a QA tool drives a game: it reads the screen
// (the canvases and the immediate-mode screens alike) and presses through the same pointer input
// a player uses. Every command ends with one line on `out` that starts with "ok" or "error";
// lines before it ("scene ...", "text ...") are what the command printed. Main thread only.
class ScriptRunner {
public:
    // How long press and type wait for their control or field to show up (a popup fading in).
    double appearSeconds = 5;

    // Exit statuses of a script run.
    static constexpr int Finished = 0;
    static constexpr int BadLine = 2;
    static constexpr int Failed = 3;

    // `frame` runs one frame of the game (headless: a step of the virtual clock).
    ScriptRunner(Lumo::Engine& engine, std::function<void()> frame, std::FILE* out);

    // Runs every command of `source` until it ends, the script fails or the game quits; the end
    // of the script quits as closing the window does. Returns the exit status.
    int RunAll(ScriptSource& source);
    // One command; false when it failed (its error line and the screen are printed).
    bool Run(const ScriptCommand& command);
    // Quits as closing the window does and runs the frame that follows.
    void Quit();

    // What a player sees: every visible text of the canvases and of the immediate-mode pass,
    // in drawing order, line breaks as spaces.
    static std::vector<std::string> VisibleTexts();

    struct PressableButton {
        std::string label;
        Lumo::Vec2 point;                          // screen pixels where a press reaches this button
        Lumo::Weak<Lumo::UI::Selectable> control;  // none for a button of the immediate-mode pass
    };
    // Every visible, enabled button (or text field) a press can reach, top to bottom, then left
    // to right. Its label is its texts; one without text goes by its object's name.
    static std::vector<PressableButton> PressableButtons();

private:
    // Frames until `done` holds; gives up once `seconds` have passed on the game's clock and
    // on the wall clock both (the host answers from its own threads, in real time).
    bool WaitFor(const std::function<bool()>& done, double seconds);
    bool Fail(const ScriptCommand& command, const std::string& message);
    // Down and up on the button, a frame each; false when the press did not reach it (the
    // button was rebuilt under it, as a shop row is when the catalog arrives).
    bool PressOnce(const PressableButton& button);
    void Reply(const std::string& line);
    void PrintScreen();
    void PrintTexts();

    Lumo::Engine& engine;
    std::function<void()> frame;
    std::FILE* out;
};

}  // namespace Fondant::App
