/*
 * Holds the level being edited along with its undo history, clipboard and last saved text. The
 * setters hand a change to Edit, and Paint hands one to Step, which applies it to a copy and
 * records the old level only if the serialized text differs. Undo and Redo move whole levels
 * between two stacks, and revision rises with each of these changes. Text is the common form for
 * comparing, checking and saving: Save writes it only after Problems has passed it through the
 * game's loader.
 */
#include "EditorModel.h"

#include <algorithm>
#include <exception>

#include "common/LevelCheck.h"
#include "core/EnumNames.h"
#include "core/FileUtils.h"
#include "core/ObjectSerializer.h"

namespace Fondant::Editor {

using namespace Game::Common;

namespace {

const Core::ObjectSerializer& Serializer() {
    static const Core::ObjectSerializer serializer;
    return serializer;
}

// A null tile is an empty cell, so null is passed on as null instead of being cloned.
std::unique_ptr<LevelTile> CloneCell(const std::unique_ptr<LevelTile>& tile) {
    return tile ? tile->Clone() : nullptr;
}

// The number is cast to T's own type enum without a check, so the brush's kind and value must
// belong together: the same value means something else for a candy than for a block.
template <class T>
std::unique_ptr<LevelTile> MakeTile(int value, ElementType element) {
    auto tile = std::make_unique<T>();
    tile->type = static_cast<decltype(tile->type)>(value);
    tile->elementType = element;
    return tile;
}

}  // namespace

// Works by the tile's dynamic type; a tile that is none of the four classes tested is called a
// hole. An element is appended after a plus sign, as in the candy's name, "+", the element's name.
std::string DescribeCell(const LevelTile* tile) {
    if (!tile) {
        return "empty";  // not the seam's
    }
    std::string name;
    if (const auto* candy = dynamic_cast<const CandyTile*>(tile)) {
        name = Core::EnumName(candy->type);
    } else if (const auto* special = dynamic_cast<const SpecialCandyTile*>(tile)) {
        name = Core::EnumName(special->type);
    } else if (const auto* block = dynamic_cast<const SpecialBlockTile*>(tile)) {
        name = Core::EnumName(block->type);
    } else if (const auto* collectable = dynamic_cast<const CollectableTile*>(tile)) {
        name = Core::EnumName(collectable->type);
    } else {
        name = "hole";
    }
    if (tile->elementType != ElementType::None) {
        name += "+" + std::string(Core::EnumName(tile->elementType));
    }
    return name;
}

// Returns a new tile and leaves old untouched; a null result means an empty cell. An empty cell or
// a hole has no element to keep, and painting either of them drops the one that was there.
std::unique_ptr<LevelTile> PaintedCell(const LevelTile* old, const Brush& brush) {
    // An element belongs to the cell: painting a candy or a block over it keeps it, so honey
    // can be laid first and the candies after.
    const ElementType kept = old && !dynamic_cast<const HoleTile*>(old) ? old->elementType : ElementType::None;
    switch (brush.kind) {
        case BrushKind::Empty:
            return nullptr;
        case BrushKind::Hole:
            return std::make_unique<HoleTile>();
        case BrushKind::Candy:
            return MakeTile<CandyTile>(brush.value, kept);
        case BrushKind::Special:
            return MakeTile<SpecialCandyTile>(brush.value, kept);
        case BrushKind::Block:
            return MakeTile<SpecialBlockTile>(brush.value, kept);
        case BrushKind::Collectable:
            return MakeTile<CollectableTile>(brush.value, kept);
        case BrushKind::Element: {
            // An element needs a cell to lie on: an empty cell or a hole becomes a random candy.
            std::unique_ptr<LevelTile> tile;
            if (old && !dynamic_cast<const HoleTile*>(old)) {
                // The clone keeps what stands on the cell; only its element is replaced, as a tile
                // holds one at a time.
                tile = old->Clone();
            } else {
                tile = std::make_unique<CandyTile>();
            }
            tile->elementType = static_cast<ElementType>(brush.value);
            return tile;
        }
    }
    return nullptr;
}

// Fills the board with width * height tiles, 81 here, stored row by row as the indexing x + y *
// width expects. It starts with a goal because Problems reports a level without one.
Level EditorModel::NewLevel(int id) {
    Level level;
    level.id = id;
    level.width = 9;
    level.height = 9;
    for (int i = 0; i < level.width * level.height; ++i) {
        level.tiles.push_back(std::make_unique<CandyTile>());
    }
    level.limitType = LimitType::Moves;
    level.limit = 20;
    auto goal = std::make_unique<ReachScoreGoal>();
    goal->score = 3000;
    level.goals.push_back(std::move(goal));
    level.availableColors = {CandyColor::Blue, CandyColor::Green, CandyColor::Orange, CandyColor::Purple,
                             CandyColor::Red};
    level.score1 = 1000;
    level.score2 = 2000;
    level.score3 = 3000;
    level.awardSpecialCandies = true;
    level.awardedSpecialCandyType = AwardedSpecialCandyType::Striped;
    level.collectableChance = 0;
    // Gives each booster an entry of its own, switched on, by walking the enum's members.
    for (const auto& member : EnumMembers(BoosterType{})) {
        level.availableBoosters[member.value] = true;
    }
    return level;
}

EditorModel::EditorModel() : EditorModel(NewLevel(1)) {}

// The starting level counts as saved. Callers whose level is not yet in the file call MarkUnsaved
// afterwards, as ForFile does.
EditorModel::EditorModel(Level start) : level(std::move(start)) { savedText = Text(); }

// The id comes from the file's content and not from its name; Save is where the two are compared.
EditorModel EditorModel::Open(const std::filesystem::path& file) {
    EditorModel model(Core::FileUtils::LoadJsonFileAt<Level>(Serializer(), file));
    return model;
}

// At most six digits are accepted, so std::stoi cannot overflow. "31.json" gives 31, while
// "new-level.json" gives 0, meaning no number.
int LevelNumberOfFile(const std::filesystem::path& file) {
    const std::string stem = file.stem().string();
    const bool numbered = !stem.empty() && stem.size() < 7 && std::all_of(stem.begin(), stem.end(), ::isdigit);
    return numbered ? std::stoi(stem) : 0;
}

// A draft wins even if file exists, then an existing file is opened, and otherwise a new level is
// made. Without a number in the file name a draft keeps its own id and a new level gets 1.
EditorModel EditorModel::ForFile(const std::filesystem::path& file, const std::filesystem::path& draft) {
    const int number = LevelNumberOfFile(file);
    if (!draft.empty()) {
        Level level = Core::FileUtils::LoadJsonFileAt<Level>(Serializer(), draft);
        if (number > 0) {
            level.id = number;  // the draft becomes this file's level, as Save asks
        }
        EditorModel model(std::move(level));
        model.MarkUnsaved();
        return model;
    }
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        return Open(file);
    }
    EditorModel model(NewLevel(number > 0 ? number : 1));
    model.MarkUnsaved();
    return model;
}

