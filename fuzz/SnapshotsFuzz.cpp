// Cloud snapshot texts, as the device side hands them to the game's snapshot provider through the
// SDK: a migration gives the text the store would write, and migrating that again changes
// nothing; a snapshot that is applied becomes the progress on disk and in memory, and one that
// is refused leaves both exactly as they were; a merged one is taken in once.

#include <memory>
#include <optional>
#include <string>

#include "ServicesSession.h"
#include "sdk/bridge/LumoSnapshotProvider.h"

using FuzzServices::StartFresh;

namespace {

std::string ProgressFileText() {
    std::ifstream in(PlayerProgress::DirectoryPath() / PlayerProgress::ProgressFileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzServices::Session session;
    static const std::shared_ptr<OstrelSDK::LumoSnapshotProvider> device = [] {
        OstrelSDK::OstrelSdkLumo::SetSnapshotProvider(
            std::make_shared<GameServices::Snapshot>(session.services));
        return session.bridges.Last()->SnapshotListener();
    }();
    session.bridges.Last()->ClearCalls();
    const std::string text(FuzzCheck::Text(data, size));
    StartFresh();

    std::optional<PlayerProgress::Document> parsed;
    try {
        parsed = PlayerProgress::Parse(text);
    } catch (const std::exception&) {
    }

    std::optional<std::string> migrated;
    try {
        migrated = device->migrateSnapshot(text);
    } catch (const std::exception&) {
    }
    FuzzCheck::Require(migrated.has_value() == parsed.has_value(),
                       "a snapshot migrates when the store reads it");
    if (migrated) {
        FuzzCheck::Require(*migrated == parsed->dump(), "a migration gives the text the store writes");
        FuzzCheck::Require(device->migrateSnapshot(*migrated) == *migrated,
                           "a migrated snapshot stays as it is");
    }
    try {
        device->hasPersistableData(text);
        FuzzCheck::Require(parsed.has_value(), "only a readable snapshot is judged");
    } catch (const std::exception&) {
        FuzzCheck::Require(!parsed, "a readable snapshot is judged");
    }

    // A merge takes a copy in once: a refused one changes nothing, an accepted one is the
    // progress, and merging the same copy again changes nothing.
    {
        const PlayerProgress::Document before = *PlayerProgress::State();
        const std::string fileBefore = ProgressFileText();
        std::optional<std::string> merged;
        try {
            merged = device->mergeSnapshot(text);
        } catch (const std::exception&) {
        }
        if (!merged) {
            FuzzCheck::Require(*PlayerProgress::State() == before && ProgressFileText() == fileBefore,
                               "a refused merge changes nothing");
        } else {
            FuzzCheck::Require(parsed.has_value(), "only a readable snapshot merges");
            FuzzCheck::Require(*merged == PlayerProgress::Text(), "a merge gives the progress it made");
            FuzzCheck::Require(device->mergeSnapshot(text) == *merged, "merging a copy again changes nothing");
            const std::int32_t coins = PlayerProgress::GetInt("num_coins");
            FuzzCheck::Require(coins >= 0, "a merged balance is never below zero");
        }
        StartFresh();
    }

    const PlayerProgress::Document before = *PlayerProgress::State();
    const std::string fileBefore = ProgressFileText();
    bool applied = true;
    try {
        device->applySnapshot(text);
    } catch (const std::exception&) {
        applied = false;
    }
    if (!applied) {
        FuzzCheck::Require(*PlayerProgress::State() == before && ProgressFileText() == fileBefore,
                           "a refused snapshot changes nothing");
        return 0;
    }
    FuzzCheck::Require(parsed && *PlayerProgress::State() == *parsed, "an applied snapshot is the progress");
    FuzzCheck::Require(ProgressFileText() == parsed->dump(), "an applied snapshot is on disk");
    FuzzCheck::Require(device->buildSnapshot() == parsed->dump(), "the next snapshot is the applied one");
    return 0;
}
