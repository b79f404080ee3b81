// The possible-swap search on boards from play, and a long headless run that counts the objects
// the pools had to make after the first level load (there should be none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/GameBoard.h"
#include "common/Level.h"
#include "core/FileUtils.h"
#include "core/FxPool.h"
#include "core/ObjectPool.h"
#include "core/ObjectSerializer.h"
#include "core/TilePool.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Testing.h"
#include "engine/Tween.h"
#include "PlayedBoards.h"
#include "scenes/BoardRig.h"

using namespace Fondant::Game::Common;

namespace {

Level LoadLevelFile(int number) {
    const Fondant::Core::ObjectSerializer serializer;
    return Fondant::Core::FileUtils::LoadJsonFile<Level>(serializer, "Levels/" + std::to_string(number));
}

GameConfiguration LoadConfiguration() {
    const Fondant::Core::ObjectSerializer serializer;
    return Fondant::Core::FileUtils::LoadJsonFile<GameConfiguration>(serializer, "game_configuration");
}

// A 9 x 9 board of plain candies in a pattern with many possible swaps and no line.
Level FullBoard() {
    Level level;
    level.id = 1;
    level.width = 9;
    level.height = 9;
    const CandyType pattern[4] = {CandyType::RedCandy, CandyType::BlueCandy, CandyType::GreenCandy,
                                  CandyType::YellowCandy};
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            auto cell = std::make_unique<CandyTile>();
            cell->type = pattern[(x + 2 * y + (x / 2)) % 4];
            level.tiles.push_back(std::move(cell));
        }
    }
    level.availableColors = {CandyColor::Red, CandyColor::Blue, CandyColor::Green, CandyColor::Yellow};
    level.limit = 20;
    for (auto type :
         {BoosterType::Lollipop, BoosterType::Bomb, BoosterType::Switch, BoosterType::ColorBomb}) {
        level.availableBoosters[type] = true;
    }
    return level;
}

