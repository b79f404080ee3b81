// One whole gameplay frame with the HUD layout, through the window backend on SDL's offscreen
// driver: a phone of 1080 x 2400 with a notch and a bar, level 1 in play. The CPU column counts
// every thread of the process.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <random>

#include "BoardView.h"
#include "GreedyStrategy.h"
#include "common/BoardEffects.h"
#include "common/GameBoard.h"
#include "common/Level.h"
#include "common/LevelTile.h"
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

double MainThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A phone of 1080 x 2400 with a notch and a bar on the offscreen driver, level 1 open behind
// its goals popup, the player's files in `dir`.
std::unique_ptr<Lumo::Engine> OpenLevelOne(const std::filesystem::path& dir, int level = 1) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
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
    Fondant::Game::Scenes::RegisterKitScenes(level);
    Lumo::SceneManager::LoadSceneNow(Fondant::Game::Scenes::KitNavigation::GameSceneName);
    for (int i = 0; i < 3; ++i) {
        engine->Tick(1.0f / 60.0f);
    }
    return engine;
}

void BM_GameplayFrame1080x2400(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("fondant-bench-" + std::to_string(::getpid()));
    auto engine = OpenLevelOne(dir);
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
    const double mainStart = MainThreadMs();
    for (auto _ : state) {
        engine->Tick(1.0f / 60.0f);
    }
    state.counters["main_thread_ms"] = (MainThreadMs() - mainStart) / static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(engine->ObjectCount());
    // A still frame is not drawn: the share of frames that were (the idle hint pulses here).
    state.counters["drawn"] =
        static_cast<double>(window.FramesDrawn() - drawnBefore) / static_cast<double>(state.iterations());
    engine.reset();
    std::filesystem::remove_all(dir);
}
// The CPU column is the whole process's: the renderer's own threads draw most of a frame.
BENCHMARK(BM_GameplayFrame1080x2400)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Levels 1 to 10 played by the bot's greedy moves, a move a third of a second after the board
// comes to rest: falls, matches, specials, pop-ups and the header's counters, as in play. A
// finished level gives way to the next (set-up not timed). The CPU column counts every thread.
void BM_PlayedFrame1080x2400(benchmark::State& state) {
    using Fondant::Game::Scenes::GameScene;
    const auto dir = std::filesystem::temp_directory_path() / ("fondant-bench-" + std::to_string(::getpid()));
    int level = 1;
    auto engine = OpenLevelOne(dir, level);
    GameScene* scene = nullptr;
    const auto start = [&] {
        scene = Lumo::Object::FindObjectOfType<GameScene>();
        if (scene == nullptr || scene->gameBoard == nullptr) {
            return false;
        }
        if (auto* goals = scene->TopmostPopup()) {
            goals->Close();
        }
        for (int i = 0; i < 30; ++i) {
            engine->Tick(1.0f / 60.0f);  // textures and text lines cached
        }
        return true;
    };
    if (!start()) {
        state.SkipWithError("no game scene");
        return;
    }
    // The next level straight from its scene, as the level map's play button would open it.
    Lumo::SceneManager::Register("BenchLevel", [&level] { Fondant::Game::Scenes::BuildKitGameScene(level); });
    const Fondant::Bot::GreedyStrategy strategy;
    std::mt19937_64 rng(7);
    int rest = 0;
    int64_t moves = 0;
    for (auto _ : state) {
        auto* board = scene->gameBoard;
        if (scene->gameFinished || board->currentLimit <= 0) {
            state.PauseTiming();
            level = level % 10 + 1;
            Lumo::SceneManager::LoadSceneNow("BenchLevel");
            for (int i = 0; i < 3; ++i) {
                engine->Tick(1.0f / 60.0f);
            }
            if (!start()) {
                state.SkipWithError("no game scene");
                break;
            }
            rest = 0;
            state.ResumeTiming();
            continue;
        }
        const bool idle = scene->gameStarted && !scene->HasOpenPopup() && !board->inputLocked &&
                          !board->currentlySwapping && !board->currentlyAwarding;
        rest = idle ? rest + 1 : 0;
        if (rest >= 20) {
            const auto view = Fondant::Bot::BoardView::Of(*board);
            if (!view.moves.empty()) {
                const auto& move = view.moves[strategy.Choose(view, rng)];
                board->TrySwap(board->tiles[static_cast<size_t>(move.from)],
                               board->tiles[static_cast<size_t>(move.to)]);
                ++moves;
            }
            rest = 0;
        }
        engine->Tick(1.0f / 60.0f);
    }
    auto& window = static_cast<Lumo::SdlBackend&>(engine->GetBackend());
    state.counters["moves"] = static_cast<double>(moves);
    state.counters["drawn"] = static_cast<double>(window.FramesDrawn()) / static_cast<double>(state.iterations());
    engine.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlayedFrame1080x2400)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1800);

