// Bot throughput on one core: whole level runs (scene load, goals popup, every move, the end
// screen) on level 1 and on the blocker-heavy level 3, and what one move and one load cost.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "BotRunner.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "scenes/Launch.h"

namespace {

using Fondant::Bot::BotRunner;
using Fondant::Bot::RunRequest;

// The engine is one per process: every benchmark shares this runner.
BotRunner& Runner() {
    static const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "fondant-bench-bot";
    static BotRunner runner(scratch);
    return runner;
}

void LevelRuns(benchmark::State& state, const char* strategy) {
    BotRunner& runner = Runner();
    const int level = static_cast<int>(state.range(0));
    uint64_t seed = 1;
    int64_t moves = 0;
    int64_t frames = 0;
    int64_t runs = 0;
    int64_t failures = 0;
    for (auto _ : state) {
        const auto result = runner.Run(RunRequest{level, seed++, strategy, 1.0});
        moves += result.movesMade;
        frames += result.frames;
        failures += static_cast<int64_t>(result.failures.size());
        ++runs;
    }
    state.SetItemsProcessed(runs);  // items/s = level runs per second
    state.counters["moves/run"] = static_cast<double>(moves) / static_cast<double>(runs);
    state.counters["frames/run"] = static_cast<double>(frames) / static_cast<double>(runs);
    state.counters["failures"] = static_cast<double>(failures);
    // Seconds per move, the load included in the run's share.
    state.counters["time/move"] = benchmark::Counter(
        static_cast<double>(moves), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GreedyLevelRun(benchmark::State& state) {
    LevelRuns(state, "greedy");
}
void BM_RandomLevelRun(benchmark::State& state) {
    LevelRuns(state, "random");
}
// The look-ahead's cost on top of the scene's, on levels greedy finds hard.
void BM_SearchLevelRun(benchmark::State& state) {
    LevelRuns(state, "search");
}

// The fixed part of every run: building the scene, filling its pools, laying out the level.
void BM_SceneLoad(benchmark::State& state) {
    Runner();
    const int level = static_cast<int>(state.range(0));
    Fondant::Game::Scenes::RegisterScenes({level});
    Lumo::Engine* engine = Lumo::Engine::Instance();
    for (auto _ : state) {
        Lumo::SceneManager::LoadSceneNow("GameScene");
        engine->Tick(1.0f / 60);  // the scene starts: pools fill, the level is laid out
    }
    // What every frame of a run walks over.
    state.counters["objects"] = static_cast<double>(engine->ObjectCount());
    state.counters["components"] = static_cast<double>(engine->AllComponents().size());
}

}  // namespace

BENCHMARK(BM_GreedyLevelRun)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RandomLevelRun)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SearchLevelRun)->Arg(6)->Arg(30)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SceneLoad)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    Lumo::Log::SetStderrLevel(Lumo::LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
