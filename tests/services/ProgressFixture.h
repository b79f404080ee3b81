/*
 * Gives each test its own temporary directory with resources, a headless engine and an unbound
 * store, and takes them down again afterwards. The store and the assets path outlive a single
 * test, so SetUp detaches the one and remembers the other, and TearDown resets both. Derived
 * fixtures call this SetUp first and then use the helpers to lay out files before binding an
 * account.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/FileSystemCalls.h"
#include "engine/Paths.h"
#include "engine/Settings.h"
#include "engine/Testing.h"
#include "services/PlayerProgress.h"

// A fresh data directory and a small resource folder (configuration and three level files) for
// every test; the store starts unbound and on the real file system.
class ProgressTest : public ::testing::Test {
protected:
    static constexpr int InitialCoins = 120;
    static constexpr int MaxLives = 5;

    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/fondant-progress-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        const auto resources = root / "assets" / "Resources";
        std::filesystem::create_directories(resources / "Levels");
        WriteFile(resources / "game_configuration.json",
                  "{\"maxLives\":" + std::to_string(MaxLives) +
                      ",\"timeToNextLife\":900,\"initialCoins\":" + std::to_string(InitialCoins) + "}");
        for (const char* level : {"1", "2", "10"}) {
            WriteFile(resources / "Levels" / (std::string(level) + ".json"), "{}");
        }
        previousAssets = Lumo::Paths::AssetsPath();
        Lumo::Paths::SetAssetsPath(root / "assets");
        engine = std::make_unique<Lumo::HeadlessEngine>(root / "data");
        PlayerProgress::Detach();
    }

    void TearDown() override {
        // A test that stopped early may have left its own local file system installed, so this
        // comes first.
        PlayerProgress::SetFileSystem(nullptr);
        PlayerProgress::Detach();
        engine.reset();
        Lumo::Paths::SetAssetsPath(previousAssets);
        std::error_code ec;
        // The error code overload keeps a failed cleanup from throwing out of TearDown.
        std::filesystem::remove_all(root, ec);
    }

    static void WriteFile(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the text can be read back at
        // once.
        std::ofstream(path, std::ios::binary) << text;
    }

    // A file that cannot be opened reads as an empty string.
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path ProgressFile(const std::string& owner) const {
        return PlayerProgress::AccountDirectory(owner) / PlayerProgress::ProgressFileName;
    }

    // Marks the legacy counters as already claimed, so binding writes nothing by itself.
    static void ClaimLegacy() {
        Lumo::Settings::SetInt("legacy_progress_claimed", 1);
        Lumo::Settings::Save();
    }

    std::filesystem::path root;
    std::filesystem::path previousAssets;
    std::unique_ptr<Lumo::HeadlessEngine> engine;
};