// Takes the level as it was before the change. A new change invalidates the undone levels, so redo
// is emptied.
void EditorModel::Push(Level before, bool stroke) {
    undo.push_back(std::move(before));
    redo.clear();
    lastWasStroke = stroke;
    ++revision;
}

// Does not merge into an earlier step. A change made here also clears lastWasStroke, so a stroke
// continued after it starts a new undo step.
bool EditorModel::Edit(const std::function<void(Level&)>& change) { return Step(change, false, false); }

// The change runs on a copy, so level stays as it was if the change throws or has no effect.
// Returns true only when something differs.
bool EditorModel::Step(const std::function<void(Level&)>& change, bool merge, bool stroke) {
    Level next = level;
    change(next);
    // Comparing the text looks through the pointers that hold tiles and goals. A value clamped
    // back to the current one, such as a limit of 5000 when it is already 999, thus adds no undo
    // step.
    if (Serializer().Serialize(next) == Serializer().Serialize(level)) {
        return false;
    }
    // Dragging over three cells that all change pushes one entry for the first and merges the
    // other two, so one Undo restores the board from before the drag. If the first cell did not
    // change, lastWasStroke is still false and the second pushes the entry.
    if (merge && lastWasStroke && !undo.empty()) {
        // The stroke's step keeps the board from before its first cell.
        level = std::move(next);
        redo.clear();
        ++revision;
        return true;
    }
    Level before = std::move(level);
    level = std::move(next);
    Push(std::move(before), stroke);
    return true;
}

