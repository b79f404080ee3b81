/*
 * Keeps the process's single editor session in a file-local owner, which Begin replaces and End
 * empties, so a pointer from Current lasts only until then. Saving and comparing report through
 * the session's own fields: a save leaves its outcome in message, a compare puts its heading or
 * its reason for stopping in compareLines. The compare hands the levels program two files, the
 * saved level and a scratch copy of the model's current text.
 */
#include "EditorSession.h"

#include "core/FileUtils.h"
#include "core/ObjectSerializer.h"

namespace Fondant::Editor {

namespace {
std::unique_ptr<EditorSession> gSession;
}

EditorSession::EditorSession(EditorOptions o, EditorModel m) : options(std::move(o)), model(std::move(m)) {
    // With the option off, live stays null, so code using it must check first.
    if (options.liveDifficulty) {
        LiveDifficulty::Settings settings;
        settings.levelsProgram = options.levelsProgram;
        settings.scratch = options.scratch;
        settings.jobs = options.jobs;
        live = std::make_unique<LiveDifficulty>(settings);
    }
}

EditorSession::~EditorSession() = default;

EditorSession* EditorSession::Current() { return gSession.get(); }

void EditorSession::Begin(std::unique_ptr<EditorSession> session) { gSession = std::move(session); }

void EditorSession::End() { gSession.reset(); }

bool EditorSession::Save() {
    const SaveResult result = model.Save(options.file);
    message = result.saved ? "Saved " + options.file.string() : result.problem;
    return result.saved;
}

// The view is marked open before anything can fail, so every early return still shows its reason.
void EditorSession::OpenCompare() {
    compareOpen = true;
    compareLines.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(options.file, ec)) {
        compareLines = {"Nothing saved yet to compare with: save once, edit, then compare."};
        return;
    }
    const std::filesystem::path current = ComparedFile();
    try {
        std::filesystem::create_directories(options.scratch);
        Core::FileUtils::WriteTextFile(current, model.Text());
    } catch (const std::exception& error) {
        compareLines = {std::string("Cannot compare: ") + error.what()};
        return;
    }
    std::vector<std::string> args = {options.levelsProgram.string(), "diff", options.file.string(), current.string()};
    if (options.jobs > 0) {
        args.push_back("--jobs");
        args.push_back(std::to_string(options.jobs));
    }
    if (!compare.Start(args)) {
        compareLines = {"Cannot start " + options.levelsProgram.string()};
        return;
    }
    compareLines = {ComparingHeading};
}

void EditorSession::CloseCompare() {
    compare.Kill();
    compareOpen = false;
}

}  // namespace Fondant::Editor
