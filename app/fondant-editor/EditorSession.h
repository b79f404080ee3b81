#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "EditorModel.h"
#include "LiveDifficulty.h"
#include "ToolProcess.h"

namespace Fondant::Editor {

struct EditorOptions {
    std::filesystem::path file;           // where Save writes; the level is read from it when it exists
    std::filesystem::path levelsProgram;  // fondant-levels, for the live estimate and the compare view
    std::filesystem::path scratch;        // the editor's own files: the level under measure, play-tests
    int jobs = 0;                         // estimate workers; 0: one per core
    bool liveDifficulty = true;
};

// Everything the editor keeps while the designer play-tests: the scenes come and go, the
// session stays, so coming back finds the level, its history, the brush and the cursor as left.
class EditorSession {
public:
    EditorSession(EditorOptions options, EditorModel model);
    ~EditorSession();

    // The one session of the process, or null before Begin.
    static EditorSession* Current();
    static void Begin(std::unique_ptr<EditorSession> session);
    static void End();

    EditorOptions options;
    EditorModel model;
    Brush brush;
    int cursorX = 0;
    int cursorY = 0;
    std::string message;  // the last word to the designer: saved, refused and why, copied...
    // Copying: a rectangle from the anchor to the cursor; pasting: the next cell pressed.
    enum class Mode { Paint, Select, Paste } mode = Mode::Paint;
    int anchorX = -1;
    int anchorY = -1;
    bool compareOpen = false;
    std::vector<std::string> compareLines;
    ToolProcess compare;
    std::unique_ptr<LiveDifficulty> live;
    uint64_t measuredRevision = ~0ull;

    static constexpr const char* ComparingHeading = "Comparing with the saved file: playing both...";

    bool Save();
    // Starts `fondant-levels diff` of the saved file against the level on screen, which goes to
    // the tool as this scratch file.
    void OpenCompare();
    std::filesystem::path ComparedFile() const { return options.scratch / "compared-level.json"; }
    void CloseCompare();
};

}  // namespace Fondant::Editor