// The bounds check must come before the index: tiles are stored row by row, so on a board 9 wide
// the cell (2, 3) is 2 + 3 * 9 = 29.
bool EditorModel::Paint(int x, int y, const Brush& brush, bool continueStroke) {
    if (x < 0 || y < 0 || x >= level.width || y >= level.height) {
        return false;
    }
    if (!continueStroke) {
        lastWasStroke = false;  // a new stroke is a step of its own
    }
    const size_t index = static_cast<size_t>(x + y * level.width);
    // The new tile is made from the current one and stays owned here; the change passed to Step
    // puts a clone of it into the copy.
    std::unique_ptr<LevelTile> painted = PaintedCell(level.tiles[index].get(), brush);
    const LevelTile* source = painted.get();
    return Step([&](Level& next) { next.tiles[index] = source ? source->Clone() : nullptr; }, continueStroke,
                true);
}

// Keeps the top left corner in place. Going from 9 x 9 to 10 x 9 adds default candies at x = 9,
// while shrinking drops cells that only Undo brings back.
bool EditorModel::Resize(int width, int height) {
    width = std::clamp(width, MinSide, MaxSide);
    height = std::clamp(height, MinSide, MaxSide);
    return Edit([&](Level& next) {
        std::vector<std::unique_ptr<LevelTile>> tiles;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (x < next.width && y < next.height) {
                    tiles.push_back(CloneCell(next.tiles[static_cast<size_t>(x + y * next.width)]));
                } else {
                    tiles.push_back(std::make_unique<CandyTile>());
                }
            }
        }
        // The old width and height are needed to index the old tiles, so they are replaced only
        // after the loops.
        next.width = width;
        next.height = height;
        next.tiles = std::move(tiles);
    });
}

bool EditorModel::SetId(int id) {
    return Edit([&](Level& next) { next.id = std::max(1, id); });
}

bool EditorModel::SetLimit(LimitType type, int limit) {
    return Edit([&](Level& next) {
        next.limitType = type;
        next.limit = std::clamp(limit, 1, 999);
    });
}

// Sorting gives the colours the enum's order instead of the order of clicks, so switching one off
// and on again in a sorted list restores the same text.
bool EditorModel::ToggleColor(CandyColor color) {
    return Edit([&](Level& next) {
        auto& colors = next.availableColors;
        if (const auto it = std::find(colors.begin(), colors.end(), color); it != colors.end()) {
            colors.erase(it);
        } else {
            colors.push_back(color);
            std::sort(colors.begin(), colors.end());
        }
    });
}

bool EditorModel::SetScore(int star, int score) {
    if (star < 1 || star > 3) {
        return false;
    }
    return Edit([&](Level& next) {
        // Star numbers start at 1, so star 2 writes scores[1], which is score2.
        int* scores[3] = {&next.score1, &next.score2, &next.score3};
        *scores[star - 1] = std::clamp(score, 0, 10000000);
    });
}

bool EditorModel::SetAward(bool award, AwardedSpecialCandyType type) {
    return Edit([&](Level& next) {
        next.awardSpecialCandies = award;
        next.awardedSpecialCandyType = type;
    });
}

bool EditorModel::SetCollectableChance(int percent) {
    return Edit([&](Level& next) { next.collectableChance = std::clamp(percent, 0, 100); });
}

bool EditorModel::SetBooster(BoosterType booster, bool available) {
    return Edit([&](Level& next) { next.availableBoosters[booster] = available; });
}

// The goal stays owned by the parameter and the change adds a clone, because std::function needs a
// copyable callable and a captured unique_ptr would not be.
bool EditorModel::AddGoal(std::unique_ptr<Goal> goal) {
    if (!goal) {
        return false;
    }
    const Goal* source = goal.get();
    return Edit([&](Level& next) { next.goals.push_back(source->Clone()); });
}

bool EditorModel::RemoveGoal(size_t index) {
    if (index >= level.goals.size()) {
        return false;
    }
    return Edit([&](Level& next) { next.goals.erase(next.goals.begin() + static_cast<long>(index)); });
}

bool EditorModel::ReplaceGoal(size_t index, std::unique_ptr<Goal> goal) {
    if (index >= level.goals.size() || !goal) {
        return false;
    }
    const Goal* source = goal.get();
    return Edit([&](Level& next) { next.goals[index] = source->Clone(); });
}

