#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/SdkErrors.h"

namespace OstrelHost {

class SqliteDatabase;

// The server's database cannot be used: newer than this program, corrupt, or not a database.
// Never recreated over; the message says what to do.
class StoreError : public OstrelSDK::StorageError {
public:
    using OstrelSDK::StorageError::StorageError;
};

// An operation the server refuses (unknown account, purchase in the wrong state, ...).
class StoreRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The local server: one SQLite database in its own directory. Every public operation is one
// transaction; any thread may call (calls are serialised).
class ServerStore {
public:
    static constexpr int SchemaVersion = 4;
    // The most coins one grant (a gift code, a catalog pack) may give. A million a grant keeps a
    // balance inside 32 bits for more than two thousand of the largest grants in a row, years of
    // play; the tool refuses more, and the server never hands out a grant above it.
    static constexpr int64_t MaxGrantCoins = 1'000'000;
    static constexpr const char* DatabaseFileName = "server.db";

    // $XDG_DATA_HOME/fondant-server, else ~/.local/share/fondant-server.
    static std::filesystem::path DefaultDirectory();

    // Creates the directory and a fresh database (with the default catalog) when missing.
    explicit ServerStore(const std::filesystem::path& directory);
    ~ServerStore();
    ServerStore(const ServerStore&) = delete;
    ServerStore& operator=(const ServerStore&) = delete;

    const std::filesystem::path& Directory() const { return directory; }

    // Called with a step name inside operations (crash tests kill the process there).
    void SetStepHook(std::function<void(std::string_view)> hook);

    // ---- accounts and consent ----
    struct Account {
        std::string id;
        std::string displayName;
        int64_t createdAt = 0;
        int64_t lastSeenAt = 0;
    };
    Account CreateAccount(const std::string& displayName, int64_t now);
    // The account of that name, made now when there is none, in one transaction: devices of a
    // new player starting at once end in the same account. Names are unique on a server.
    Account FindOrCreateAccount(const std::string& displayName, int64_t now, bool& created);
    // A further account of the same player: `base`, else "base 2", "base 3", ..., the first free.
    Account CreateNumberedAccount(const std::string& base, int64_t now);
    std::optional<Account> FindAccount(const std::string& id);
    std::optional<Account> FindAccountByName(const std::string& displayName);
    std::vector<Account> Accounts();
    // A device signs in: the account is seen now, and open purchases a dead session left behind
    // become "abandoned".
    void SignIn(const std::string& id, int64_t now);
    bool HasAccepted(const std::string& accountId, const std::string& documentVersion);
    void AcceptDocuments(const std::string& accountId, const std::string& documentVersion, int64_t now);

    // ---- catalog ----
    struct CatalogRevision {
        int64_t revision = 0;
        std::string document;  // with its revision
        int64_t createdAt = 0;
    };
    CatalogRevision CurrentCatalog();
    // Validates like the game does (CatalogError naming the row), refuses a pack of more than
    // MaxGrantCoins, and stores the next revision.
    CatalogRevision SetCatalog(const std::string& documentText, int64_t now);

    // ---- purchases and grants ----
    struct Grant {
        std::string transactionKey;
        std::string accountId;
        std::string source;  // OstrelSDK::GrantSources
        std::string clientPurchaseId;
        std::string productId;
        int64_t coins = 0;
        std::string rewardJson;
        // "verified" (due to the game until it finishes it), "finished", "refunded"; "delivered" is
        // a gift of an older server, which was never delivered again.
        std::string state;
        int64_t createdAt = 0;
        int64_t deliveries = 0;
        std::optional<int64_t> finishedAt;
        std::optional<bool> localHandled;
    };
    struct Purchase {
        std::string clientPurchaseId;
        std::string accountId;
        std::string productId;
        int64_t coins = 0;
        int64_t priceCents = 0;
        // "open", "pending", "canceled", "declined", "abandoned", "verified", "finished", "refunded"
        std::string state;
        std::optional<std::string> transactionKey;
        int64_t createdAt = 0;
        int64_t updatedAt = 0;
        // The device that started it: the one holding its order record, so the only one that can
        // have credited it. None for purchases of an older server.
        std::optional<std::string> deviceId;
    };
    // Refuses (StoreRefusal) an unknown account or product, or a client purchase id seen before.
    // `deviceId` names the device starting it (empty: none known).
    Purchase OpenPurchase(const std::string& accountId, const std::string& productId,
                          const std::string& clientPurchaseId, const std::string& deviceId, int64_t now);
    // Ends an open purchase without a grant: "pending", "canceled", "declined".
    void SettlePurchase(const std::string& clientPurchaseId, const std::string& state, int64_t now);
    // Verifies an open or pending purchase: records a grant under a new key.
    Grant VerifyPurchase(const std::string& clientPurchaseId, int64_t now);
    // The outcome the game reported. Unknown key: none. A finished grant stays finished.
    std::optional<Grant> FinishGrant(const std::string& transactionKey, bool localHandled, int64_t now);
    // Verified grants (purchases and gifts) not yet finished with true, oldest first; each counts
    // as delivered. Nothing is refunded here: only the device can say what it credited.
    std::vector<Grant> TakeRedeliveries(const std::string& accountId);
    // Settles the account's verified purchase grants left unacknowledged longer than
    // `refundWindowMs`, as device `deviceId` signs in; how many it refunded. `creditedOnDevice` is
    // that device's ledger; a key there or in the ledger of any cloud copy of the account was
    // credited: that grant is finished, never refunded. Only the device that started a purchase
    // holds its order record, so only its sweep may refund it; another device's leaves it due.
    // A purchase with no device (an older server's) is refunded by any device's sweep.
    int64_t RefundLapsed(const std::string& accountId, const std::string& deviceId, int64_t now,
                         int64_t refundWindowMs, const std::set<std::string>& creditedOnDevice);
    // Verified purchase grants of any account older than the window (the tool's list; it refunds
    // nothing, as it cannot ask the devices), whichever device started them.
    std::vector<Grant> LapsedPurchases(int64_t now, int64_t refundWindowMs);
    // Marks a grant refunded (tool). Refuses a finished grant.
    Grant Refund(const std::string& transactionKey, int64_t now);
    std::optional<Grant> FindGrant(const std::string& transactionKey);
    std::vector<Purchase> Purchases();
    std::vector<Grant> Grants();

