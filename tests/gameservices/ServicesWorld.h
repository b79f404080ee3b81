#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Paths.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Testing.h"
#include "sdk/LumoMainThreadDispatcher.h"
#include "sdk/OstrelSdkLumo.h"
#include "sdk/testing/ScriptedBridge.h"
#include "sdk/testing/SdkTestAccess.h"
#include "services/GameServices.h"
#include "services/PlayerProgress.h"

// One run of the game's services on the headless engine and the scripted bridge: a fresh SDK,
// the real start-up scene, a stand-in "HomeScene" that counts its loads, and a data directory
// that outlives the run (a restart is a second world on the same root). Usable in a forked
// child: it asserts nothing itself.
class ServicesWorld {
public:
    static constexpr const char* Owner = "player-1";
    static constexpr int InitialCoins = 500;

    // Writes the resources the services read below `root`/assets: the game configuration, one
    // level, the shipped fallback catalog and an SDK configuration.
    static void PrepareAssets(const std::filesystem::path& root) {
        const std::filesystem::path shipped = FONDANT_ASSETS_DIR;
        const auto resources = root / "assets" / "Resources";
        std::filesystem::create_directories(resources / "Levels");
        std::filesystem::create_directories(resources / "Jellowind");
        std::filesystem::create_directories(root / "assets" / "StreamingAssets" / "config");
        std::filesystem::copy_file(shipped / "Resources" / "game_configuration.json",
                                   resources / "game_configuration.json");
        std::filesystem::copy_file(shipped / "Resources" / "Levels" / "1.json",
                                   resources / "Levels" / "1.json");
        std::filesystem::copy_file(shipped / "Resources" / "Jellowind" / "store_fallback.json",
                                   resources / "Jellowind" / "store_fallback.json");
        WriteFile(root / "assets" / "StreamingAssets" / "config" / "ossdk_direct_config.json",
                  "{\"mode\":\"test\"}");
    }

    explicit ServicesWorld(std::filesystem::path rootDir, std::string user = Owner)
        : root(std::move(rootDir)) {
        OstrelSDK::SdkTestAccess::ResetDispatcher();
        OstrelSDK::SdkTestAccess::ResetFacade();
        PlayerProgress::Detach();
        previousAssets = Lumo::Paths::AssetsPath();
        Lumo::Paths::SetAssetsPath(root / "assets");
        Lumo::SceneManager::ClearRegistry();
        GameServices::SetEntryScene(GameServices::HomeSceneName);
        GameServices::RegisterStartupScene();
        Lumo::SceneManager::Register(GameServices::HomeSceneName, [this] { ++homeLoads; });
        bridges.OnCreate([user](OstrelSDK::ScriptedBridge& bridge) {
            for (const char* method :
                 {"installBuiltinUi", "isSignedIn", "canUsePayments", "startConsumablePurchase"}) {
                bridge.SetBool(method, true);
            }
            bridge.SetText("getUserId", user);
        });
        engine = std::make_unique<Lumo::HeadlessEngine>(root / "data");
    }

    ~ServicesWorld() {
        engine.reset();
        OstrelSDK::SdkTestAccess::ResetFacade();
        OstrelSDK::SdkTestAccess::ResetDispatcher();
        PlayerProgress::Detach();
        Lumo::SceneManager::ClearRegistry();
        Lumo::Paths::SetAssetsPath(previousAssets);
    }

    // Loads "SdkStartup" and runs frames until the services asked the SDK to bootstrap (or
    // gave up). Null when no services component came up.
    GameServices* Start() {
        Lumo::SceneManager::LoadSceneNow(GameServices::StartupSceneName);
        engine->RunUntil([this] {
            GameServices* services = GameServices::Instance();
            return services && (services->InitFailed() || Calls("bootstrap") > 0);
        });
        return GameServices::Instance();
    }

    // Start, then "BootstrapReady" and one frame: the game is entered when all went well.
    GameServices* Enter() {
        GameServices* services = Start();
        if (services) {
            services->HandleEvent("BootstrapReady", "{}");
            Frame();
        }
        return GameServices::Instance();
    }

    // An event as the device side raises it: from its worker thread through the dispatcher.
    // False when the worker never got to it.
    bool Raise(const std::string& name, const std::string& json) {
        auto bridge = Bridge();
        bridge->RaiseEvent(name, json);
        const bool delivered = bridge->WaitIdle();
        Frame();
        return delivered;
    }

    void Frame(int frames = 1) { engine->Step(frames); }

    std::shared_ptr<OstrelSDK::ScriptedBridge> Bridge() const { return bridges.Last(); }
    size_t Calls(std::string_view method) const {
        auto bridge = Bridge();
        return bridge ? bridge->CountOf(method) : 0;
    }
    // The arguments of every call of `method` on the latest bridge.
    std::vector<std::vector<std::string>> ArgsOf(std::string_view method) const {
        std::vector<std::vector<std::string>> args;
        if (auto bridge = Bridge()) {
            for (const auto& call : bridge->Calls()) {
                if (call.method == method) {
                    args.push_back(call.args);
                }
            }
        }
        return args;
    }

    std::filesystem::path AccountDirectory() const { return PlayerProgress::AccountDirectory(Owner); }
    std::filesystem::path DataDirectory() const { return root / "data"; }

    static void WriteFile(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Files of the account directory whose names start with `prefix`, sorted.
    std::vector<std::filesystem::path> AccountFiles(std::string_view prefix) const {
        std::vector<std::filesystem::path> found;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(AccountDirectory(), error)) {
            if (entry.path().filename().string().starts_with(prefix)) {
                found.push_back(entry.path());
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    std::filesystem::path root;
    std::filesystem::path previousAssets;
    OstrelSDK::ScriptedBridgeInstall bridges;
    std::unique_ptr<Lumo::HeadlessEngine> engine;
    int homeLoads = 0;
};
