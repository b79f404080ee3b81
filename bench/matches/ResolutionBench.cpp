// One resolution step of a move: the match pass on a board holding a T and a line of four,
// then the fall and refill that follows it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "common/GameBoard.h"
#include "common/Level.h"
#include "common/LevelTile.h"
#include "engine/Random.h"
#include "engine/Testing.h"
#include "engine/Tween.h"
#include "scenes/BoardRig.h"

using Fondant::Game::Common::CandyColor;
using Fondant::Game::Common::CandyTile;
using Fondant::Game::Common::CandyType;
using Fondant::Game::Common::GameBoard;
using Fondant::Game::Common::Level;

namespace {

constexpr int Size = 9;

// Five colours in a pattern where no two neighbours share a colour, with a yellow T in the top
// left and a yellow line of four further down.
Level MakeLevel() {
    Level level;
    level.id = 1;
    level.width = Size;
    level.height = Size;
    level.limit = 20;
    level.availableColors = {CandyColor::Blue,   CandyColor::Green, CandyColor::Orange,
                             CandyColor::Purple, CandyColor::Red,   CandyColor::Yellow};
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            int color = (x + 2 * y) % 5;
            const bool inT = (x == 1 && y >= 1 && y <= 3) || (y == 2 && (x == 2 || x == 3));
            const bool inLine = y == 6 && x >= 3 && x <= 6;
            if (inT || inLine) {
                color = static_cast<int>(CandyColor::Yellow);
            }
            auto cell = std::make_unique<CandyTile>();
            cell->type = static_cast<CandyType>(color);
            level.tiles.push_back(std::move(cell));
        }
    }
    return level;
}

void BM_ResolutionStep(benchmark::State& state) {
    Lumo::HeadlessEngine engine;
    Lumo::Random::Seed(7);
    const Fondant::Game::Scenes::BoardRig rig = Fondant::Game::Scenes::BuildBoardRig(Size * Size);
    GameBoard* board = rig.board;
    engine.Step();
    board->InitializeObjectPools();
    const Level level = MakeLevel();

    double matchSeconds = 0;
    for (auto _ : state) {
        board->ResetLevelData(level);
        const auto start = std::chrono::steady_clock::now();
        const bool found = board->HandleMatches(false);
        const auto mid = std::chrono::steady_clock::now();
        board->ApplyGravityInternal();
        const auto end = std::chrono::steady_clock::now();
        matchSeconds += std::chrono::duration<double>(mid - start).count();
        benchmark::DoNotOptimize(found);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Let the engine sweep the stopped routines and tweens, as a real frame would.
        board->StopAllRoutines();
        Lumo::Tween::CancelAll();
        engine.Step();
    }
    // How much of the step is the match pass (the rest is the fall and refill).
    state.counters["match_us"] =
        benchmark::Counter(matchSeconds * 1e6 / static_cast<double>(state.iterations()));
}

// The four detectors alone, on the same board: the part of the step that finds the matches.
void BM_DetectMatches(benchmark::State& state) {
    Lumo::HeadlessEngine engine;
    const Fondant::Game::Scenes::BoardRig rig = Fondant::Game::Scenes::BuildBoardRig(Size * Size);
    GameBoard* board = rig.board;
    engine.Step();
    board->InitializeObjectPools();
    board->ResetLevelData(MakeLevel());
    for (auto _ : state) {
        auto t = board->tShapedMatchDetector->DetectMatches(*board);
        auto l = board->lShapedMatchDetector->DetectMatches(*board);
        auto h = board->horizontalMatchDetector->DetectMatches(*board);
        auto v = board->verticalMatchDetector->DetectMatches(*board);
        benchmark::DoNotOptimize(t.size() + l.size() + h.size() + v.size());
    }
}

}  // namespace

BENCHMARK(BM_DetectMatches)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolutionStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
