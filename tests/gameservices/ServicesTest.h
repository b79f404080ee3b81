#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "ServicesWorld.h"
#include "engine/FileSystemCalls.h"
#include "engine/Log.h"
#include "services/GameToast.h"
#include "services/StoreCatalog.h"

// Fails every write of a file (as a full disk does, or with `error`) while `failing` is set.
class FullDisk : public Lumo::FileSystemCalls {
public:
    bool failing = true;
    int error = ENOSPC;
    int writes = 0;
    ssize_t Write(int fd, const void* data, size_t size) override {
        ++writes;
        if (failing) {
            errno = error;
            return -1;
        }
        return Lumo::FileSystemCalls::Write(fd, data, size);
    }
};

// A test on a fresh root: one services world that can be restarted on the same files.
class ServicesTest : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override {
        char pattern[] = "/tmp/fondant-services-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        ServicesWorld::PrepareAssets(root);
        world = std::make_unique<ServicesWorld>(root);
        ClaimLegacy();
    }
    void TearDown() override {
        world.reset();
        std::filesystem::remove_all(root);
    }

    // The game quits and starts again on the same files.
    void Restart(std::string user = ServicesWorld::Owner) {
        world.reset();
        world = std::make_unique<ServicesWorld>(root, std::move(user));
    }

    // Marks the legacy counters as claimed, so the first binding migrates nothing.
    static void ClaimLegacy() {
        Lumo::Settings::SetInt("legacy_progress_claimed", 1);
        Lumo::Settings::Save();
    }

    GameServices& Enter() {
        GameServices* services = world->Enter();
        EXPECT_TRUE(services && services->Ready());
        return *services;
    }

    // Every toast on screen or waiting, in order.
    static std::vector<std::string> Toasts() {
        std::vector<std::string> all;
        if (GameToast* toast = GameToast::Active()) {
            if (!toast->Current().empty()) {
                all.push_back(toast->Current());
            }
            all.insert(all.end(), toast->Messages().begin(), toast->Messages().end());
        }
        return all;
    }

    static int Coins() { return PlayerProgress::GetInt("num_coins"); }
    static Json Ledger() { return (*PlayerProgress::State())["processed"]; }
    Json StoredProgress() const {
        return Json::parse(
            ServicesWorld::ReadFile(world->AccountDirectory() / PlayerProgress::ProgressFileName));
    }

    static std::string Verified(const std::string& key, const std::string& id,
                                const std::string& product = "fondant.coins.100", const Json& reward = nullptr,
                                const std::string& source = "purchase",
                                const std::string& authority = "DIRECT_GAMECENTER") {
        Json event;
        event["transactionKey"] = key;
        event["clientPurchaseId"] = id;
        event["productId"] = product;
        event["source"] = source;
        event["authorityMode"] = authority;
        event["rewardJson"] = reward;
        return event.dump();
    }

    static std::string Redeemed(const std::string& key, const Json& reward,
                                const std::string& source = "redeem") {
        Json event;
        event["ok"] = true;
        event["source"] = source;
        event["authorityMode"] = "DIRECT_GAMECENTER";
        event["transactionKey"] = key;
        event["rewardJson"] = reward;
        return event.dump();
    }

    // Starts a purchase of the catalog's first offer (100 coins) and returns its id.
    std::string BeginPurchase(GameServices& services) {
        EXPECT_TRUE(services.TryBeginPurchase(services.Catalog()->Items().at(0)));
        return services.ActivePurchase().value_or("");
    }

    // The finishPurchase calls as (key, handled).
    std::vector<std::pair<std::string, bool>> Finished() const {
        std::vector<std::pair<std::string, bool>> finished;
        for (const auto& args : world->ArgsOf("finishPurchase")) {
            finished.emplace_back(args.at(0), args.at(1) == "true");
        }
        return finished;
    }

    std::filesystem::path root;
    std::unique_ptr<ServicesWorld> world;
    Lumo::LogCapture log;
};