// The search on the boards kept from play, a different board each time (all are 9 x 9), in the
// order of play: the bit-set search the game uses, and the colour-grid one that larger boards
// take. Each call pays what a call in play pays: the cells whose tile object changed since the
// board before are written into the board's cell list and read again into its bit sets (the
// recorded boards are every board the search and the match pass saw, which share those sets),
// then the search fills a list whose memory is kept, as the board's own list of swaps is.
template <bool ByGrid>
void DetectPossibleSwapsOnPlayedBoards(benchmark::State& state) {
    Lumo::Log::SetStderrLevel(Lumo::LogLevel::Error);
    Lumo::HeadlessEngine host(std::filesystem::temp_directory_path() / "fondant-bench-board");
    auto rig = Fondant::Game::Scenes::BuildBoardRig(81);
    rig.board->InitializeObjectPools();
    host.Step();
    GameBoard& board = *rig.board;
    const auto levels = PlayedBoards::Read();
    PlayedBoards::Replay replay(board, PlayedBoards::CellLists(board, levels));
    std::vector<GameBoard::Swap> swaps;
    swaps.reserve(256);
    size_t found = 0;
    for (auto _ : state) {
        replay.Next();
        if constexpr (ByGrid) {
            swaps = board.DetectPossibleSwapsByGrid();
        } else {
            board.DetectPossibleSwapsInto(swaps);
        }
        found += swaps.size();
        benchmark::DoNotOptimize(swaps.data());
    }
    state.counters["boards"] = static_cast<double>(replay.Boards());
    state.counters["cells_changed_per_board"] = replay.ChangedCellsPerBoard();
    state.counters["swaps_per_board"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void BM_DetectPossibleSwaps9x9(benchmark::State& state) {
    DetectPossibleSwapsOnPlayedBoards<false>(state);
}
BENCHMARK(BM_DetectPossibleSwaps9x9);

void BM_DetectPossibleSwapsByGrid9x9(benchmark::State& state) {
    DetectPossibleSwapsOnPlayedBoards<true>(state);
}
BENCHMARK(BM_DetectPossibleSwapsByGrid9x9);

// Building the board's pools for a 9 x 9 board: every pooled copy is made here, once per process
// (later gameplay scenes take the same pools back).
void BM_BuildBoardPools9x9(benchmark::State& state) {
    int64_t copies = 0;
    for (auto _ : state) {
        Lumo::HeadlessEngine host(std::filesystem::temp_directory_path() / "fondant-bench-board");
        const auto start = std::chrono::steady_clock::now();
        auto rig = Fondant::Game::Scenes::BuildBoardRig(81);
        rig.board->InitializeObjectPools();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        copies = 0;
        for (const auto& pools : {rig.tilePool->AllPools(), rig.fxPool->AllPools()}) {
            for (const Fondant::Core::ObjectPool* pool : pools) {
                copies += pool ? static_cast<int64_t>(pool->CopiesMade()) : 0;
            }
        }
    }
    state.counters["copies"] = static_cast<double>(copies);
}
BENCHMARK(BM_BuildBoardPools9x9)->UseManualTime()->Unit(benchmark::kMillisecond);

// One fall-and-refill pass after a line of three and a column of three have left the board.
void BM_ApplyGravityInternal9x9(benchmark::State& state) {
    Lumo::HeadlessEngine host(std::filesystem::temp_directory_path() / "fondant-bench-board");
    auto rig = Fondant::Game::Scenes::BuildBoardRig(81);
    rig.board->InitializeObjectPools();
    host.Step();
    const Level level = FullBoard();
    for (auto _ : state) {
        rig.board->ResetLevelData(level);
        for (auto [x, y] : {std::pair{2, 4}, {3, 4}, {4, 4}, {7, 1}, {7, 2}, {7, 3}}) {
            GameBoard::ReturnToPool(rig.board->GetTile(x, y));
            rig.board->SetTile(nullptr, x, y);
        }
        const auto start = std::chrono::steady_clock::now();
        rig.board->ApplyGravityInternal();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        Lumo::Tween::CancelAll();
        host.Step();
    }
}
BENCHMARK(BM_ApplyGravityInternal9x9)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 200 player moves through the pointer over the shipped levels, each level replayed or the
// next loaded every 25 moves; the counter is what the pools had to make after the first load.
void BM_PoolMissesOver200Moves(benchmark::State& state) {
    Lumo::Log::SetStderrLevel(Lumo::LogLevel::Error);
    for (auto _ : state) {
        Lumo::HeadlessEngine host(std::filesystem::temp_directory_path() / "fondant-bench-board");
        Lumo::Screen::SetSize(1080, 1920);
        Lumo::Random::Seed(7);
        auto rig = Fondant::Game::Scenes::BuildBoardRig(81);
        auto* driver = rig.root->AddComponent<PlayedBoards::PointerDriver>();
        driver->board = rig.board;
        rig.board->gameConfig = LoadConfiguration();
        rig.board->InitializeObjectPools();
        host.Step();
        int levelNumber = 1;
        rig.board->ResetLevelData(LoadLevelFile(levelNumber));
        const int64_t missesAfterLoad = Fondant::Core::ObjectPool::TotalMisses();

        int moves = 0;
        int stuck = 0;
        while (moves < 200) {
            GameBoard& board = *rig.board;
            const std::vector<GameBoard::Swap> usable = board.UsableSwaps();
            if (usable.empty() || (moves > 0 && moves % 25 == 0 && stuck != moves)) {
                stuck = moves;
                levelNumber = levelNumber % 7 + 1;
                board.ResetLevelData(LoadLevelFile(levelNumber));
                if (usable.empty())
                    continue;
            }
            PlayedBoards::DragRandomSwap(host, usable);
            ++moves;
            board.currentLimit = 99;
            host.FastForwardUntil([&] {
                return !board.currentlySwapping && !board.inputLocked && Lumo::Tween::RunningCount() == 0;
            });
        }
        state.counters["pool_misses_after_first_load"] =
            static_cast<double>(Fondant::Core::ObjectPool::TotalMisses() - missesAfterLoad);
        state.counters["moves"] = moves;
    }
}
BENCHMARK(BM_PoolMissesOver200Moves)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
