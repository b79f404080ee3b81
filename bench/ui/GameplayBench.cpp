// One whole gameplay frame with the HUD layout, through the window backend on SDL's offscreen
// driver: a phone of 1080 x 2400 with a notch and a bar, level 1 in play. The CPU column counts
// every thread of the process.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "common/PuzzleMatchManager.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/Scene.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "popups/Popup.h"
#include "scenes/GameScene.h"
#include "scenes/KitNavigation.h"
#include "scenes/KitScenes.h"

namespace {

void BM_GameplayFrame1080x2400(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto dir = std::filesystem::temp_directory_path() / ("fondant-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Lumo::SdlOptions options;
    options.width = 1080;
    options.height = 2400;
    options.safeTop = 96;
    options.safeBottom = 64;
    options.vsync = false;
    options.audio = false;
    auto engine = std::make_unique<Lumo::Engine>(std::make_unique<Lumo::SdlBackend>(options));
    Lumo::Paths::SetPersistentDataPath(dir);
    Fondant::Game::Scenes::RegisterKitScenes(1);
    Lumo::SceneManager::LoadSceneNow(Fondant::Game::Scenes::KitNavigation::GameSceneName);
    for (int i = 0; i < 3; ++i) {
        engine->Tick(1.0f / 60.0f);
    }
    if (auto* scene = Lumo::Object::FindObjectOfType<Fondant::Game::Scenes::GameScene>()) {
        if (auto* goals = scene->TopmostPopup()) {
            goals->Close();  // play starts
        }
    }
    for (int i = 0; i < 30; ++i) {
        engine->Tick(1.0f / 60.0f);  // textures and text lines cached
    }
    auto& window = static_cast<Lumo::SdlBackend&>(engine->GetBackend());
    const int64_t drawnBefore = window.FramesDrawn();
    for (auto _ : state) {
        engine->Tick(1.0f / 60.0f);
    }
    state.counters["objects"] = static_cast<double>(engine->ObjectCount());
    // A still frame is not drawn: the share of frames that were (the idle hint pulses here).
    state.counters["drawn"] =
        static_cast<double>(window.FramesDrawn() - drawnBefore) / static_cast<double>(state.iterations());
    engine.reset();
    std::filesystem::remove_all(dir);
}
// The CPU column is the whole process's: the renderer's own threads draw most of a frame.
BENCHMARK(BM_GameplayFrame1080x2400)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
