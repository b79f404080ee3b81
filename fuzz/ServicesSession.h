#pragma once

// The services as the game runs them, for the targets that feed them files and snapshots: a
// started SDK whose device side names the player, the services component, and the player's
// account bound, all made once per run in a data directory of the run's own.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Testing.h"
#include "sdk/OstrelSdkLumo.h"
#include "sdk/testing/ScriptedBridge.h"
#include "sdk/testing/SdkTestAccess.h"
#include "services/GameServices.h"
#include "services/PlayerProgress.h"

namespace FuzzServices {

namespace fs = std::filesystem;

constexpr const char* Owner = "fuzz-player";

struct Session {
    Session() {
        Lumo::Log::SetSink([](Lumo::LogLevel, const std::string&) {});
        dataDir = FuzzCheck::ScratchDirectory("services");
        OstrelSDK::SdkTestAccess::ResetDispatcher();
        OstrelSDK::SdkTestAccess::ResetFacade();
        host = std::make_unique<Lumo::HeadlessEngine>(dataDir);
        FuzzCheck::Require(OstrelSDK::OstrelSdkLumo::Initialize("{}"), "the SDK starts");
        bridges.Last()->SetText("getUserId", Owner);
        services = Lumo::Object::Create("GameServices")->AddComponent<GameServices>();
        PlayerProgress::Bind(Owner);
    }
    fs::path dataDir;
    OstrelSDK::ScriptedBridgeInstall bridges;
    std::unique_ptr<Lumo::HeadlessEngine> host;
    GameServices* services = nullptr;
};

inline void WriteFile(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// An account that starts from its empty document and nothing else in its directory.
inline void StartFresh() {
    for (const auto& entry : fs::directory_iterator(PlayerProgress::DirectoryPath())) {
        fs::remove(entry.path());
    }
    PlayerProgress::Commit(PlayerProgress::Empty());
}

}  // namespace FuzzServices
