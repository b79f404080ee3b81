// One whole frame of the demo scene (a 9 × 9 board with cell backgrounds, candies, blockers
// and elements, and a HUD canvas with text, images, a button and a field) through the window
// backend at 540 × 960, on SDL's offscreen driver unless a display driver is asked for. The CPU
// column counts every thread of the process.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "DemoScene.h"
#include "engine/Engine.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/ui/CanvasWalk.h"

namespace {

std::unique_ptr<Lumo::Engine> StartDemo() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Lumo::SdlOptions options;
    options.vsync = false;
    options.audio = false;
    auto engine = std::make_unique<Lumo::Engine>(std::make_unique<Lumo::SdlBackend>(options));
    Fondant::App::BuildDemoScene({});
    for (int i = 0; i < 10; ++i)
        engine->Tick(1.0f / 60.0f);  // textures and text lines cached
    return engine;
}

void BM_DemoFrame(benchmark::State& state) {
    auto engine = StartDemo();
    auto& window = static_cast<Lumo::SdlBackend&>(engine->GetBackend());
    const int64_t drawnBefore = window.FramesDrawn();
    for (auto _ : state) {
        engine->Tick(1.0f / 60.0f);
    }
    state.counters["objects"] = static_cast<double>(engine->ObjectCount());
    // A still frame is not drawn: the share of frames that were, so the figure says what it timed.
    state.counters["drawn"] =
        static_cast<double>(window.FramesDrawn() - drawnBefore) / static_cast<double>(state.iterations());
}
// The CPU column is the whole process's: the renderer's own threads draw most of a frame.
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The interface walk alone: what the event system pays per press.
void BM_CollectGraphics(benchmark::State& state) {
    auto engine = StartDemo();
    std::vector<Lumo::UI::GraphicEntry> entries;
    for (auto _ : state) {
        Lumo::UI::CollectGraphics(entries);
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_CollectGraphics)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
