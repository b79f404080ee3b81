// One resolution step of a move on the boards kept from play (bench/board/boards-from-play.txt):
// the match pass on a board that holds matches, then the fall and refill that follows it; and
// the four detectors alone on every kept board, as the pass runs them after each fall.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include "PlayedBoards.h"
#include "common/GameBoard.h"
#include "common/Level.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Testing.h"
#include "engine/Tween.h"
#include "scenes/BoardRig.h"

using Fondant::Game::Common::GameBoard;
using Fondant::Game::Common::Level;

// Every allocation of the program is counted, so the step can report how many it makes. The
// replacements hand memory from malloc to free, which GCC cannot see through once they are
// inlined into a new/delete pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<size_t> allocations{0};
}

void* operator new(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}

namespace {

bool AnyMatch(GameBoard& board) {
    return !board.tShapedMatchDetector->DetectMatches(board).empty() ||
           !board.lShapedMatchDetector->DetectMatches(board).empty() ||
           !board.horizontalMatchDetector->DetectMatches(board).empty() ||
           !board.verticalMatchDetector->DetectMatches(board).empty();
}

void BM_ResolutionStep(benchmark::State& state) {
    Lumo::Log::SetStderrLevel(Lumo::LogLevel::Error);
    Lumo::HeadlessEngine engine(std::filesystem::temp_directory_path() / "fondant-bench-matches");
    Lumo::Random::Seed(7);
    const Fondant::Game::Scenes::BoardRig rig = Fondant::Game::Scenes::BuildBoardRig(81);
    GameBoard* board = rig.board;
    board->gameConfig.defaultTileScore = 10;
    engine.Step();
    board->InitializeObjectPools();
    // The boards the match pass resolves something on: a player's swap or a fall that lined
    // candies up.
    std::vector<Level> levels;
    for (const PlayedBoards::Played& played : PlayedBoards::Read()) {
        board->ResetLevelData(played.level);
        if (AnyMatch(*board)) {
            levels.push_back(played.level);
        }
    }

    double matchSeconds = 0;
    size_t stepAllocations = 0;
    size_t matchAllocations = 0;
    size_t next = 0;
    for (auto _ : state) {
        board->ResetLevelData(levels[next]);
        next = next + 1 == levels.size() ? 0 : next + 1;
        const size_t before = allocations.load(std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        const bool found = board->HandleMatches(false);
        const auto mid = std::chrono::steady_clock::now();
        const size_t afterMatches = allocations.load(std::memory_order_relaxed);
        board->ApplyGravityInternal();
        const auto end = std::chrono::steady_clock::now();
        stepAllocations += allocations.load(std::memory_order_relaxed) - before;
        matchAllocations += afterMatches - before;
        matchSeconds += std::chrono::duration<double>(mid - start).count();
        benchmark::DoNotOptimize(found);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Let the engine sweep the stopped routines and tweens, as a real frame would.
        board->StopAllRoutines();
        Lumo::Tween::CancelAll();
        engine.Step();
    }
    state.counters["boards"] = static_cast<double>(levels.size());
    // How much of the step is the match pass (the rest is the fall and refill).
    state.counters["match_us"] =
        benchmark::Counter(matchSeconds * 1e6 / static_cast<double>(state.iterations()));
    // Allocations per step, and of them the match pass's.
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(stepAllocations) / static_cast<double>(state.iterations()));
    state.counters["match_allocs"] =
        benchmark::Counter(static_cast<double>(matchAllocations) / static_cast<double>(state.iterations()));
}

// The four detectors alone, on every kept board in the order of play.
void BM_DetectMatches(benchmark::State& state) {
    Lumo::Log::SetStderrLevel(Lumo::LogLevel::Error);
    Lumo::HeadlessEngine engine(std::filesystem::temp_directory_path() / "fondant-bench-matches");
    const Fondant::Game::Scenes::BoardRig rig = Fondant::Game::Scenes::BuildBoardRig(81);
    GameBoard* board = rig.board;
    engine.Step();
    board->InitializeObjectPools();
    PlayedBoards::Replay replay(*board, PlayedBoards::CellLists(*board, PlayedBoards::Read()));
    for (auto _ : state) {
        replay.Next();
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
