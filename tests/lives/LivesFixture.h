#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/CoinsSystem.h"
#include "common/AccountServices.h"
#include "kit/FakeServices.h"
#include "common/LivesSystem.h"
#include "common/LocalClock.h"
#include "common/PuzzleMatchManager.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/Settings.h"
#include "engine/Testing.h"
#include "services/DateTimeCode.h"
#include "services/PlayerProgress.h"

namespace Fondant::Game::Common::Testing {

// A fresh data directory with a small configuration, a headless engine and a wall clock the test
// moves by hand. The progress store starts unbound (settings store fallback) unless a test binds.
class LivesTest : public ::testing::Test {
public:
    static constexpr int MaxLives = 5;
    static constexpr int SecondsPerLife = 600;
    static constexpr int RefillCost = 50;
    static constexpr int InitialCoins = 200;
    static constexpr int ExtraMovesCost = 30;
    static constexpr int ExtraTimeCost = 40;
    static constexpr int BombCost = 120;
    static constexpr int BombPack = 3;

protected:
    void SetUp() override {
        char pattern[] = "/tmp/fondant-lives-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        WriteConfiguration("{\"maxLives\":" + std::to_string(MaxLives) +
                           ",\"timeToNextLife\":" + std::to_string(SecondsPerLife) + ",\"livesRefillCost\":" +
                           std::to_string(RefillCost) + ",\"initialCoins\":" + std::to_string(InitialCoins) +
                           ",\"numExtraMoves\":5,\"extraMovesCost\":" + std::to_string(ExtraMovesCost) +
                           ",\"numExtraTime\":15,\"extraTimeCost\":" + std::to_string(ExtraTimeCost) +
                           ",\"ingameBoosterAmount\":{\"Bomb\":" + std::to_string(BombPack) +
                           "},\"ingameBoosterCost\":{\"Bomb\":" + std::to_string(BombCost) + "}}");
        previousAssets = Lumo::Paths::AssetsPath();
        Lumo::Paths::SetAssetsPath(root / "assets");
        // A fixed local moment, well inside any time zone's ordinary hours.
        now = std::chrono::sys_days{std::chrono::year{2026} / 3 / 10} + std::chrono::hours{12};
        previousClock = LocalClock::SetSource([this] { return now; });
        StartEngine();
        PlayerProgress::Detach();
        Lumo::Audio::AddSounds({"Button", "BuyPopButton", "CoinsPopButton"});
        Lumo::Audio::ClearHistory();
    }

    void TearDown() override {
        AccountServices::Attach(nullptr);  // a test's stand-in goes with the test
        engine.reset();
        PlayerProgress::Detach();
        LocalClock::SetSource(previousClock);
        Lumo::Paths::SetAssetsPath(previousAssets);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    void WriteConfiguration(const std::string& text) const {
        const auto file = root / "assets" / "Resources" / "game_configuration.json";
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    void StartEngine() { engine = std::make_unique<Lumo::HeadlessEngine>(root / "data"); }

    // The player closes the game and opens it again later: everything in memory is gone.
    void Restart() {
        engine->GetEngine().NotifyQuit();
        engine.reset();
        ASSERT_EQ(PuzzleMatchManager::instance, nullptr);
        StartEngine();
    }

    // A bound account whose stored counters start as an empty document.
    void BindAccount() {
        Lumo::Settings::SetInt("legacy_progress_claimed", 1);
        PlayerProgress::Bind("player-one");
    }

    PuzzleMatchManager& Manager() {
        PuzzleMatchManager* manager = PuzzleMatchManager::EnsureExists();
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    // The manager after its first frame, so the lives component has started.
    LivesSystem& StartedLives() {
        LivesSystem& lives = *Manager().livesSystem;
        engine->Step();
        return lives;
    }

    void StoreDeadline(std::chrono::milliseconds fromNow) {
        PlayerProgress::SetString(LivesSystem::NextLifeTimeKey,
                                  DateTimeCode::ToDecimal(DateTimeCode::FromTimePoint(now + fromNow)));
    }
    // Seconds from now to the stored deadline.
    long long StoredDeadlineFromNow() const {
        const auto code =
            DateTimeCode::ParseDecimal(*PlayerProgress::GetString(LivesSystem::NextLifeTimeKey));
        return std::chrono::duration_cast<std::chrono::seconds>(DateTimeCode::ToTimePoint(*code) - now)
            .count();
    }

    static int Lives() { return PlayerProgress::GetInt(PuzzleMatchManager::LivesKey); }
    static int Coins() { return PlayerProgress::GetInt(PuzzleMatchManager::CoinsKey); }

    std::filesystem::path root;
    std::filesystem::path previousAssets;
    LocalClock::TimePoint now;
    LocalClock::Source previousClock;
    std::unique_ptr<Lumo::HeadlessEngine> engine;
};

}  // namespace Fondant::Game::Common::Testing
