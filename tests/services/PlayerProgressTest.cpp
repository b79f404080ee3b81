/*
 * Runs the progress store through its whole life against real files in a test directory: binding
 * an owner, moving old counters, changing values, committing and detaching. Most tests prepare a
 * file or settings first, then Bind, and compare both the state in memory and the text on disk.
 * ClaimLegacy has to come before the first Bind wherever the move of old counters would interfere.
 * Setters on a bound account change memory alone, and the file follows at Commit, so many checks
 * look at the file precisely to see that it did not change.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "ProgressFixture.h"
#include "core/Errors.h"
#include "engine/Log.h"
#include "services/DateTimeCode.h"

namespace {

using Document = PlayerProgress::Document;
using Lumo::FileSystemCalls;

// Written exactly as dump would write it, without blanks, because tests compare it byte for byte.
// The unknown member x shows that foreign members are kept.
const std::string Stored =
    R"({"version":1,"walletSavedAt":1700000000000,"played":true,)"
    R"("values":{"num_coins":40,"num_lives":2,"next_level":7},"processed":{"k":"c"},"x":1})";

// Both arguments are raw JSON, so a test can put in contents that the setters would refuse.
std::string DocumentWith(const std::string& values, const std::string& processed) {
    return R"({"version":1,"walletSavedAt":0,"played":true,"values":)" + values + R"(,"processed":)" +
           processed + "}";
}

// A UTC code one tick past the last one allowed. Parse answers it with ArgumentError rather than
// DataError, so Bind has to handle that type among the unusable files too.
std::string DeadlineAfterYear9999() {
    const auto utc = static_cast<std::int64_t>((std::uint64_t{1} << 62) |
                                               static_cast<std::uint64_t>(DateTimeCode::MaxTicks + 1));
    return DocumentWith(R"({"num_coins":1,"num_lives":1,"next_life_time":")" + std::to_string(utc) + "\"}",
                        "{}");
}

// Fails the reads of one file with the given error.
class FailingReads : public FileSystemCalls {
public:
    FailingReads(std::string file, int error) : file(std::move(file)), error(error) {}
    int Open(const char* path, int flags, mode_t mode) override {
        // Opening succeeds as usual, so the failure arrives at the read, when the file is already
        // known to exist.
        const int fd = FileSystemCalls::Open(path, flags, mode);
        if (fd >= 0 && path == file) {
            target = fd;
        }
        return fd;
    }
    ssize_t Read(int fd, void* buffer, size_t size) override {
        if (fd == target) {
            // Follows the contract of POSIX read: return -1 and leave the reason in errno.
            errno = error;
            return -1;
        }
        return FileSystemCalls::Read(fd, buffer, size);
    }

private:
    std::string file;
    int error;
    // No valid descriptor is negative, so reads pass through until the chosen file has been
    // opened.
    int target = -1;
};

// The expected name is the SHA-256 of "abc" as 64 upper-case hex digits. A change to the hash or
// to the letter case would send existing accounts to new, empty directories.
TEST_F(ProgressTest, AccountDirectoryIsTheUpperCaseDigestOfTheOwner) {
    EXPECT_EQ(
        PlayerProgress::AccountDirectory("abc"),
        root / "data" / "accounts" / "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

TEST_F(ProgressTest, BindLoadsTheStoredDocumentOnce) {
    ClaimLegacy();
    WriteFile(ProgressFile("alice"), Stored);
    PlayerProgress::Bind("alice");
    EXPECT_EQ(PlayerProgress::Owner(), "alice");
    EXPECT_EQ(PlayerProgress::DirectoryPath(), PlayerProgress::AccountDirectory("alice"));
    ASSERT_TRUE(PlayerProgress::State());
    EXPECT_EQ(PlayerProgress::State()->dump(), Stored);
    EXPECT_FALSE(PlayerProgress::NeedsRestore());
    EXPECT_FALSE(PlayerProgress::Dirty());
    EXPECT_EQ(PlayerProgress::GetInt("next_level"), 7);

    PlayerProgress::SetInt("next_level", 8);
    // Puts an unusable document on disk behind the store's back: a reload would lose the 8 and ask
    // for a restore.
    WriteFile(ProgressFile("alice"), R"({"version":2})");
    PlayerProgress::Bind("alice");
    EXPECT_EQ(PlayerProgress::GetInt("next_level"), 8) << "binding the bound owner reloads nothing";
    EXPECT_TRUE(PlayerProgress::Dirty());
}

TEST_F(ProgressTest, BindingAnotherOwnerSwitchesDirectories) {
    ClaimLegacy();
    WriteFile(ProgressFile("alice"), Stored);
    PlayerProgress::Bind("alice");
    // Left uncommitted on purpose; switching owners drops it, and alice's file keeps its 40 coins.
    PlayerProgress::SetInt("num_coins", 1);
    PlayerProgress::Bind("bob");
    EXPECT_EQ(PlayerProgress::DirectoryPath(), PlayerProgress::AccountDirectory("bob"));
    EXPECT_TRUE(std::filesystem::is_directory(PlayerProgress::DirectoryPath()));
    // Bob has no file and the old counters are already claimed, so he gets the configured empty
    // document, in memory only.
    EXPECT_EQ(*PlayerProgress::State(), PlayerProgress::Empty());
    EXPECT_FALSE(PlayerProgress::Dirty());
    EXPECT_FALSE(std::filesystem::exists(ProgressFile("bob")))
        << "an empty document is not written on its own";
    EXPECT_EQ(ReadFile(ProgressFile("alice")), Stored) << "rebinding writes nothing";
}

TEST_F(ProgressTest, EmptyOwnerIsRefused) {
    try {
        PlayerProgress::Bind("");
        FAIL();
    } catch (const Fondant::Core::DataError& e) {
        EXPECT_STREQ(e.what(), "Missing save owner");
    }
    // The refusal must come before anything is bound.
    EXPECT_FALSE(PlayerProgress::Owner());
}

TEST_F(ProgressTest, UnusableFileNeedsRestoreAndStaysOnDisk) {
    ClaimLegacy();
    // One file for each way of failing: cut-off JSON, a top level that is no object, an unknown
    // version, a negative counter, a ledger value that is no string, and a deadline beyond the
    // calendar.
    for (const std::string& broken :
         {std::string("{\"version\":"), std::string("[]"), std::string(R"({"version":2})"),
          DocumentWith(R"({"num_coins":-1,"num_lives":1})", "{}"),
          DocumentWith(R"({"num_coins":1,"num_lives":1})", R"({"k":1})"), DeadlineAfterYear9999()}) {
        // Without this the second round would find alice still bound and never read the new file.
        PlayerProgress::Detach();
        WriteFile(ProgressFile("alice"), broken);
        // Created anew in each round and before Bind, so a warning from an earlier file cannot
        // satisfy the check.
        Lumo::LogCapture log;
        PlayerProgress::Bind("alice");
        EXPECT_TRUE(PlayerProgress::NeedsRestore()) << broken;
        EXPECT_EQ(*PlayerProgress::State(), PlayerProgress::Empty());
        EXPECT_TRUE(log.Contains(Lumo::LogLevel::Warning, "Account progress requires recovery"));
        // The broken text must survive, because it is the player's last local copy until a restore
        // replaces it.
        EXPECT_EQ(ReadFile(ProgressFile("alice")), broken);
    }
    // Committing a good document ends the recovery: the flag clears and the file is overwritten.
    PlayerProgress::Commit(PlayerProgress::Parse(Stored));
    EXPECT_FALSE(PlayerProgress::NeedsRestore());
    EXPECT_EQ(ReadFile(ProgressFile("alice")), Stored);
}

// A valid document with an extra member nested 75,000 deep (about 150 KB): kept, it would overflow
// the stack at the next commit and at every start after.
TEST_F(ProgressTest, DeeplyNestedFileNeedsRestoreInsteadOfCrashingTheNextCommit) {
    ClaimLegacy();
    const size_t depth = 75000;
    std::string extra;
    for (size_t i = 0; i < depth; ++i) {
        extra += "[";
    }
    extra += std::string(depth, ']');
    // Drops the closing brace of Stored, appends the deep member and closes the object again, so
    // nothing but the depth is wrong.
    const std::string deep = Stored.substr(0, Stored.size() - 1) + ",\"extra\":" + extra + "}";
    WriteFile(ProgressFile("alice"), deep);
    PlayerProgress::Bind("alice");
    EXPECT_TRUE(PlayerProgress::NeedsRestore());
    // Bind must not write its empty replacement over the file.
    EXPECT_EQ(ReadFile(ProgressFile("alice")), deep);
    // The cloud restore reads through the same Parse.
    EXPECT_THROW(PlayerProgress::Parse(deep), Fondant::Core::JsonError);
}

TEST_F(ProgressTest, UnreadableFileFailsBindAndKeepsThePreviousAccount) {
    ClaimLegacy();
    WriteFile(ProgressFile("alice"), Stored);
    WriteFile(ProgressFile("bob"), Stored);
    PlayerProgress::Bind("alice");
    // An unsaved change, there to show that a failed switch loses nothing from the account that
    // stays bound.
    PlayerProgress::SetInt("num_coins", 41);

    // An unreadable file is not a broken one: it may be intact, so Bind throws instead of starting
    // empty. EACCES becomes AccessError and EIO becomes IoError.
    for (const int error : {EIO, EACCES}) {
        FailingReads reads(ProgressFile("bob").string(), error);
        PlayerProgress::SetFileSystem(&reads);
        if (error == EACCES) {
            EXPECT_THROW(PlayerProgress::Bind("bob"), Fondant::Core::AccessError);
        } else {
            EXPECT_THROW(PlayerProgress::Bind("bob"), Fondant::Core::IoError);
        }
        // Restores the normal file calls before `reads` goes out of scope, as the store was given
        // its address.
        PlayerProgress::SetFileSystem(nullptr);
        EXPECT_EQ(PlayerProgress::Owner(), "alice");
        EXPECT_EQ(PlayerProgress::DirectoryPath(), PlayerProgress::AccountDirectory("alice"))
            << "a flush after the failure must still land in alice's directory";
        EXPECT_EQ(PlayerProgress::GetInt("num_coins"), 41);
        EXPECT_TRUE(PlayerProgress::Dirty());
    }
}

TEST_F(ProgressTest, AccountsPathThatIsAFileFailsBind) {
    // A plain file where the directory belongs, so no account directory can be created below it.
    WriteFile(root / "data" / "accounts", "not a directory");
    EXPECT_THROW(PlayerProgress::Bind("alice"), Fondant::Core::IoError);
    EXPECT_FALSE(PlayerProgress::Owner());
}

TEST_F(ProgressTest, MissingOrBrokenConfigurationFailsBind) {
    // A missing file is an IoError, while one that is present with unusable contents is a
    // JsonError.
    std::filesystem::remove(root / "assets" / "Resources" / "game_configuration.json");
    EXPECT_THROW(PlayerProgress::Bind("alice"), Fondant::Core::IoError);
    // Text where a number belongs, a negative amount, a top level that is no object, and cut-off
    // text.
    for (const char* config : {R"({"maxLives":"five"})", R"({"initialCoins":-1})", "[1]", "{"}) {
        WriteFile(root / "assets" / "Resources" / "game_configuration.json", config);
        EXPECT_THROW(PlayerProgress::Bind("alice"), Fondant::Core::JsonError) << config;
    }
    // None of the failed attempts may leave an owner behind, since an account without its
    // configuration has no valid starting values.
    EXPECT_FALSE(PlayerProgress::Owner());
}

TEST_F(ProgressTest, DetachFallsBackToTheSettingsStore) {
    ClaimLegacy();
    WriteFile(ProgressFile("alice"), Stored);
    PlayerProgress::Bind("alice");
    // Never committed, so Detach discards it: it reaches neither the file nor the settings.
    PlayerProgress::SetInt("num_coins", 99);
    PlayerProgress::Detach();
    EXPECT_FALSE(PlayerProgress::Owner());
    EXPECT_FALSE(PlayerProgress::State());
    EXPECT_FALSE(PlayerProgress::Dirty());
    EXPECT_FALSE(PlayerProgress::NeedsRestore());
    EXPECT_EQ(ReadFile(ProgressFile("alice")), Stored) << "detaching writes nothing";

    // Once detached, the same calls go to the settings, where num_coins was never set.
    EXPECT_FALSE(PlayerProgress::HasKey("num_coins"));
    EXPECT_EQ(PlayerProgress::GetInt("num_coins"), 0);
    // An absent key reads as empty text here, while a bound account answers std::nullopt.
    EXPECT_EQ(PlayerProgress::GetString("next_life_time"), "");
    PlayerProgress::SetInt("num_coins", 5);
    PlayerProgress::SetString("next_life_time", "123");
    EXPECT_EQ(Lumo::Settings::GetInt("num_coins"), 5);
    EXPECT_EQ(Lumo::Settings::GetString("next_life_time"), "123");
    EXPECT_TRUE(PlayerProgress::HasKey("num_coins"));
    // Dirty speaks of the account document, so writes that land in the settings leave it false.
    EXPECT_FALSE(PlayerProgress::Dirty());
    EXPECT_EQ(ReadFile(ProgressFile("alice")), Stored);
}

// Before any Bind the setters use the settings at once and do not even create the accounts
// directory.
TEST_F(ProgressTest, UnboundSettersTouchNoFile) {
    PlayerProgress::SetInt("num_coins", 5);
    EXPECT_EQ(Lumo::Settings::GetInt("num_coins"), 5);
    EXPECT_FALSE(std::filesystem::exists(root / "data" / "accounts"));
}

TEST_F(ProgressTest, CommitUnboundIsRefused) {
    // With no owner there is no directory to write to, so the document is refused and not kept as
    // state either.
    EXPECT_THROW(PlayerProgress::Commit(PlayerProgress::Empty()), Fondant::Core::InvalidOperationError);
    EXPECT_FALSE(PlayerProgress::State());
}

// --- the one-time move of the pre-account counters ---

TEST_F(ProgressTest, MigrationCopiesLegacyCountersOnce) {
    // The setup leaves the old counters unclaimed here, so the first Bind performs the move.
    Lumo::Settings::SetInt("num_coins", 40);
    Lumo::Settings::SetInt("level_stars_2", 3);
    Lumo::Settings::SetInt("level_score_10", 5000);
    Lumo::Settings::SetInt("level_stars_99", 1);  // no such level file: not a progress key
    const std::string deadline =
        std::to_string(DateTimeCode::FromTimePoint(std::chrono::system_clock::now()));
    Lumo::Settings::SetString("next_life_time", deadline);

    PlayerProgress::Bind("alice");
    // Level keys follow the resource listing ("1", "10", "2").
    const std::string expected =
        R"({"version":1,"walletSavedAt":0,"played":true,"values":{"num_coins":40,)"
        R"("num_lives":5,"level_score_10":5000,"level_stars_2":3,"next_life_time":")" +
        deadline + R"("},"processed":{}})";
    // num_lives was not in the settings and takes the default of 5, and level_stars_99 is missing
    // because no level 99 exists.
    EXPECT_EQ(PlayerProgress::State()->dump(), expected);
    // The move writes the file at once, without a Commit from the caller.
    EXPECT_EQ(ReadFile(ProgressFile("alice")), expected);
    EXPECT_FALSE(PlayerProgress::Dirty());

    // Reads the settings again from disk, so the claim counts only if it was really saved. An
    // unsaved claim would give the same coins to another account after a restart.
    Lumo::Settings::Reload();
    EXPECT_EQ(Lumo::Settings::GetInt("legacy_progress_claimed"), 1) << "the claim is saved";
    EXPECT_EQ(Lumo::Settings::GetInt("num_coins"), 40) << "legacy keys stay";

    PlayerProgress::Bind("bob");
    EXPECT_EQ(*PlayerProgress::State(), PlayerProgress::Empty()) << "a second account gets nothing";
    EXPECT_FALSE(std::filesystem::exists(ProgressFile("bob")));
}

TEST_F(ProgressTest, MigrationWithoutLegacyKeysWritesAnUnplayedDocument) {
    PlayerProgress::Bind("alice");
    // Unlike an ordinary empty account, the one that makes the claim gets its file straight away,
    // even with nothing to move.
    EXPECT_EQ(ReadFile(ProgressFile("alice")), PlayerProgress::Empty().dump());
    EXPECT_FALSE((*PlayerProgress::State())["played"].get<bool>());
    EXPECT_TRUE(Lumo::Settings::HasKey("legacy_progress_claimed"));
}

TEST_F(ProgressTest, MigrationValueEqualToTheDefaultIsNotPlay) {
    // A balance equal to the configured one does not prove that anybody played, so `played` stays
    // false.
    Lumo::Settings::SetInt("num_coins", InitialCoins);
    PlayerProgress::Bind("alice");
    EXPECT_FALSE((*PlayerProgress::State())["played"].get<bool>());
}

TEST_F(ProgressTest, MigrationLeavesOutValuesTheDocumentCannotHold) {
    Lumo::Settings::SetInt("num_coins", -5);
    Lumo::Settings::SetInt("num_lives", 2);
    Lumo::Settings::SetString("next_life_time", "tomorrow");
    PlayerProgress::Bind("alice");
    // The unusable -5 gives way to the default of 120, the valid 2 lives are kept, and the
    // deadline "tomorrow" is left out.
    EXPECT_EQ((*PlayerProgress::State())["values"].dump(), R"({"num_coins":120,"num_lives":2})");
    // Detaching first makes the next Bind read the file, since binding the bound owner would not.
    PlayerProgress::Detach();
    PlayerProgress::Bind("alice");
    EXPECT_FALSE(PlayerProgress::NeedsRestore()) << "the migrated file reads back";
}

TEST_F(ProgressTest, MigrationLeavesOutCountersBeyondThirtyTwoBits) {
    // Written by hand or by an older build: 4294967301 would wrap to 5 coins.
    WriteFile(Lumo::Paths::PersistentDataPath() / "settings.json",
              R"({"num_coins":4294967301,"num_lives":-4294967295,"level_stars_2":3})");
    // Makes the settings take in the file just written by hand; SetInt could not have stored
    // numbers this large.
    Lumo::Settings::Reload();
    PlayerProgress::Bind("alice");
    // The lives value would likewise wrap, to 1, and look valid. Both fall back to their defaults,
    // and the sound star count is kept.
    EXPECT_EQ((*PlayerProgress::State())["values"].dump(),
              R"({"num_coins":120,"num_lives":5,"level_stars_2":3})");
}

TEST_F(ProgressTest, MigrationSkipsAnAccountThatHasAFile) {
    Lumo::Settings::SetInt("num_coins", 40);
    WriteFile(ProgressFile("alice"), Stored);
    PlayerProgress::Bind("alice");
    EXPECT_EQ(PlayerProgress::State()->dump(), Stored);
    EXPECT_EQ(ReadFile(ProgressFile("alice")), Stored);
    // Claiming here matters: otherwise the next account without a file would receive counters left
    // over on this device.
    EXPECT_TRUE(Lumo::Settings::HasKey("legacy_progress_claimed")) << "claimed all the same";
}

// --- setters and wallet times ---

TEST_F(ProgressTest, SettersMarkDirtyAndPlayedEvenForTheSameValue) {
    ClaimLegacy();
    PlayerProgress::Bind("alice");
    // The same number as before still counts as play, and the document becomes dirty.
    PlayerProgress::SetInt("num_coins", InitialCoins);
    EXPECT_TRUE(PlayerProgress::Dirty());
    EXPECT_TRUE((*PlayerProgress::State())["played"].get<bool>());
    EXPECT_EQ((*PlayerProgress::State())["walletSavedAt"], 0) << "an unchanged balance keeps its wallet time";

    PlayerProgress::Commit(*PlayerProgress::State());
    EXPECT_FALSE(PlayerProgress::Dirty());
    PlayerProgress::SetString("next_life_time", "5");
    EXPECT_TRUE(PlayerProgress::Dirty());
    EXPECT_EQ(PlayerProgress::GetString("next_life_time"), "5");
    // The key exists but holds a number, and GetString does not convert it.
    EXPECT_EQ(PlayerProgress::GetString("num_coins"), std::nullopt);
    EXPECT_EQ(PlayerProgress::GetString("missing"), std::nullopt);
}

TEST_F(ProgressTest, NewKeysAppendAndOldKeysKeepTheirPlace) {
    ClaimLegacy();
    WriteFile(ProgressFile("alice"), Stored);
    PlayerProgress::Bind("alice");
    PlayerProgress::SetInt("num_boosters_2", 4);
    PlayerProgress::SetInt("num_lives", 5);
    // num_lives changes in its old place and num_boosters_2 goes to the end, so files stay
    // comparable as text.
    EXPECT_EQ((*PlayerProgress::State())["values"].dump(),
              R"({"num_coins":40,"num_lives":5,"next_level":7,"num_boosters_2":4})");
    EXPECT_EQ(PlayerProgress::GetInt("num_boosters_2"), 4);
    EXPECT_EQ(PlayerProgress::GetInt("absent"), 0);
    EXPECT_TRUE(PlayerProgress::HasKey("num_boosters_2"));
    EXPECT_FALSE(PlayerProgress::HasKey("num_boosters_3"));
}

TEST_F(ProgressTest, SettersRefuseWhatTheFileCouldNotHold) {
    ClaimLegacy();
    WriteFile(ProgressFile("alice"), Stored);
    PlayerProgress::Bind("alice");
    // Four refusals: a counter below zero, a number for the deadline, a deadline that is no
    // number, and text for a counter. The setters apply the limits that Parse would apply when
    // reading the file back.
    EXPECT_THROW(PlayerProgress::SetInt("num_coins", -1), Fondant::Core::ArgumentError);
    EXPECT_THROW(PlayerProgress::SetInt("next_life_time", 5), Fondant::Core::ArgumentError);
    EXPECT_THROW(PlayerProgress::SetString("next_life_time", "later"), Fondant::Core::ArgumentError);
    EXPECT_THROW(PlayerProgress::SetString("num_coins", "5"), Fondant::Core::ArgumentError);
    EXPECT_FALSE(PlayerProgress::Dirty());
    // The check comes before the change, so a refused call leaves neither a dirty flag nor a
    // half-changed document.
    EXPECT_EQ(PlayerProgress::State()->dump(), Stored);
}

// Needs a bound account, because State is dereferenced without a check.
std::int64_t WalletTime() {
    return (*PlayerProgress::State())["walletSavedAt"].get<std::int64_t>();
}

TEST_F(ProgressTest, WalletTimesStrictlyIncrease) {
    ClaimLegacy();
    PlayerProgress::Bind("alice");
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    PlayerProgress::SetInt("num_coins", 1);
    const std::int64_t first = WalletTime();
    PlayerProgress::SetInt("num_coins", 2);
    const std::int64_t second = WalletTime();
    EXPECT_GE(first, before);
    // Strictly greater even when both changes fall in the same millisecond, so two wallet states
    // can always be put in order.
    EXPECT_GT(second, first);
    EXPECT_GT(PlayerProgress::NextWalletTime(), second);
}

TEST_F(ProgressTest, WalletChangesWithinOneMillisecondAreOneApart) {
    ClaimLegacy();
    PlayerProgress::Bind("alice");
    // A saved wallet time ahead of the clock stands for "the same millisecond" on any machine.
    Document ahead = *PlayerProgress::State();
    // One hour ahead in milliseconds, far enough that the clock cannot catch up while the test
    // runs.
    const std::int64_t future = PlayerProgress::NextWalletTime() + 3'600'000;
    ahead["walletSavedAt"] = future;
    PlayerProgress::Commit(ahead);
    PlayerProgress::SetInt("num_coins", 1);
    // With the clock behind the saved time, the next time is the saved one plus 1; using the clock
    // would step backwards.
    EXPECT_EQ(WalletTime(), future + 1);
    PlayerProgress::SetInt("num_coins", 2);
    EXPECT_EQ(WalletTime(), future + 2);
    PlayerProgress::SetInt("num_coins", 2);
    // Setting 2 again leaves the balance as it was, so the time does not move to future + 3.
    EXPECT_EQ(WalletTime(), future + 2);
}

TEST_F(ProgressTest, CommitWritesTheDocumentAndAdoptsIt) {
    ClaimLegacy();
    PlayerProgress::Bind("alice");
    Document next = PlayerProgress::Parse(Stored);
    next["processed"]["grant-7"] = "order-7";
    // Changes the current state after `next` was taken from Stored. Commit must replace that state
    // and not mix the two, so this value has to disappear.
    PlayerProgress::SetInt("num_lives", 1);
    PlayerProgress::Commit(next);
    EXPECT_EQ(ReadFile(ProgressFile("alice")), next.dump());
    EXPECT_EQ(*PlayerProgress::State(), next);
    EXPECT_FALSE(PlayerProgress::Dirty());
    // A detach and a new bind read the document from disk, which proves that file and memory hold
    // the same.
    PlayerProgress::Detach();
    PlayerProgress::Bind("alice");
    EXPECT_EQ(*PlayerProgress::State(), next);
}

}  // namespace
