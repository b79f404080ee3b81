// The level map with 500 levels: one whole frame while the view scrolls up and down the path,
// nodes coming and going from their pool. Through the window backend at 540 × 960 on SDL's
// offscreen driver (drawing included), and headless (the map's own work alone).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Engine.h"
#include "engine/Paths.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "scenes/LevelMapScene.h"

namespace {

using Fondant::Game::Scenes::LevelMapScene;

void MapScroll(benchmark::State& state, bool window) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("fondant-map-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    {
        Lumo::SdlOptions options;
        options.vsync = false;
        options.audio = false;
        Lumo::Engine engine(window ? std::unique_ptr<Lumo::Backend>(std::make_unique<Lumo::SdlBackend>(options))
                                   : nullptr);
        Lumo::Paths::SetPersistentDataPath(data);
        const int count = static_cast<int>(state.range(0));
        std::vector<LevelMapScene::LevelInfo> levels;
        for (int level = 1; level <= count; ++level) {
            levels.push_back({level, level <= count / 2, level < count / 2 ? 1 + level % 3 : 0});
        }
        LevelMapScene* map = LevelMapScene::Build(levels, count / 2);
        for (int i = 0; i < 10; ++i) {
            engine.Tick(1.0f / 60.0f);  // textures and text lines cached
        }
        // About a screen every half second, turning at either end of the path.
        float step = 40;
        for (auto _ : state) {
            if (map->Scroll() + step < 0 || map->Scroll() + step > map->MaxScroll()) {
                step = -step;
            }
            map->ScrollBy(step);
            engine.Tick(1.0f / 60.0f);
        }
        state.counters["objects"] = static_cast<double>(engine.ObjectCount());
        state.counters["pool"] = static_cast<double>(map->PoolSize());
        state.counters["misses"] = static_cast<double>(map->PoolMisses());
    }
    std::filesystem::remove_all(data);
}
void BM_MapScrollFrame(benchmark::State& state) {
    MapScroll(state, true);
}
BENCHMARK(BM_MapScrollFrame)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_MapScrollHeadless(benchmark::State& state) {
    MapScroll(state, false);
}
BENCHMARK(BM_MapScrollHeadless)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
