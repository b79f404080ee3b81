#pragma once

// The boards kept from play (boards-from-play.txt, made by record_boards), laid out once each
// on one board so that a benchmark can hand the board's cell list from one to the next
// without laying anything out in its timed loop; and the pointer driver that plays them.

#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/BoardText.h"
#include "common/GameBoard.h"
#include "common/Level.h"
#include "engine/Random.h"
#include "engine/Testing.h"

namespace PlayedBoards {

// Hands the pointer to the board each frame, as the scene controller does during play.
class PointerDriver : public Lumo::Component {
public:
    Fondant::Game::Common::GameBoard* board = nullptr;

protected:
    void Update() override { board->HandleInput(); }
};

// Drags one of `swaps` (drawn with the engine's random numbers) through the pointer, one frame
// for the press, the move and the release.
inline void DragRandomSwap(Lumo::HeadlessEngine& host, const std::vector<Fondant::Game::Common::GameBoard::Swap>& swaps) {
    const auto& swap = swaps[static_cast<size_t>(Lumo::Random::Range(0, static_cast<int>(swaps.size())))];
    const Lumo::Vec3 from = swap.tileA->Position();
    const Lumo::Vec3 to = swap.tileB->Position();
    host.PointerDownAtWorld(from);
    host.Step();
    host.PointerMoveToWorld(to);
    host.Step();
    host.PointerUpAtWorld(to);
    host.Step();
}

struct Played {
    Fondant::Game::Common::Level level;
    std::string kept;  // '1' for each cell that held the same tile object on the board before
};

inline std::vector<Played> Read() {
    std::ifstream in(FONDANT_PLAYED_BOARDS);
    std::vector<Played> boards;
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        Played played{Fondant::Game::Common::BoardText::LevelFromBoardLine(line.substr(0, tab)),
                      tab == std::string::npos ? std::string() : line.substr(tab + 1)};
        boards.push_back(std::move(played));
    }
    if (boards.size() < 1000) {
        throw std::runtime_error("fewer than 1000 boards in " FONDANT_PLAYED_BOARDS);
    }
    return boards;
}

// The cell lists of every board, as laid out on `board`, in the order of play: a cell that
// kept its tile object in play keeps the object of the list before, the others take the ones
// a fresh layout of the board gave them. Pooled tiles keep their kind for life, so a list
// still describes its board after the tiles have gone on to later ones; a list may hold an
// object twice, so only searches that read the board may be run on it.
inline std::vector<std::vector<Lumo::Object*>> CellLists(Fondant::Game::Common::GameBoard& board,
                                                          const std::vector<Played>& boards) {
    std::vector<std::vector<Lumo::Object*>> lists;
    for (const Played& played : boards) {
        board.ResetLevelData(played.level);
        std::vector<Lumo::Object*> list = board.tiles;
        if (!lists.empty() && lists.back().size() == list.size() && played.kept.size() == list.size()) {
            for (size_t i = 0; i < list.size(); ++i) {
                if (played.kept[i] == '1') {
                    list[i] = lists.back()[i];
                }
            }
        }
        lists.push_back(std::move(list));
    }
    return lists;
}

// The cell lists of CellLists handed to the board as play hands them: the board keeps its own
// one list, and each step writes into it only the cells whose tile object differs from the
// board before (the last board comes before the first), as tiles that move in play are
// written. The board's list is put back at the end.
class Replay {
public:
    Replay(Fondant::Game::Common::GameBoard& board, const std::vector<std::vector<Lumo::Object*>>& lists)
        : board(board), own(board.tiles) {
        if (lists.empty()) {
            throw std::runtime_error("no boards to replay");
        }
        for (size_t k = 0; k < lists.size(); ++k) {
            const auto& before = lists[k == 0 ? lists.size() - 1 : k - 1];
            if (lists[k].size() != before.size()) {
                throw std::runtime_error("the boards to replay differ in size");
            }
            for (size_t i = 0; i < lists[k].size(); ++i) {
                if (lists[k][i] != before[i]) {
                    changes.push_back({i, lists[k][i]});
                }
            }
            ends.push_back(changes.size());
        }
        board.tiles = lists.back();
    }
    ~Replay() { board.tiles = own; }
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    // The next board into the board's list.
    void Next() {
        Lumo::Object** tiles = board.tiles.data();
        const size_t end = ends[next];
        for (size_t c = next == 0 ? 0 : ends[next - 1]; c < end; ++c) {
            tiles[changes[c].cell] = changes[c].tile;
        }
        next = next + 1 == ends.size() ? 0 : next + 1;
    }
    size_t Boards() const { return ends.size(); }
    double ChangedCellsPerBoard() const {
        return static_cast<double>(changes.size()) / static_cast<double>(ends.size());
    }

private:
    struct Change {
        size_t cell;
        Lumo::Object* tile;
    };
    Fondant::Game::Common::GameBoard& board;
    std::vector<Lumo::Object*> own;
    std::vector<Change> changes;
    std::vector<size_t> ends;  // where each board's changes end
    size_t next = 0;
};

}  // namespace PlayedBoards
