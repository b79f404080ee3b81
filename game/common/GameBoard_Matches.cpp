// Match detection and resolution: the quick line test used by the swap search, and the pass
// that explodes every match on the board and makes at most one special candy.

#include <vector>

#include "common/GameBoard.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "matches/HorizontalMatchDetector.h"
#include "matches/LshapedMatchDetector.h"
#include "matches/Match.h"
#include "matches/Matches_local.h"
#include "matches/TshapedMatchDetector.h"
#include "matches/VerticalMatchDetector.h"
#include "scenes/GameScene.h"

namespace Fondant::Game::Common {

namespace {

bool HoldsStripedOrWrapped(GameBoard& board, const Match& match) {
    for (const Lumo::Object* object : match.tiles) {
        if (board.KindOf(object).Is(GameBoard::TileKind::StripedOrWrapped)) {
            return true;
        }
    }
    return false;
}

bool OverlapsAny(const Match& match, const MatchList& others) {
    for (const Match& other : others) {
        if (match.Overlaps(other)) {
            return true;
        }
    }
    return false;
}

// Lines that a shape (or a crossing line) already took are left out; everything else joins.
void AppendFree(std::vector<const Match*>& into, const MatchList& lines, const MatchList& taken) {
    for (const Match& line : lines) {
        if (!OverlapsAny(line, taken)) {
            into.push_back(&line);
        }
    }
}

void AppendAll(std::vector<const Match*>& into, const MatchList& matches) {
    for (const Match& match : matches) {
        into.push_back(&match);
    }
}

}  // namespace

void GameBoard::CreateMatchDetectors() {
    comboDetector = std::make_unique<ComboDetector>();
    horizontalMatchDetector = std::make_unique<HorizontalMatchDetector>();
    verticalMatchDetector = std::make_unique<VerticalMatchDetector>();
    tShapedMatchDetector = std::make_unique<TshapedMatchDetector>();
    lShapedMatchDetector = std::make_unique<LshapedMatchDetector>();
}

bool GameBoard::HasMatch(int x, int y) {
    return HasHorizontalMatch(x, y) || HasVerticalMatch(x, y);
}

bool GameBoard::HasHorizontalMatch(int x, int y) {
    const int color = KindOf(GetTile(x, y)).color;
    if (color < 0) {
        return false;
    }
    int count = 1;
    for (int i = x - 1; i >= 0 && KindOf(GetTile(i, y)).color == color; --i) {
        ++count;
    }
    for (int i = x + 1; i < level.width && KindOf(GetTile(i, y)).color == color; ++i) {
        ++count;
    }
    return count > 2;
}

bool GameBoard::HasVerticalMatch(int x, int y) {
    const int color = KindOf(GetTile(x, y)).color;
    if (color < 0) {
        return false;
    }
    int count = 1;
    for (int j = y - 1; j >= 0 && KindOf(GetTile(x, j)).color == color; --j) {
        ++count;
    }
    for (int j = y + 1; j < level.height && KindOf(GetTile(x, j)).color == color; ++j) {
        ++count;
    }
    return count > 2;
}

bool GameBoard::HandleMatches(bool isPlayerMatch) {
    // The board's own lists: a pass allocates only when it finds more than any pass before.
    MatchList& shapesT = shapesTFound;
    MatchList& shapesL = shapesLFound;
    MatchList& rows = rowsFound;
    MatchList& columns = columnsFound;
    {
        // The detectors only read the board: one reading serves all four, and none after.
        const MatchesLocal::BoardSnapshot snapshot(*this);
        struct Sharing {
            GameBoard& board;
            ~Sharing() { board.sharedSnapshot = nullptr; }
        } sharing{*this};
        sharedSnapshot = &snapshot;
        tShapedMatchDetector->DetectMatchesInto(*this, shapesT);
        lShapedMatchDetector->DetectMatchesInto(*this, shapesL);
        horizontalMatchDetector->DetectMatchesInto(*this, rows);
        verticalMatchDetector->DetectMatchesInto(*this, columns);
    }

    // Shapes go first so that a T or L wins the special candy over a line of four. A line may
    // be listed more than once; later passes find its tiles gone, so nothing counts twice.
    std::vector<const Match*>& resolved = resolvedMatches;
    resolved.clear();
    if (!shapesT.Empty()) {
        AppendAll(resolved, shapesT);
        AppendFree(resolved, rows, shapesT);
        AppendFree(resolved, columns, shapesT);
    }
    if (!shapesL.Empty()) {
        AppendAll(resolved, shapesL);
        AppendFree(resolved, rows, shapesL);
        AppendFree(resolved, columns, shapesL);
    }
    if (!rows.Empty()) {
        AppendAll(resolved, rows);
        AppendFree(resolved, columns, rows);
    } else {
        AppendAll(resolved, columns);
    }
    if (resolved.empty()) {
        return false;
    }

    bool specialExploded = false;
    bool creationOpen = true;
    for (const Match* match : resolved) {
        const int count = static_cast<int>(match->tiles.size());
        Lumo::Object* picked = match->tiles[static_cast<size_t>(Lumo::Random::Range(0, count))];
        const int pickedIndex = IndexOf(picked);
        const int pickedColor = KindOf(picked).color;

        if (HoldsStripedOrWrapped(*this, *match)) {
            specialExploded = true;
        }
        for (Lumo::Object* tile : match->tiles) {
            ExplodeTile(tile, specialExploded);
        }

        if (!creationOpen || specialExploded || count < 4) {
            continue;
        }
        creationOpen = false;

        int cellX = -1;
        int cellY = -1;
        CandyColor color = CandyColor::Blue;
        if (isPlayerMatch) {
            if (lastSelectedTile != nullptr && match->Contains(lastSelectedTile)) {
                cellX = lastSelectedTileX;
                cellY = lastSelectedTileY;
                color = lastSelectedCandyColor;
            } else if (lastOtherSelectedTile != nullptr && match->Contains(lastOtherSelectedTile)) {
                cellX = lastOtherSelectedTileX;
                cellY = lastOtherSelectedTileY;
                color = lastOtherSelectedCandyColor;
            }
        } else if (pickedIndex >= 0 && pickedColor >= 0) {
            cellX = pickedIndex % level.width;
            cellY = pickedIndex / level.width;
            color = static_cast<CandyColor>(pickedColor);
        }
        // The whole match has just gone, so the cell is free; a cell that is still taken
        // (or lies off the board) would lose the tile standing in it, so nothing is made there.
        if (cellX < 0 || cellY < 0 || cellX >= level.width || cellY >= level.height ||
            GetTile(cellX, cellY) != nullptr) {
            continue;
        }
        const bool line = match->type == MatchType::Horizontal || match->type == MatchType::Vertical;
        if (count == 4 && line) {
            if (swapDirection == SwapDirection::Vertical) {
                CreateVerticalStripedTile(cellX, cellY, color);
            } else {
                CreateHorizontalStripedTile(cellX, cellY, color);
            }
        } else if (count >= 5 && !line) {
            CreateWrappedTile(cellX, cellY, color);
        } else if (count >= 5) {
            CreateColorBomb(cellX, cellY);
        }
    }

    if (isPlayerMatch) {
        consecutiveCascades = 0;
    } else {
        const int cascade = consecutiveCascades;
        consecutiveCascades = cascade + 1;
        if (gameScene != nullptr) {
            if (cascade == 1) {
                gameScene->ShowComplimentText(UI::ComplimentType::Good);
            } else if (cascade == 3) {
                gameScene->ShowComplimentText(UI::ComplimentType::Super);
            } else if (cascade == 5) {
                gameScene->ShowComplimentText(UI::ComplimentType::Yummy);
            }
        }
    }

    StartRoutine(ApplyGravityAsync(specialExploded ? 0.5f : 0.0f));
    return true;
}

}  // namespace Fondant::Game::Common
