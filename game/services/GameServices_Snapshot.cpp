// The cloud snapshot provider: the progress document is the account's backup.
#include "GameServices.h"
#include "PlayerProgress.h"
#include "PlayerProgress_local.h"
#include "common/CoinsSystem.h"
#include "common/LivesSystem.h"
#include "common/PuzzleMatchManager.h"
#include "core/Errors.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "sdk/OstrelSdkLumo.h"
#include "sdk/json/JsonNode.h"

// Hands the account's progress to the cloud host as text and takes a cloud copy back, either in
// place of the local document or merged with it. Every entry point calls Bind first, which rejects
// an expired session or a changed account and points the store at the signed-in one. The session
// pointer is not owned, so it may be used only after that check. Restoring replaces the document
// and reloads the home scene, while merging commits only a real difference.
GameServices::Snapshot::Snapshot(GameServices* session) : session(session), sessionId(session->SessionId()) {}

void GameServices::Snapshot::Bind() {
    GameServices* live = GameServices::Instance();
    // The session id is compared as well as the pointer, since a new session could stand at the
    // address of an old one.
    if (live == nullptr || live != session || live->sessionId != sessionId || live->closing) {
        throw Fondant::Core::InvalidOperationError("Expired snapshot session");
    }
    const std::string id = OstrelSDK::OstrelSdkLumo::GetUserId();
    // The first successful call fixes the account; later calls must find the same one.
    if (owner && *owner != id) {
        throw Fondant::Core::InvalidOperationError("Snapshot account changed");
    }
    PlayerProgress::Bind(id);
    owner = id;
}

std::string GameServices::Snapshot::BuildSnapshot() {
    Bind();
    if (PlayerProgress::NeedsRestore() || !PlayerProgress::State()) {
        // While a restore is awaited the local document is only a placeholder and must not be sent
        // as the backup.
        return "{}";
    }
    return PlayerProgress::Text();
}

// The host checks, migrates and applies one copy in turn: the store reads it once for all three.
std::string GameServices::Snapshot::MigrateSnapshot(const std::string& dataJson) {
    Bind();
    return ProgressDetail::ParseAndDump(dataJson);
}

bool GameServices::Snapshot::HasPersistableData(const std::string& dataJson) {
    Bind();
    return ProgressDetail::ParsePlayed(dataJson);
}

void GameServices::Snapshot::ApplySnapshot(const std::string& dataJson) {
    Bind();
    bool canonical = false;
    Document document = ProgressDetail::TakeParsed(dataJson, canonical);
    const auto played = document.find("played");
    // Read before the document is moved away below, which ends the use of the iterator. A missing
    // or non-boolean member counts as no progress.
    const bool hasProgress = played != document.end() && played->is_boolean() && played->get<bool>();
    if (PlayerProgress::NeedsRestore() && !hasProgress) {
        throw Fondant::Core::DataError("No usable account backup");
    }
    ProgressDetail::CommitParsed(std::move(document), dataJson, canonical);
    session->restoredInFrame = Lumo::Time::FrameCount();
    auto* manager = Fondant::Game::Common::PuzzleMatchManager::instance;
    if (session->ready && manager) {
        if (manager->livesSystem) {
            manager->livesSystem->RestoreCountdown();
        }
        if (manager->coinsSystem) {
            manager->coinsSystem->RefreshCoins();
        }
        // Loaded last, so home opens on the restored values.
        Lumo::SceneManager::LoadScene(HomeSceneName);
    }
}

namespace {

// What home and the level map read when they open: the level reached and the stars earned.
std::vector<std::pair<std::string, std::int64_t>> LevelsShown() {
    std::vector<std::pair<std::string, std::int64_t>> shown;
    // The caller must have made sure that State() is set, as MergeSnapshot does.
    const auto* values = OstrelSDK::JsonNode::Member(&*PlayerProgress::State(), "values");
    if (values && values->is_object()) {
        for (const auto& [key, value] : values->items()) {
            if ((key == "next_level" || key.rfind("level_stars_", 0) == 0) && value.is_number_integer()) {
                shown.emplace_back(key, value.get<std::int64_t>());
            }
        }
    }
    return shown;
}

}  // namespace

std::string GameServices::Snapshot::MergeSnapshot(const std::string& remoteJson) {
    Bind();
    if (PlayerProgress::NeedsRestore() || !PlayerProgress::State()) {
        // Nothing of this device's to combine; the cloud copy is for a restore.
        throw Fondant::Core::InvalidOperationError("Local progress awaits a restore");
    }
    const Document remote = PlayerProgress::Parse(remoteJson);
    // Coins and levels are noted before the commit, because the announcement compares them with
    // the state after it.
    const std::int64_t coinsBefore = PlayerProgress::GetInt("num_coins");
    const auto levelsBefore = LevelsShown();
    bool took = false;
    Document merged = PlayerProgress::Merge(*PlayerProgress::State(), remote, PlayerProgress::DeviceId(), &took);
    // An unchanged result is not written again.
    if (merged != *PlayerProgress::State()) {
        PlayerProgress::Commit(std::move(merged));
    }
    if (took) {
        session->AnnounceMerged(PlayerProgress::GetInt("num_coins") - coinsBefore, LevelsShown() != levelsBefore);
    }
    return PlayerProgress::Text();
}
