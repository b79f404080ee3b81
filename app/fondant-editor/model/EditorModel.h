#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Level.h"

namespace Fondant::Editor {

// What a click on a cell puts there. `value` is the member of the kind's enumeration:
// CandyType, SpecialCandyType, SpecialBlockType, CollectableType or ElementType.
enum class BrushKind { Empty, Hole, Candy, Special, Block, Collectable, Element };

struct Brush {
    BrushKind kind = BrushKind::Candy;
    int value = 6;  // RandomCandy
    bool operator==(const Brush&) const = default;
};

// A rectangle of cells taken by Copy, laid down again by Paste.
struct CellRegion {
    int width = 0;
    int height = 0;
    std::vector<std::unique_ptr<Game::Common::LevelTile>> tiles;  // width * height, row by row
};

// The outcome of a save: empty `problem` when the file was written.
struct SaveResult {
    bool saved = false;
    std::string problem;
};

// The level being designed and its history. Every edit is one step of undo; a paint stroke
// (press, drag over cells, release) is one step too. Nothing here touches a file but Save,
// which writes only a level the game would load and the checker accepts.
class EditorModel {
public:
    static constexpr int MinSide = 3;
    static constexpr int MaxSide = 12;

    EditorModel();  // a new 9 x 9 level of random candies
    explicit EditorModel(Game::Common::Level level);

    // A new level: 9 x 9 random candies, 20 moves, a score goal, five colours, every booster.
    static Game::Common::Level NewLevel(int id);
    // Loads a level file with the game's loader; throws its error (naming the file and member).
    static EditorModel Open(const std::filesystem::path& file);
    // What the editor shows for `file`: the level of `draft` when one is given (a generator's
    // proposal, say), renumbered to the file's number and unsaved; else the file itself when it
    // exists; else a new level numbered like the file (1 when its name is no number), unsaved.
    // Throws the loader's error for a file or draft that does not load.
    static EditorModel ForFile(const std::filesystem::path& file, const std::filesystem::path& draft = {});

    const Game::Common::Level& Current() const { return level; }

    // Edits: each answers whether the level changed (an edit that changes nothing is no step).
    // `continueStroke` folds a paint into the step of the paint before it.
    bool Paint(int x, int y, const Brush& brush, bool continueStroke = false);
    bool Resize(int width, int height);
    bool SetId(int id);
    bool SetLimit(Game::Common::LimitType type, int limit);
    bool ToggleColor(Game::Common::CandyColor color);
    bool SetScore(int star, int score);  // star 1, 2 or 3
    bool SetAward(bool award, Game::Common::AwardedSpecialCandyType type);
    bool SetCollectableChance(int percent);
    bool SetBooster(Game::Common::BoosterType booster, bool available);
    bool AddGoal(std::unique_ptr<Game::Common::Goal> goal);
    bool RemoveGoal(size_t index);
    bool ReplaceGoal(size_t index, std::unique_ptr<Game::Common::Goal> goal);
    // Any other change, as one step.
    bool Edit(const std::function<void(Game::Common::Level&)>& change);

    // Copies the cells between two corners (inclusive, any order, clipped to the board).
    bool Copy(int x0, int y0, int x1, int y1);
    // Lays the copied cells down with their top left at (x, y); cells off the board are left out.
    bool Paste(int x, int y);
    const CellRegion& Clipboard() const { return clipboard; }

    bool Undo();
    bool Redo();
    bool CanUndo() const { return !undo.empty(); }
    bool CanRedo() const { return !redo.empty(); }
    // Grows with every edit, undo and redo: the difficulty estimate's cue to start again.
    uint64_t Revision() const { return revision; }

    // What the game's loader and the level checker say of the level; empty when it is sound.
    std::vector<std::string> Problems() const;
    // Only what keeps the game from loading it (a level the checker dislikes still plays).
    std::string LoadProblem() const;
    // The level in the game's own layout (what `fondant-levels format` writes).
    std::string Text() const;
    // Writes the level to `file` whole (temporary file, then rename) unless it has a problem,
    // which is named instead; the edits stay either way.
    SaveResult Save(const std::filesystem::path& file);
    // True while the level differs from the last one saved or opened; a new level is unsaved
    // until its first save.
    bool Dirty() const { return Text() != savedText; }
    void MarkUnsaved() { savedText.clear(); }

private:
    void Push(Game::Common::Level before, bool stroke);
    // `merge`: fold into the step of the stroke before; `stroke`: this step is a paint stroke.
    bool Step(const std::function<void(Game::Common::Level&)>& change, bool merge, bool stroke);

    Game::Common::Level level;
    std::vector<Game::Common::Level> undo;
    std::vector<Game::Common::Level> redo;
    bool lastWasStroke = false;
    uint64_t revision = 0;
    CellRegion clipboard;
    std::string savedText;
};

// The level number a file's name gives ("31.json" is 31), or 0 when its name is no number.
int LevelNumberOfFile(const std::filesystem::path& file);

// Short names of what a cell holds, for the diff and the editor's labels: "empty", "hole",
// "RandomCandy", "BlueCandyWrapped", "Chocolate", "Cherry", with "+Honey" for an element.
std::string DescribeCell(const Game::Common::LevelTile* tile);
// A new cell as `brush` paints it over `old` (elements stay under a new candy or block).
std::unique_ptr<Game::Common::LevelTile> PaintedCell(const Game::Common::LevelTile* old, const Brush& brush);

}  // namespace Fondant::Editor