// The corners may come in any order and are clamped to the board: (5, 2) and (3, 4) copy x 3 to 5
// and y 2 to 4, a block of 3 x 3. The level and its history are not touched.
bool EditorModel::Copy(int x0, int y0, int x1, int y1) {
    const int left = std::clamp(std::min(x0, x1), 0, level.width - 1);
    const int right = std::clamp(std::max(x0, x1), 0, level.width - 1);
    const int top = std::clamp(std::min(y0, y1), 0, level.height - 1);
    const int bottom = std::clamp(std::max(y0, y1), 0, level.height - 1);
    if (level.width <= 0 || level.height <= 0) {
        return false;
    }
    clipboard = {};
    clipboard.width = right - left + 1;
    clipboard.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            clipboard.tiles.push_back(CloneCell(level.tiles[static_cast<size_t>(x + y * level.width)]));
        }
    }
    return true;
}

// The whole block is one undo step. Cells beyond the board are skipped, so a 3 x 3 block pasted at
// (8, 8) on a 9 x 9 board writes one cell. Empty cells in the block are pasted too and clear what
// was there.
bool EditorModel::Paste(int x, int y) {
    if (clipboard.tiles.empty()) {
        return false;
    }
    return Edit([&](Level& next) {
        for (int dy = 0; dy < clipboard.height; ++dy) {
            for (int dx = 0; dx < clipboard.width; ++dx) {
                const int tx = x + dx;
                const int ty = y + dy;
                if (tx < 0 || ty < 0 || tx >= next.width || ty >= next.height) {
                    continue;
                }
                next.tiles[static_cast<size_t>(tx + ty * next.width)] =
                    CloneCell(clipboard.tiles[static_cast<size_t>(dx + dy * clipboard.width)]);
            }
        }
    });
}

bool EditorModel::Undo() {
    if (undo.empty()) {
        return false;
    }
    redo.push_back(std::move(level));
    level = std::move(undo.back());
    undo.pop_back();
    // Without this, a stroke continued after an undo would merge into an older step and lose its
    // own way back.
    lastWasStroke = false;
    ++revision;
    return true;
}

bool EditorModel::Redo() {
    if (redo.empty()) {
        return false;
    }
    // Pushed directly because Push would clear the redo levels still waiting.
    undo.push_back(std::move(level));
    level = std::move(redo.back());
    redo.pop_back();
    lastWasStroke = false;
    ++revision;
    return true;
}

std::string EditorModel::Text() const { return Serializer().Serialize(level); }

// A level the loader rejects yields just the loader's message; the checks in LevelCheck run only
// on one that loaded.
std::vector<std::string> EditorModel::Problems() const {
    // The same path the game takes: the text it would read, through its own strict loader.
    const std::string text = Text();
    try {
        const Level loaded = Serializer().Deserialize<Level>(text, "level " + std::to_string(level.id));
        std::vector<std::string> problems = LevelCheck::Problems(loaded);
        // Put at the front because Save shows only the first problem.
        if (loaded.goals.empty()) {
            problems.insert(problems.begin(), "member \"goals\": a level needs at least one goal to be won");
        }
        return problems;
    } catch (const std::exception& error) {
        return {error.what()};
    }
}

// A narrower test than Problems: it asks only whether the loader accepts the level, and an empty
// string means it does.
std::string EditorModel::LoadProblem() const {
    try {
        Serializer().Deserialize<Level>(Text(), "level " + std::to_string(level.id));
        return {};
    } catch (const std::exception& error) {
        return error.what();
    }
}

// A file name made of digits must equal the id, so saving id 7 to 31.json is refused, while
// new-level.json takes a level of whatever id.
SaveResult EditorModel::Save(const std::filesystem::path& file) {
    std::vector<std::string> problems = Problems();
    const std::string stem = file.stem().string();
    if (problems.empty() && !stem.empty() && std::all_of(stem.begin(), stem.end(), ::isdigit) &&
        stem != std::to_string(level.id)) {
        // The game opens level N from "Levels/N" and keeps its stars under the id.
        problems.push_back("member \"id\": is " + std::to_string(level.id) + " but the file is level " + stem);
    }
    if (!problems.empty()) {
        return {false, "not saved: " + problems.front()};
    }
    const std::string text = Text();
    try {
        Core::FileUtils::WriteTextFile(file, text);
    } catch (const std::exception& error) {
        return {false, std::string("not saved: ") + error.what()};
    }
    // Set only after the write succeeded, so a failed save leaves the previous saved text as the
    // reference.
    savedText = text;
    return {true, {}};
}

}  // namespace Fondant::Editor
