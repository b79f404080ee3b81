#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Books.h"
#include "GameProcess.h"

namespace E2e {

// Real processes on scratch folders: the game (fondant --headless --script -) on one or more data
// directories ("devices") of one server directory, and the server's admin tool. Nobody is at the
// host's screens: the legal documents are accepted in advance and the payment sheet answers Buy.
class ProcessTest : public ::testing::Test {
protected:
    static constexpr const char* Player = "e2e-player";

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() /
                               ("fondant-e2e-" + std::to_string(::getpid()) + "-XXXXXX"))
                                  .string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        server = root / "server";
        std::ifstream config(std::filesystem::path(FONDANT_ASSETS_DIR) /
                             "StreamingAssets/config/ossdk_direct_config.json");
        termsVersion = nlohmann::json::parse(config).value("legalDocumentVersion", "");
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path Device(const std::string& name) const { return root / name; }

    // The game on `device`, its standard input the script. `hostConfig` goes to
    // OSTREL_HOST_CONFIG (e.g. faults); `env` adds or replaces variables; `args` go on its
    // command line.
    std::unique_ptr<GameProcess> StartGame(const std::filesystem::path& device,
                                           const std::string& hostConfig = "",
                                           std::map<std::string, std::string> env = {},
                                           const std::string& player = Player,
                                           const std::vector<std::string>& args = {}) {
        env.emplace("OSTREL_HOST_ACCEPT_TERMS", termsVersion);
        env.emplace("OSTREL_HOST_PAYMENT", "buy");
        if (!hostConfig.empty()) {
            env.emplace("OSTREL_HOST_CONFIG", hostConfig);
        }
        const std::filesystem::path log = root / (device.filename().string() + ".log");
        std::vector<std::string> line{"--headless",    "--script",      "-",
                                      "--data-dir",    device.string(), "--server-dir",
                                      server.string(), "--player",      player};
        line.insert(line.end(), args.begin(), args.end());
        return std::make_unique<GameProcess>(FONDANT_GAME_BIN, line, env, log);
    }

    // A clean start on `device` that lets the host deliver what it still owes, then quits as
    // closing the window does: after it, the device's books are settled.
    void Settle(const std::filesystem::path& device, const std::string& hostConfig = "",
                const std::string& player = Player) {
        auto game = StartGame(device, hostConfig, {}, player);
        ASSERT_EQ(game->Run("wait-scene HomeScene"), "ok wait-scene HomeScene") << Transcript(*game);
        ASSERT_EQ(game->Run("frames 120"), "ok frames 120") << Transcript(*game);
        ASSERT_EQ(game->Finish(), 0) << Transcript(*game);
    }

    std::string Account(const std::string& player = Player) const { return AccountNamed(server, player); }

    ::testing::AssertionResult Books(const std::filesystem::path& device, const Expected& expected = {},
                                     const std::string& player = Player) const {
        return BooksAgree(server, device, Account(player), expected);
    }

    ToolResult Server(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--server-dir", server.string()});
        return RunTool(FONDANT_SERVER_BIN, args);
    }

    static std::string Transcript(const GameProcess& game) {
        return "\n--- output ---\n" + game.Transcript() + "--- errors ---\n" + game.Errors();
    }

    std::filesystem::path root;
    std::filesystem::path server;
    std::string termsVersion;
};

// A seed for the random parts of a case, from FONDANT_E2E_SEED or the given default; printed, so
// a failing run can be replayed.
inline std::uint64_t CaseSeed(std::uint64_t fallback) {
    const char* text = std::getenv("FONDANT_E2E_SEED");
    const std::uint64_t seed = text && *text ? std::strtoull(text, nullptr, 10) : fallback;
    std::printf("seed %llu (replay with FONDANT_E2E_SEED=%llu)\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(seed));
    return seed;
}

}  // namespace E2e