    // ---- gift codes ----
    struct GiftCode {
        std::string code;  // normalised: trimmed, upper case
        int64_t coins = 0;
        std::optional<int64_t> perAccountLimit;
        std::optional<int64_t> totalLimit;
        std::optional<int64_t> startsAt;  // Unix ms
        std::optional<int64_t> endsAt;
        bool disabled = false;
        int64_t uses = 0;
    };
    // The stored form of a code (OstrelSDK::GiftCodes::Fold); refuses text that is not UTF-8.
    static std::string NormalizeCode(std::string_view code);
    // Refuses a blank or over-long code, a code that exists, coins outside 1..MaxGrantCoins, bad
    // limits.
    GiftCode AddCode(const GiftCode& code, int64_t now);
    void DisableCode(const std::string& code);
    std::vector<GiftCode> Codes();
    struct RedeemOutcome {
        bool ok = false;
        std::string errorCode;  // when not ok: an OstrelSDK::RedeemErrorCodes class
        std::string reason;     // when not ok: an OstrelSDK::RedeemReasons code
        std::string message;
        Grant grant;  // when ok
    };
    RedeemOutcome Redeem(const std::string& accountId, const std::string& code, int64_t now);

    // ---- cloud ----
    struct CloudSnapshot {
        int64_t revision = 0;
        std::string snapshot;
        int64_t createdAt = 0;
    };
    std::optional<CloudSnapshot> LatestSnapshot(const std::string& accountId);
    // Stores the next revision unless the text equals the latest; the new revision or none.
    std::optional<int64_t> StoreSnapshot(const std::string& accountId, const std::string& snapshot,
                                         int64_t now);
    // Compare-and-set: stores the next revision only while the latest is still `expectedRevision`
    // (0: the account has none yet; none: whatever it is), in one transaction. A text equal to
    // that latest is not stored again.
    struct SnapshotStore {
        enum class Result { Stored, Unchanged, Conflict };
        Result result = Result::Conflict;
        int64_t revision = 0;  // the stored one, the unchanged latest, or the newer latest
    };
    SnapshotStore StoreSnapshotIf(const std::string& accountId, const std::string& snapshot,
                                  std::optional<int64_t> expectedRevision, int64_t now);
    std::vector<CloudSnapshot> Snapshots(const std::string& accountId);

    // ---- telemetry ----
    struct TelemetryEvent {
        int64_t id = 0;
        std::optional<std::string> accountId;
        std::string name;
        std::string properties;
        int64_t createdAt = 0;
        std::optional<int64_t> sentAt;
    };
    void Track(const std::optional<std::string>& accountId, const std::string& name,
               const std::string& properties, int64_t now);
    // Marks every unsent event sent; how many were.
    int64_t FlushTelemetry(int64_t now);
    std::vector<TelemetryEvent> Telemetry();

private:
    void Open();
    void Migrate();
    bool UseWriteAheadLog();
    void UniqueAccountNames();
    void RefoldGiftCodes();
    std::optional<Account> AccountByNameLocked(const std::string& displayName);
    Account InsertAccountLocked(const std::string& displayName, int64_t now);
    bool PragmaIs(const char* pragma, const char* expected);
    void Step(std::string_view name);
    std::optional<Grant> GrantLocked(const std::string& transactionKey);

    std::filesystem::path directory;
    std::unique_ptr<SqliteDatabase> db;
    std::mutex lock;
    std::function<void(std::string_view)> stepHook;
};

}  // namespace OstrelHost
