#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "ProgressDefaults.h"

namespace Lumo {
class FileSystemCalls;
}

// The signed-in account's progress: one JSON document in memory, stored as "progress.json" in a
// directory of its own per account and replaced atomically on every write. Until an account is
// bound (and after it is detached) the accessors use the engine's settings store, where the game
// kept its counters before accounts existed. Main thread only.
//
// Failures: Fondant::Core::DataError (fixed messages below), JsonError, StorageError (IoError,
// AccessError: what() names the file), ArgumentError, InvalidOperationError.
class PlayerProgress {
public:
    using Document = nlohmann::ordered_json;

    static constexpr const char* ProgressFileName = "progress.json";
    // Keys of the counters under "values" that more than the progress store reads.
    static constexpr const char* CoinsKey = "num_coins";
    static constexpr const char* LivesKey = "num_lives";

    // Binds the store to an account; binding the bound owner again does nothing. Loads the stored
    // document, or keeps an empty one and sets NeedsRestore when the stored one is unusable; the
    // first binding on a device moves the legacy counters of the settings store into it. Throws
    // DataError "Missing save owner" for an empty owner; I/O and access errors propagate and leave
    // the previous binding as it was.
    static void Bind(const std::string& owner);
    // Forgets the account without writing anything.
    static void Detach();

    // Validates a progress document and returns it (unknown members kept); "{}" gives Empty().
    static Document Parse(std::string_view json);
    static Document Empty();

    // Writes `document` compactly to path + ".tmp", syncs it to the device, replaces `path` with it
    // in one step and syncs the directory. Any failure throws a StorageError naming the file and
    // leaves the old file in place.
    static void Write(const std::filesystem::path& path, const Document& document);
    // Writes `next` as the account's "progress.json" and only then makes it the state; clears
    // NeedsRestore and Dirty. Throws InvalidOperationError when no account is bound. Committing
    // State() itself (the flush) copies nothing.
    static void Commit(const Document& next);
    static void Commit(Document&& next);

    // Credits one ledger entry and the new coin balance in one commit of the bound document,
    // changed in place: `key` must not be in the ledger yet. A failed write throws and leaves
    // the document and the file as they were.
    static void CommitCredit(const std::string& key, const std::string& correlation, std::int32_t balance);
    // The correlation the ledger holds for `key`, or none when the key was never credited.
    static const std::string* FindCredit(const std::string& key);
    // The bound document as compact JSON text (what Commit writes).
    static std::string Text();

    // Combines another copy of the account's progress (the cloud's, made on another device) with
    // `local` and returns the result; neither input changes. The ledger and the grants are
    // united, levels and records take the better, lives come with their refill time from the
    // copy with more of them, the counted values (coins, boosters) are summed from the tallies
    // of every device, and members only `remote` has are added. Merging again, or the other way
    // round, gives the same values. `tookRemote`: whether anything came from `remote`.
    static Document Merge(const Document& local, const Document& remote, const std::string& deviceId,
                          bool* tookRemote = nullptr);
    // This data directory's own id in the tallies: made once and kept in the settings store,
    // never in the progress (a restored copy must not make two devices one).
    static std::string DeviceId();

    // A wallet time in Unix milliseconds later than the stored "walletSavedAt".
    static std::int64_t NextWalletTime();

    static std::int32_t GetInt(std::string_view key);
    // Bound: nullopt when the key is absent or not a string. Unbound: the settings store's text,
    // "" when absent.
    static std::optional<std::string> GetString(std::string_view key);
    static bool HasKey(std::string_view key);
    // Bound, a value the document could not be read back with (negative, or any number under
    // "next_life_time") throws ArgumentError and changes nothing.
    static void SetInt(std::string_view key, std::int32_t value);
    // Bound, only "next_life_time" holds text, and only a valid date-time code; anything else throws
    // ArgumentError and changes nothing.
    static void SetString(std::string_view key, std::string_view value);

    static const std::optional<std::string>& Owner();
    static const std::filesystem::path& DirectoryPath();
    static const std::optional<Document>& State();
    static bool NeedsRestore();
    static bool Dirty();
    static const ProgressDefaults& Defaults();

    // The account directory of an owner: data directory / "accounts" / upper-case hex SHA-256.
    static std::filesystem::path AccountDirectory(std::string_view owner);

    // Tests: route the file calls elsewhere; nullptr restores the system's. Returns the previous.
    static Lumo::FileSystemCalls* SetFileSystem(Lumo::FileSystemCalls* calls);

private:
    static Document LoadOrEmpty(const std::filesystem::path& file, bool& exists, bool& needsRestore);
    static void Migrate(Document& document);
};
