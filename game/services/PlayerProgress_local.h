#pragma once

// Shared by the source files of PlayerProgress; nothing outside the store includes this.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "PlayerProgress.h"

namespace Lumo {
class FileSystemCalls;
}

namespace ProgressDetail {

struct StoreState {
    std::optional<std::string> owner;
    std::filesystem::path directoryPath;
    std::optional<PlayerProgress::Document> state;
    bool needsRestore = false;
    bool dirty = false;
    ProgressDefaults defaults;
    // The ledger ("processed") of `state` as compact text, and where each key stands in it. The
    // ledger only ever grows by the entry a grant appends, so a commit writes it out without
    // serializing the whole history again, and a grant finds a key without a scan. Empty or
    // unindexed: worked out again on first use; dropped whenever `state` is replaced.
    std::optional<std::string> ledgerText;
    std::unordered_map<std::string, std::size_t> ledgerIndex;
    bool ledgerIndexed = false;
    // The same for the coins of every grant under "sync" "grants", their sum and their keys.
    std::optional<std::string> grantsText;
    std::optional<std::int64_t> grantsSum;
    std::unordered_set<std::string> grantKeys;
    bool grantKeysKnown = false;
    // The compact text of "values" before and after the coins' number: a grant changes only
    // that number, so its commit writes the hundreds of level records out without serializing
    // them again. Dropped whenever any other value changes or `state` is replaced.
    std::optional<std::string> valuesHead;
    std::string valuesTail;
    // Set by a grant's commit, which leaves "sync" well formed; a change to a counted value or a
    // replaced document has it checked again.
    bool syncChecked = false;
    // The text DumpState made last: its memory is kept for the next commit's.
    std::string text;

    // The text read last, whether it holds progress ("played"), and the document it reads as
    // while that may still be applied: the cloud's checks of one copy (has it progress? migrate
    // it, apply it) and of the device's own text read 100,000 ledger entries once, not each time.
    // Bound to the defaults of the binding, so Bind and Detach drop it.
    struct LastRead {
        std::string text;
        bool played = false;
        std::optional<PlayerProgress::Document> document;
        bool canonical = false;  // `text` is what the writer makes of `document`
    };
    std::optional<LastRead> lastRead;

    void ForgetValues() { valuesHead.reset(); }
    void ForgetGrants() {
        grantsText.reset();
        grantsSum.reset();
        grantKeys.clear();
        grantKeysKnown = false;
    }
    void ForgetLedger() {
        ledgerText.reset();
        ledgerIndex.clear();
        ledgerIndexed = false;
        ForgetGrants();
        ForgetValues();
        syncChecked = false;
    }
};

// Compact text of the bound document, equal to Dump(*Store().state); valid until the next call.
const std::string& DumpState();

// Parse with the bound defaults, by way of the text read last (see StoreState::lastRead).
// Whether `text` holds progress.
bool ParsePlayed(const std::string& text);
// The text the store writes for `text`.
std::string ParseAndDump(const std::string& text);
// The document of `text`, taken out of the memo; `canonical`: `text` is what the writer makes of it.
PlayerProgress::Document TakeParsed(const std::string& text, bool& canonical);
// Commits a document from TakeParsed, writing `text` itself when it is canonical.
void CommitParsed(PlayerProgress::Document&& document, const std::string& text, bool canonical);

StoreState& Store();
Lumo::FileSystemCalls& Files();
Lumo::FileSystemCalls* ReplaceFiles(Lumo::FileSystemCalls* calls);

PlayerProgress::Document EmptyWith(const ProgressDefaults& defaults);
PlayerProgress::Document ParseWith(std::string_view json, const ProgressDefaults& defaults);
// A "next_life_time" value: DataError "Invalid refill deadline" unless it is decimal text of a
// signed 64-bit number, ArgumentError when that number names no representable date and time.
void CheckDeadline(const PlayerProgress::Document& value);

// The tallies under "sync" that let two copies of the progress combine (PlayerProgress_Sync.cpp).
// The counted values: coins and boosters.
bool IsCountedKey(std::string_view key);
// Adds a well-formed "sync" to a document that has none (or an unreadable one), its base the
// document's counted values as they stand. True when it added one.
bool EnsureSync(PlayerProgress::Document& document);
// The coins of every grant in a "sync" member.
std::int64_t GrantsSum(const PlayerProgress::Document& sync);
// Books the change of a counted value to `device`'s tally, so the tallies sum to `value`.
void RecordCounted(PlayerProgress::Document& document, std::string_view key, std::int64_t value,
                   const std::string& device, std::int64_t grantsSum);

// Compact JSON text of a document; strings that are not valid UTF-8 are a JSON error.
std::string Dump(const PlayerProgress::Document& document);
// The durable replace behind PlayerProgress::Write.
void WriteText(const std::filesystem::path& path, std::string_view text);
// Reads a whole file; false when it does not exist. Other failures throw.
bool ReadText(const std::filesystem::path& path, std::string& text);
// Creates the directory and any missing parents, syncing each parent that gained an entry.
void EnsureDirectory(const std::filesystem::path& path);

}  // namespace ProgressDetail