using Fondant::Game::Common::CandyType;
using Fondant::Game::Common::Level;

// A 9 x 9 board of four colours, a colour bomb beside a green striped candy in the middle row.
Level CombinationBoard(Level level) {
    const char* rows[9] = {"GBGOYBGOY", "YOBYGOBYG", "BGYBOGYBO", "OYGOBYGOB", "GBOG@SOGY",
                           "YOBYGOBYG", "BGYBOGYBO", "OYGOBYGOB", "GBOGYBOGY"};
    Level board;
    board.id = level.id;
    board.width = 9;
    board.height = 9;
    board.limitType = level.limitType;
    board.limit = 1000;
    board.score1 = level.score1;
    board.score2 = level.score2;
    board.score3 = level.score3;
    board.goals = std::move(level.goals);  // the header's goal rows point at these
    using namespace Fondant::Game::Common;
    board.availableColors = {CandyColor::Blue, CandyColor::Green, CandyColor::Orange, CandyColor::Yellow};
    for (const char* row : rows) {
        for (const char* c = row; *c; ++c) {
            if (*c == '@' || *c == 'S') {
                auto special = std::make_unique<SpecialCandyTile>();
                special->type =
                    *c == '@' ? SpecialCandyType::ColorBomb : SpecialCandyType::GreenCandyHorizontalStriped;
                board.tiles.push_back(std::move(special));
                continue;
            }
            auto candy = std::make_unique<CandyTile>();
            candy->type = *c == 'B'   ? CandyType::BlueCandy
                          : *c == 'G' ? CandyType::GreenCandy
                          : *c == 'O' ? CandyType::OrangeCandy
                                      : CandyType::YellowCandy;
            board.tiles.push_back(std::move(candy));
        }
    }
    return board;
}

// The frame while a colour bomb and a striped candy go off, with every effect: the rays to each
// green, the callout, the shake and the pop-ups, then a sweep for each new striped candy and the
// refill. The combination starts again every 150 frames (set-up not timed). The CPU column counts
// every thread of the process: the renderer's as well as the game's.
void BM_ColourBombStripedFrame1080x2400(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("fondant-bench-" + std::to_string(::getpid()));
    auto engine = OpenLevelOne(dir);
    auto* scene = Lumo::Object::FindObjectOfType<Fondant::Game::Scenes::GameScene>();
    if (scene == nullptr || scene->gameBoard == nullptr) {
        state.SkipWithError("no game scene");
        return;
    }
    if (auto* goals = scene->TopmostPopup()) {
        goals->Close();
    }
    Fondant::Game::Common::GameBoard* board = scene->gameBoard;
    const auto restart = [&] {
        while (board->inputLocked || board->currentlySwapping) {
            engine->Tick(1.0f / 60.0f);
        }
        board->ResetLevelData(CombinationBoard(std::move(board->level)));
        engine->Tick(1.0f / 60.0f);
        board->TrySwap(board->GetTile(5, 4), board->GetTile(4, 4));
    };
    for (int i = 0; i < 30; ++i) {
        engine->Tick(1.0f / 60.0f);  // textures and text lines cached
    }
    restart();
    int frame = 0;
    double mainMs = 0;
    for (auto _ : state) {
        if (++frame % 150 == 0) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        const double before = MainThreadMs();
        engine->Tick(1.0f / 60.0f);
        mainMs += MainThreadMs() - before;
    }
    state.counters["main_thread_ms"] = mainMs / static_cast<double>(state.iterations());
    const auto& shown = board->effects->Shown();
    state.counters["rays"] = static_cast<double>(shown.rays);
    state.counters["sweeps"] = static_cast<double>(shown.sweeps);
    state.counters["objects"] = static_cast<double>(engine->ObjectCount());
    engine.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ColourBombStripedFrame1080x2400)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(900);

}  // namespace
