// record_boards: plays the shipped levels through the board and the pointer, with a fixed seed,
// and writes every board the move search and the match pass get to see, one line each (see
// common/BoardText.h), with which cells kept their tile object since the board before. The benchmarks read the file it makes, so they measure boards as they
// come up in play rather than one board over and over.
//
// Usage: record_boards OUT [BOARDS]   (BOARDS: stop after that many, 1500 by default)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "PlayedBoards.h"
#include "common/BoardText.h"
#include "common/GameBoard.h"
#include "common/Level.h"
#include "core/FileUtils.h"
#include "core/ObjectSerializer.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Testing.h"
#include "engine/Tween.h"
#include "scenes/BoardRig.h"

using namespace Fondant::Game::Common;

namespace {

// Every cell that is not a hole holds a tile and nothing is moving: the board as the search
// and the match pass read it (after a fall, or settled).
bool AtRest(const GameBoard& board) {
    if (Lumo::Tween::RunningCount() != 0) {
        return false;
    }
    for (int y = 0; y < board.Height(); ++y) {
        for (int x = 0; x < board.Width(); ++x) {
            if (!board.GetTile(x, y) && !board.IsHole(x, y)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: record_boards OUT [BOARDS]\n";
        return 2;
    }
    const size_t wanted = argc > 2 ? static_cast<size_t>(std::stoul(argv[2])) : 1500;
    Lumo::Log::SetStderrLevel(Lumo::LogLevel::Error);
    Lumo::HeadlessEngine host(std::filesystem::temp_directory_path() /
                              ("fondant-record-boards-" + std::to_string(::getpid())));
    Lumo::Screen::SetSize(1080, 1920);
    Lumo::Random::Seed(20261225);
    auto rig = Fondant::Game::Scenes::BuildBoardRig(81);
    auto* driver = rig.root->AddComponent<PlayedBoards::PointerDriver>();
    driver->board = rig.board;
    const Fondant::Core::ObjectSerializer serializer;
    rig.board->gameConfig =
        Fondant::Core::FileUtils::LoadJsonFile<GameConfiguration>(serializer, "game_configuration");
    rig.board->InitializeObjectPools();
    host.Step();
    GameBoard& board = *rig.board;

    std::vector<std::string> lines;
    std::vector<Lumo::Object*> last;
    // After a tab, one digit a cell: 1 where the cell holds the same tile object as on the board
    // before (0 on the first board of a play), so that a benchmark can hand tiles on as play does.
    const auto observe = [&] {
        if (AtRest(board) && board.tiles != last) {
            std::string kept;
            for (size_t i = 0; i < board.tiles.size(); ++i) {
                kept += i < last.size() && last[i] == board.tiles[i] ? '1' : '0';
            }
            last = board.tiles;
            lines.push_back(BoardText::BoardLine(board) + "\t" + kept);
        }
    };
    // Each shipped level in turn, again and again, until enough boards are in; each play ends
    // with its move limit (or at 30 moves on a timed level).
    for (int play = 0; lines.size() < wanted && play < 1000; ++play) {
        const int number = play % 30 + 1;
        board.ResetLevelData(
            Fondant::Core::FileUtils::LoadJsonFile<Level>(serializer, "Levels/" + std::to_string(number)));
        last.clear();
        observe();
        const int moves = board.level.limitType == LimitType::Moves ? board.level.limit : 30;
        for (int move = 0; move < moves && lines.size() < wanted; ++move) {
            const std::vector<GameBoard::Swap> usable = board.UsableSwaps();
            if (usable.empty()) {
                break;
            }
            PlayedBoards::DragRandomSwap(host, usable);
            board.currentLimit = 99;  // the level never ends under the recorder
            // Frame by frame to the end of the move, looking at the board between frames.
            for (int frame = 0; frame < 100000; ++frame) {
                observe();
                if (!board.currentlySwapping && !board.inputLocked && Lumo::Tween::RunningCount() == 0) {
                    break;
                }
                host.FastForward();
            }
            observe();
        }
    }
    lines.resize(std::min(lines.size(), wanted));
    std::ofstream out(argv[1], std::ios::trunc);
    for (const std::string& line : lines) {
        out << line << "\n";
    }
    if (!out.flush()) {
        std::cerr << "record_boards: cannot write " << argv[1] << "\n";
        return 1;
    }
    std::cout << "record_boards: " << lines.size() << " boards in " << argv[1] << "\n";
    return 0;
}
