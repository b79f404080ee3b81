/*
 * Keeps the local server's data in one SQLite database: accounts, consents, catalog revisions,
 * purchases, grants, gift codes, cloud snapshots and telemetry. The constructor creates the
 * directory, checks the file and migrates its schema before other calls can use it. Public methods
 * take the store's lock, and writes run in a transaction that is rolled back unless Commit is
 * reached, so a refusal or failure halfway leaves nothing behind. A purchase goes from "open" to
 * "verified" together with a new grant, and that grant stays due until it is finished or refunded;
 * gift codes create grants with the same life.
 */
#include "host/ServerStore.h"
#include "sdk/SdkEvents.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <random>
#include <system_error>
#include <thread>

#include "engine/FileIo.h"
#include "engine/UniqueId.h"
#include "host/CatalogRules.h"
#include "host/Sqlite.h"
#include "sdk/GiftCodes.h"
#include "sdk/json/JsonNode.h"

namespace OstrelHost {

namespace {

// Applied to the folded text in both AddCode and Redeem, so a code that could be added is not
// refused for its length when a player enters it.
constexpr size_t MaxCodeLength = 128;

// Describes version 1 only. Later changes, such as purchases.device_id and the unique index on
// account names, are made by the steps in Migrate. Editing this text would not reach existing
// databases, so a schema change needs a new step there.
const char* const SchemaV1 = R"SQL(
CREATE TABLE accounts (
  id TEXT PRIMARY KEY,
  display_name TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  last_seen_at INTEGER NOT NULL
);
CREATE TABLE consents (
  account_id TEXT NOT NULL REFERENCES accounts(id),
  document_version TEXT NOT NULL,
  accepted_at INTEGER NOT NULL,
  PRIMARY KEY (account_id, document_version)
);
CREATE TABLE catalog_revisions (
  revision INTEGER PRIMARY KEY,
  document TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE purchases (
  client_purchase_id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  product_id TEXT NOT NULL,
  coins INTEGER NOT NULL,
  price_cents INTEGER NOT NULL,
  state TEXT NOT NULL,
  transaction_key TEXT UNIQUE,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE grants (
  transaction_key TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  source TEXT NOT NULL,
  client_purchase_id TEXT NOT NULL DEFAULT '',
  product_id TEXT NOT NULL DEFAULT '',
  coins INTEGER NOT NULL,
  reward_json TEXT NOT NULL,
  state TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  deliveries INTEGER NOT NULL DEFAULT 0,
  finished_at INTEGER,
  local_handled INTEGER
);
CREATE INDEX grants_by_account ON grants(account_id, state, created_at);
CREATE TABLE gift_codes (
  code TEXT PRIMARY KEY,
  coins INTEGER NOT NULL,
  per_account_limit INTEGER,
  total_limit INTEGER,
  starts_at INTEGER,
  ends_at INTEGER,
  disabled INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE TABLE gift_code_uses (
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL REFERENCES gift_codes(code),
  account_id TEXT NOT NULL REFERENCES accounts(id),
  transaction_key TEXT NOT NULL UNIQUE REFERENCES grants(transaction_key),
  used_at INTEGER NOT NULL
);
CREATE INDEX uses_by_code ON gift_code_uses(code, account_id);
CREATE TABLE cloud_snapshots (
  account_id TEXT NOT NULL REFERENCES accounts(id),
  revision INTEGER NOT NULL,
  snapshot TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (account_id, revision)
);
CREATE TABLE telemetry (
  id INTEGER PRIMARY KEY,
  account_id TEXT,
  name TEXT NOT NULL,
  properties TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  sent_at INTEGER
);
)SQL";

// For 500 coins this gives an empty "rewards" object and "gold" 500.
std::string PurchaseRewardJson(int64_t coins) {
    // The pack's coins travel in the order record the game wrote; "rewards" holds the extra
    // coins (none). "gold" is the amount for readers without an order record.
    OstrelSDK::JsonValue reward = OstrelSDK::JsonValue::object();
    reward["rewards"] = OstrelSDK::JsonValue::object();
    reward["gold"] = coins;
    return OstrelSDK::JsonNode::Write(reward);
}

// Unlike a purchase, a gift has no order record to carry its coins, so they stand in "rewards"
// under key "1". For 500 coins both that entry and "gold" are 500.
std::string GiftRewardJson(int64_t coins) {
    OstrelSDK::JsonValue reward = OstrelSDK::JsonValue::object();
    reward["rewards"] = OstrelSDK::JsonValue::object({{"1", coins}});
    reward["gold"] = coins;
    return OstrelSDK::JsonNode::Write(reward);
}

// The key names the grant everywhere: in events, in the device's ledger and in
// purchases.transaction_key. The hyphen in its prefix matters to RefundLapsed, which has to quote
// the key inside a JSON path.
std::string NewTransactionKey() {
    return "txn-" + Lumo::UniqueId::Hex32();
}

// ReadGrant reads these columns by position, so a column added or moved here must be changed there
// too.
const char* const GrantColumns =
    "transaction_key, account_id, source, client_purchase_id, product_id, coins, reward_json, state, "
    "created_at, deliveries, finished_at, local_handled";

// Expects a statement that stands on a row and selects GrantColumns in that order.
ServerStore::Grant ReadGrant(const SqliteStatement& s) {
    ServerStore::Grant g;
    g.transactionKey = s.Text(0);
    g.accountId = s.Text(1);
    g.source = s.Text(2);
    g.clientPurchaseId = s.Text(3);
    g.productId = s.Text(4);
    g.coins = s.Int(5);
    g.rewardJson = s.Text(6);
    g.state = s.Text(7);
    g.createdAt = s.Int(8);
    g.deliveries = s.Int(9);
    g.finishedAt = s.OptionalInt(10);
    // NULL means no finish was ever reported, which is kept apart from a reported "not handled"
    // (0).
    if (const auto handled = s.OptionalInt(11)) {
        g.localHandled = *handled != 0;
    }
    return g;
}

// The two queries that use this list their columns themselves; both must keep this order, with
// device_id last. The transaction key is empty until the purchase is verified, and the device is
// empty for purchases that recorded none.
ServerStore::Purchase ReadPurchase(const SqliteStatement& s) {
    ServerStore::Purchase p;
    p.clientPurchaseId = s.Text(0);
    p.accountId = s.Text(1);
    p.productId = s.Text(2);
    p.coins = s.Int(3);
    p.priceCents = s.Int(4);
    p.state = s.Text(5);
    p.transactionKey = s.OptionalText(6);
    p.createdAt = s.Int(7);
    p.updatedAt = s.Int(8);
    p.deviceId = s.OptionalText(9);
    return p;
}

}  // namespace

// An XDG_DATA_HOME that is set but empty counts as unset. Without a usable HOME the path starts at
// ".", so it then depends on the working directory.
std::filesystem::path ServerStore::DefaultDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "fondant-server";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "fondant-server";
}

// Either leaves a checked and migrated database or throws, so the other methods need not test
// whether the store is open.
ServerStore::ServerStore(const std::filesystem::path& dir) : directory(dir) {
    if (const auto failure = Lumo::MakePrivateDirectories(directory)) {
        throw StoreError("storage error: cannot create the server directory " + directory.string() + ": " + failure->Message());
    }
    Open();
}

ServerStore::~ServerStore() = default;

// Replaces any earlier hook; an empty function turns the calls off. The lock keeps the hook from
// changing while another thread is inside a store operation.
void ServerStore::SetStepHook(std::function<void(std::string_view)> hook) {
    const std::lock_guard guard(lock);
    stepHook = std::move(hook);
}

// Callers hold the store's lock, so the hook runs inside the operation, at some points with its
// transaction still open. A name such as "grant:inserted" tells how far the operation has got.
void ServerStore::Step(std::string_view name) {
    if (stepHook) {
        stepHook(name);
    }
}

// Reads only the first row. That is enough here: quick_check gives a single "ok" when it finds
// nothing wrong, and setting journal_mode returns the mode now in force, which may differ from the
// one requested.
bool ServerStore::PragmaIs(const char* pragma, const char* expected) {
    SqliteStatement statement = db->Prepare(pragma);
    return statement.Step() && statement.Text(0) == expected;
}

// Checks the file before changing its contents and migrates last, when the connection's settings
// are in place. SQLite's own errors leave as StoreError, so callers need not know SqliteError.
void ServerStore::Open() {
    const std::filesystem::path file = directory / DatabaseFileName;
    const std::string where = " (" + file.string() + ")";
    try {
        db = std::make_unique<SqliteDatabase>(file, true);
        db->Execute("PRAGMA foreign_keys=ON");
        if (!PragmaIs("PRAGMA quick_check", "ok")) {  // not the seam's
            throw StoreError("storage error: the server database is damaged" + where +
                             "; move it away to start a new server, or restore a backup");
        }
        if (!UseWriteAheadLog()) {
            throw StoreError("storage error: the server database cannot use write-ahead logging" + where);
        }
        // In write-ahead mode FULL syncs the log at each commit, so a grant already announced to
        // the game is not lost in a power cut.
        db->Execute("PRAGMA synchronous=FULL");
        Migrate();
    } catch (const SqliteError& e) {
        // The low byte of an extended result code is its primary code. For example, 267
        // (SQLITE_CORRUPT_VTAB) & 0xff is 11, SQLITE_CORRUPT, so the detailed variants are
        // recognised as damage too.
        const int primary = e.Code() & 0xff;
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
            throw StoreError("storage error: the server database is damaged or not a database" + where +
                             "; move it away to start a new server, or restore a backup");
        }
        throw StoreError(e.what());  // a storage error naming the file already
    }
}

// Returns false when SQLite answers with another journal mode; an error other than "busy", or
// "busy" past the deadline, is thrown.
bool ServerStore::UseWriteAheadLog() {
    // Switching a fresh file to WAL needs it to itself, and SQLite answers "busy" at once rather
    // than waiting while another program opens it too: wait here, as the busy time-out would.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        try {
            return PragmaIs("PRAGMA journal_mode=WAL", "wal");
        } catch (const SqliteError& e) {
            // Masking also catches the extended forms of "busy", such as 261, whose low byte is 5.
            if ((e.Code() & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) {
                throw;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Brings the file to SchemaVersion by running each step it still lacks: a file at version 2 runs
// steps 3 and 4. All steps and the new version number share one transaction, so an interrupted
// migration leaves the old version and can be run again.
void ServerStore::Migrate() {
    const std::string where = " (" + (directory / DatabaseFileName).string() + ")";
    const auto readVersion = [this] {
        SqliteStatement query = db->Prepare("PRAGMA user_version");
        query.Step();
        return query.Int(0);
    };
    const auto refuseNewer = [&where](int64_t version) {
        if (version > SchemaVersion) {
            throw StoreError("storage error: the server database has schema version " + std::to_string(version) +
                             ", newer than this program knows (" + std::to_string(SchemaVersion) + ")" +
                             where + "; use a newer build");
        }
    };
    int64_t version = readVersion();
    refuseNewer(version);
    if (version == SchemaVersion) {
        return;
    }
    // Read again under the write lock: of several programs opening a fresh directory at once,
    // one migrates and the others find its version.
    SqliteTransaction transaction(*db);
    // The first value may be stale by now. Without this second read, a program that waited for the
    // lock would try to create tables that the winner has just made.
    version = readVersion();
    refuseNewer(version);
    if (version == SchemaVersion) {
        transaction.Commit();
        return;
    }
    if (version == 0) {
        int64_t tableCount = 0;
        {
            // Version 0 is also what SQLite reports for a file that never set user_version.
            // Counting the schema's entries tells a new, empty file from another program's
            // database, which must not receive these tables.
            SqliteStatement tables = db->Prepare("SELECT count(*) FROM sqlite_master");
            tables.Step();
            tableCount = tables.Int(0);
        }
        if (tableCount != 0) {
            throw StoreError("storage error: the file is a database of some other program" + where +
                             "; choose another --server-dir");
        }
        // Step 1: the first schema, with the default catalog as revision 1.
        db->Execute(SchemaV1);
        const int64_t now = 0;
        db->Cached("INSERT INTO catalog_revisions(revision, document, created_at) VALUES(1, ?1, ?2)")
            ->Bind(1, CatalogRules::WithRevision(CatalogRules::DefaultDocument(), 1))
            .Bind(2, now)
            .Run();
        version = 1;
    }
    // These are separate ifs, not an else chain: each step raises `version`, so the next one runs
    // in the same pass.
    if (version == 1) {
        // Step 2: one account per player name.
        UniqueAccountNames();
        version = 2;
    }
    if (version == 2) {
        // Step 3: codes fold case for all of Unicode, not ASCII alone.
        RefoldGiftCodes();
        version = 3;
    }
    if (version == 3) {
        // Step 4: the device that started a purchase, the only one that can have credited it.
        // Purchases made before stay without one and under the account-wide refund rule.
        bool present = false;
        {
            // Adding a column that exists is an error in SQLite, so the step first looks for it
            // and then only has to raise the version.
            SqliteStatement column =
                db->Prepare("SELECT 1 FROM pragma_table_info('purchases') WHERE name = 'device_id'");
            present = column.Step();
        }
        if (!present) {
            db->Execute("ALTER TABLE purchases ADD COLUMN device_id TEXT");
        }
        version = 4;
    }
    // This number has to match SchemaVersion. If SchemaVersion were raised alone, the early return
    // would never apply and each start would go through the migration again.
    db->Execute("PRAGMA user_version=4");
    transaction.Commit();
}

void ServerStore::RefoldGiftCodes() {
    // Older tools upper-cased ASCII only: "café" was stored as "CAFé". Such a code moves to its
    // folded form with its uses. ASCII codes are already in it. A code whose folded form another
    // code already has keeps its old text, so neither loses its uses; the tool still lists it.
    std::vector<std::pair<std::string, std::string>> moves;  // old, folded
    {
        // The moves are collected before any row changes, so the query does not walk a table being
        // updated. Older codes come first: when two codes fold to the same text, the older one
        // gets it and the later one keeps its own.
        SqliteStatement s = db->Prepare("SELECT code FROM gift_codes ORDER BY created_at, code");
        while (s.Step()) {
            const std::string old = s.Text(0);
            const std::optional<std::string> folded = OstrelSDK::GiftCodes::Fold(old);
            if (folded && !folded->empty() && *folded != old) {
                moves.emplace_back(old, *folded);
            }
        }
    }
    if (moves.empty()) {
        return;
    }
    // Uses point at the code: the keys agree again by the commit.
    db->Execute("PRAGMA defer_foreign_keys=ON");
    for (const auto& [old, folded] : moves) {
        // Asked for each move in turn, not once up front, so it also sees the codes that earlier
        // rounds have already moved.
        auto taken = db->Cached("SELECT 1 FROM gift_codes WHERE code = ?1");
        taken->Bind(1, folded);
        const bool exists = taken->Step();
        taken->Reset();
        if (exists) {
            continue;
        }
        // After this update the uses still name the old code, which an immediate foreign key would
        // refuse. The deferred check lets the next line repair them first.
        db->Cached("UPDATE gift_codes SET code = ?2 WHERE code = ?1")->Bind(1, old).Bind(2, folded).Run();
        db->Cached("UPDATE gift_code_uses SET code = ?2 WHERE code = ?1")->Bind(1, old).Bind(2, folded).Run();
    }
}

// Must run inside Migrate's transaction, as the renames and the index belong together. Say three
// accounts are named "Ann" and an "Ann 2" exists: the most recently seen stays "Ann", the next
// finds "Ann 2" taken and becomes "Ann 3", and the last becomes "Ann 4".
void ServerStore::UniqueAccountNames() {
    // Names made twice before the rule: the account a new device signed in to (the most recently
    // seen) keeps the name, the others get the chooser's numbers.
    std::vector<std::pair<std::string, std::string>> renames;  // id, base name
    {
        SqliteStatement s = db->Prepare(
            "SELECT id, display_name FROM accounts a WHERE EXISTS (SELECT 1 FROM accounts b WHERE "
            "b.display_name = a.display_name AND b.id <> a.id) ORDER BY display_name, last_seen_at DESC, "
            "created_at DESC, id");
        std::string previous;
        bool first = true;
        while (s.Step()) {
            std::string name = s.Text(1);
            // The rows are sorted by name, so a change of name starts a new group, and its first
            // row is the account that keeps the name. `first` covers the first row of all, even if
            // its name is empty and so equal to `previous`.
            if (first || name != previous) {
                previous = name;
                first = false;
                continue;
            }
            renames.emplace_back(s.Text(0), std::move(name));
        }
    }
    for (const auto& [id, base] : renames) {
        std::string name;
        // Each rename is written before the next search starts, so two accounts of one group
        // cannot get the same number.
        for (int n = 2;; ++n) {
            name = base + " " + std::to_string(n);
            if (!AccountByNameLocked(name)) {
                break;
            }
        }
        db->Cached("UPDATE accounts SET display_name = ?2 WHERE id = ?1")->Bind(1, id).Bind(2, name).Run();
    }
    // Comes after the renames because a unique index cannot be built over duplicates. From here on
    // the database itself enforces the rule that the account methods check first.
    db->Execute("CREATE UNIQUE INDEX accounts_by_name ON accounts(display_name)");
}

// ---- accounts ---------------------------------------------------------------------------

ServerStore::Account ServerStore::InsertAccountLocked(const std::string& displayName, int64_t now) {
    // A new account counts as seen at its creation. The caller holds the lock and a transaction
    // and has already looked for the name; a duplicate would break the unique index.
    Account account{Lumo::UniqueId::Hex32(), displayName, now, now};
    db->Cached("INSERT INTO accounts(id, display_name, created_at, last_seen_at) VALUES(?1, ?2, ?3, ?3)")
        ->Bind(1, account.id)
        .Bind(2, displayName)
        .Bind(3, now)
        .Run();
    return account;
}

// Compares the name exactly, so "Ann" and "ann" are different accounts. The caller holds the lock,
// which lets the creating methods search and insert without a gap.
std::optional<ServerStore::Account> ServerStore::AccountByNameLocked(const std::string& displayName) {
    auto s =
        db->Cached("SELECT id, display_name, created_at, last_seen_at FROM accounts WHERE display_name = ?1");
    s->Bind(1, displayName);
    if (!s->Step()) {
        return std::nullopt;
    }
    return Account{s->Text(0), s->Text(1), s->Int(2), s->Int(3)};
}

// Refuses a taken name instead of returning its account. The search comes first so that the caller
// gets a readable refusal rather than a constraint error.
ServerStore::Account ServerStore::CreateAccount(const std::string& displayName, int64_t now) {
    const std::lock_guard guard(lock);
    SqliteTransaction transaction(*db);
    if (AccountByNameLocked(displayName)) {
        throw StoreRefusal("an account named " + displayName + " exists already");
    }
    Account account = InsertAccountLocked(displayName, now);
    transaction.Commit();
    return account;
}

ServerStore::Account ServerStore::FindOrCreateAccount(const std::string& displayName, int64_t now,
                                                      bool& created) {
    const std::lock_guard guard(lock);
    created = false;
    Step("account:start");
    SqliteTransaction transaction(*db);
    if (std::optional<Account> found = AccountByNameLocked(displayName)) {
        transaction.Commit();
        return *found;
    }
    Account account = InsertAccountLocked(displayName, now);
    Step("account:inserted");
    transaction.Commit();
    // Set only after the commit: if the insert or commit throws, the caller still sees false, as
    // set at the start.
    created = true;
    return account;
}

// Tries the plain base first and then counts from 2: with "Ann" and "Ann 2" present, the new
// account is "Ann 3". Search and insert share a transaction, so the free name cannot be taken in
// between.
ServerStore::Account ServerStore::CreateNumberedAccount(const std::string& base, int64_t now) {
    const std::lock_guard guard(lock);
    SqliteTransaction transaction(*db);
    std::string name = base;
    for (int n = 2; AccountByNameLocked(name); ++n) {
        name = base + " " + std::to_string(n);
    }
    Account account = InsertAccountLocked(name, now);
    transaction.Commit();
    return account;
}

std::optional<ServerStore::Account> ServerStore::FindAccount(const std::string& id) {
    const std::lock_guard guard(lock);
    auto s = db->Cached("SELECT id, display_name, created_at, last_seen_at FROM accounts WHERE id = ?1");
    s->Bind(1, id);
    if (!s->Step()) {
        return std::nullopt;
    }
    return Account{s->Text(0), s->Text(1), s->Int(2), s->Int(3)};
}

std::optional<ServerStore::Account> ServerStore::FindAccountByName(const std::string& displayName) {
    const std::lock_guard guard(lock);
    return AccountByNameLocked(displayName);
}

// Oldest first, with the id as tie-breaker, so the order is the same on each call.
std::vector<ServerStore::Account> ServerStore::Accounts() {
    const std::lock_guard guard(lock);
    auto s =
        db->Cached("SELECT id, display_name, created_at, last_seen_at FROM accounts ORDER BY created_at, id");
    std::vector<Account> out;
    while (s->Step()) {
        out.push_back(Account{s->Text(0), s->Text(1), s->Int(2), s->Int(3)});
    }
    return out;
}

// Also closes what an earlier session left behind. An id that matches no account changes no rows
// and raises no error.
void ServerStore::SignIn(const std::string& id, int64_t now) {
    const std::lock_guard guard(lock);
    Step("signin:start");
    SqliteTransaction transaction(*db);
    // max keeps the time from running backwards: with 500 stored and a clock now at 400, it stays
    // 500. UniqueAccountNames used this time to decide who keeps a name.
    db->Cached("UPDATE accounts SET last_seen_at = max(last_seen_at, ?2) WHERE id = ?1")
        ->Bind(1, id)
        .Bind(2, now)
        .Run();
    // A purchase still "open" was never decided, for instance because the app ended with the sheet
    // showing. Once abandoned, it is refused by both SettlePurchase and VerifyPurchase. Pending
    // purchases are left alone and can still be verified.
    db->Cached(
          "UPDATE purchases SET state = 'abandoned', updated_at = ?2 WHERE account_id = ?1 AND state = "
          "'open'")
        ->Bind(1, id)
        .Bind(2, now)
        .Run();
    transaction.Commit();
}

// Consent is tied to the exact version text, so a new document version is unaccepted until the
// account agrees to it.
bool ServerStore::HasAccepted(const std::string& accountId, const std::string& documentVersion) {
    const std::lock_guard guard(lock);
    auto s = db->Cached("SELECT 1 FROM consents WHERE account_id = ?1 AND document_version = ?2");
    s->Bind(1, accountId).Bind(2, documentVersion);
    return s->Step();
}

void ServerStore::AcceptDocuments(const std::string& accountId, const std::string& documentVersion,
                                  int64_t now) {
    const std::lock_guard guard(lock);
    SqliteTransaction transaction(*db);
    // Accepting the same version twice keeps the first row and its time. OR IGNORE does not cover
    // foreign keys, so an unknown account still fails.
    db->Cached("INSERT OR IGNORE INTO consents(account_id, document_version, accepted_at) VALUES(?1, ?2, ?3)")
        ->Bind(1, accountId)
        .Bind(2, documentVersion)
        .Bind(3, now)
        .Run();
    transaction.Commit();
}

// ---- catalog ----------------------------------------------------------------------------

ServerStore::CatalogRevision ServerStore::CurrentCatalog() {
    const std::lock_guard guard(lock);
    Step("catalog:read");
    // The newest revision is the current one; older ones stay in the table.
    auto s = db->Cached(
        "SELECT revision, document, created_at FROM catalog_revisions ORDER BY revision DESC LIMIT 1");
    if (!s->Step()) {
        throw StoreError("the server has no catalog");
    }
    return CatalogRevision{s->Int(0), s->Text(1), s->Int(2)};
}

// Adds a revision and never changes an old one. The document is checked before the lock is taken,
// so a bad catalog neither blocks other callers nor uses up a number.
ServerStore::CatalogRevision ServerStore::SetCatalog(const std::string& documentText, int64_t now) {
    for (const CatalogRow& row : CatalogRules::Validate(documentText)) {
        // Checked when the catalog is set because a purchase later copies its coins into the grant
        // without another limit.
        if (row.coins > MaxGrantCoins) {
            throw CatalogError("product " + row.productId + " gives " + std::to_string(row.coins) +
                               " coins; a pack gives at most " + std::to_string(MaxGrantCoins));
        }
    }
    const std::lock_guard guard(lock);
    SqliteTransaction transaction(*db);
    // An empty table gives 0, so the first revision is 1. The number is read inside the writing
    // transaction, so two programs setting a catalog cannot take the same one.
    auto last = db->Cached("SELECT coalesce(max(revision), 0) FROM catalog_revisions");
    last->Step();
    const int64_t revision = last->Int(0) + 1;
    if (revision > 2147483647) {
        throw StoreRefusal("the catalog revision cannot go higher");
    }
    // The number is also written into the document, so the text and its row agree and the stored
    // text can differ from the one passed in.
    CatalogRevision out{revision, CatalogRules::WithRevision(documentText, revision), now};
    db->Cached("INSERT INTO catalog_revisions(revision, document, created_at) VALUES(?1, ?2, ?3)")
        ->Bind(1, revision)
        .Bind(2, out.document)
        .Bind(3, now)
        .Run();
    transaction.Commit();
    return out;
}

// ---- purchases --------------------------------------------------------------------------

ServerStore::Purchase ServerStore::OpenPurchase(const std::string& accountId, const std::string& productId,
                                                const std::string& clientPurchaseId,
                                                const std::string& deviceId, int64_t now) {
    const std::lock_guard guard(lock);
    Step("purchase:start");
    SqliteTransaction transaction(*db);
    // Looked up first so that an unknown account is a StoreRefusal. The bridge reports a refusal
    // as "item unavailable" with its text, while a foreign key error would appear as a failed
    // service.
    auto account = db->Cached("SELECT 1 FROM accounts WHERE id = ?1");
    account->Bind(1, accountId);
    if (!account->Step()) {
        throw StoreRefusal("unknown account");
    }
    // Read inside this transaction, not through CurrentCatalog, so the product and price come from
    // the revision that is current at the insert.
    auto catalog = db->Cached("SELECT document FROM catalog_revisions ORDER BY revision DESC LIMIT 1");
    if (!catalog->Step()) {
        throw StoreRefusal("the server has no catalog");
    }
    const std::string document = catalog->Text(0);
    std::optional<CatalogRow> found;
    for (CatalogRow& row : CatalogRules::Validate(document)) {
        if (row.productId == productId) {
            found = std::move(row);
        }
    }
    if (!found) {
        throw StoreRefusal("unknown product " + productId);
    }
    auto seen = db->Cached("SELECT 1 FROM purchases WHERE client_purchase_id = ?1");
    // The id is the table's primary key and is used up for good, whatever became of its purchase.
    // Repeating a start with an old id is refused instead of returning the earlier row.
    seen->Bind(1, clientPurchaseId);
    if (seen->Step()) {
        throw StoreRefusal("client purchase id used before");
    }
    // Coins and price are copied from the catalog row now. If the catalog changes while the sheet
    // is open, this purchase keeps the terms it was opened with.
    Purchase p{clientPurchaseId,
               accountId,
               productId,
               found->coins,
               found->usdPriceCents,
               "open",
               std::nullopt,
               now,
               now,
               deviceId.empty() ? std::nullopt : std::optional<std::string>(deviceId)};
    // An empty device id is stored as NULL in both the row and the returned object. RefundLapsed
    // reads NULL as "no particular device", whereas an empty string would match no real device.
    db->Cached(
          "INSERT INTO purchases(client_purchase_id, account_id, product_id, coins, price_cents, state, "
          "created_at, updated_at, device_id) VALUES(?1, ?2, ?3, ?4, ?5, 'open', ?6, ?6, nullif(?7, ''))")
        ->Bind(1, clientPurchaseId)
        .Bind(2, accountId)
        .Bind(3, productId)
        .Bind(4, p.coins)
        .Bind(5, p.priceCents)
        .Bind(6, now)
        .Bind(7, deviceId)
        .Run();
    transaction.Commit();
    return p;
}

// Records an outcome that grants nothing. "verified" is not accepted here, because that state must
// come with a grant and only VerifyPurchase writes both.
void ServerStore::SettlePurchase(const std::string& clientPurchaseId, const std::string& state, int64_t now) {
    if (state != "pending" && state != "canceled" && state != "declined") {
        throw StoreRefusal("a purchase cannot be settled as " + state);
    }
    const std::lock_guard guard(lock);
    SqliteTransaction transaction(*db);
    db->Cached(
          "UPDATE purchases SET state = ?2, updated_at = ?3 WHERE client_purchase_id = ?1 AND state = 'open'")
        ->Bind(1, clientPurchaseId)
        .Bind(2, state)
        .Bind(3, now)
        .Run();
    // The update matches only an open purchase, so 0 changed rows means the id is unknown or
    // already settled. Settling twice is thus refused, and the first outcome stands.
    if (db->Changes() != 1) {
        throw StoreRefusal("no open purchase " + clientPurchaseId);
    }
    transaction.Commit();
}

// Turns a paid purchase into a grant that is due to the game. Inserting the grant and marking the
// purchase are one transaction, so a purchase cannot be verified without its grant, nor granted
// twice.
ServerStore::Grant ServerStore::VerifyPurchase(const std::string& clientPurchaseId, int64_t now) {
    const std::lock_guard guard(lock);
    Step("grant:start");
    SqliteTransaction transaction(*db);
    Step("grant:begun");
    auto find = db->Cached(
        "SELECT client_purchase_id, account_id, product_id, coins, price_cents, state, transaction_key, "
        "created_at, updated_at, device_id FROM purchases WHERE client_purchase_id = ?1");
    find->Bind(1, clientPurchaseId);
    if (!find->Step()) {
        throw StoreRefusal("unknown purchase " + clientPurchaseId);
    }
    const Purchase purchase = ReadPurchase(*find);
    find->Reset();
    // A pending purchase is accepted too, so a payment confirmed later can still be granted. A
    // second call for the same purchase finds "verified" and is refused.
    if (purchase.state != "open" && purchase.state != "pending") {
        throw StoreRefusal("purchase " + clientPurchaseId + " is " + purchase.state +
                           ", not open or pending");
    }
    Grant grant;
    grant.transactionKey = NewTransactionKey();
    grant.accountId = purchase.accountId;
    grant.source = OstrelSDK::GrantSources::Purchase;
    grant.clientPurchaseId = purchase.clientPurchaseId;
    grant.productId = purchase.productId;
    // Taken from the purchase row, not from today's catalog, so the player gets the amount that
    // was offered when the purchase was opened.
    grant.coins = purchase.coins;
    grant.rewardJson = PurchaseRewardJson(purchase.coins);
    grant.state = "verified";
    grant.createdAt = now;
    db->Cached(
          "INSERT INTO grants(transaction_key, account_id, source, client_purchase_id, product_id, coins, "
          "reward_json, state, created_at) VALUES(?1, ?2, 'purchase', ?3, ?4, ?5, ?6, 'verified', ?7)")
        ->Bind(1, grant.transactionKey)
        .Bind(2, grant.accountId)
        .Bind(3, grant.clientPurchaseId)
        .Bind(4, grant.productId)
        .Bind(5, grant.coins)
        .Bind(6, grant.rewardJson)
        .Bind(7, now)
        .Run();
    Step("grant:inserted");
    // Storing the key here is what lets FinishGrant and the refund methods find the purchase from
    // its grant.
    db->Cached(
          "UPDATE purchases SET state = 'verified', transaction_key = ?2, updated_at = ?3 WHERE "
          "client_purchase_id = ?1")
        ->Bind(1, clientPurchaseId)
        .Bind(2, grant.transactionKey)
        .Bind(3, now)
        .Run();
    Step("grant:updated");
    transaction.Commit();
    Step("grant:committed");
    return grant;
}

// The caller holds the lock. A missing key is an empty result, not an error, so that FinishGrant
// can report it as not found while Refund refuses it.
std::optional<ServerStore::Grant> ServerStore::GrantLocked(const std::string& transactionKey) {
    static const std::string sql =
        std::string("SELECT ") + GrantColumns + " FROM grants WHERE transaction_key = ?1";
    auto s = db->Cached(sql.c_str());
    s->Bind(1, transactionKey);
    if (!s->Step()) {
        return std::nullopt;
    }
    Grant g = ReadGrant(*s);
    s->Reset();
    return g;
}

std::optional<ServerStore::Grant> ServerStore::FindGrant(const std::string& transactionKey) {
    const std::lock_guard guard(lock);
    return GrantLocked(transactionKey);
}

// Safe to repeat: only a "verified" grant is changed, and one already finished or refunded comes
// back as it stands. An unknown key gives an empty result. A late finish therefore cannot turn a
// refunded grant back into a finished one.
std::optional<ServerStore::Grant> ServerStore::FinishGrant(const std::string& transactionKey,
                                                           bool localHandled, int64_t now) {
    const std::lock_guard guard(lock);
    Step("finish:start");
    SqliteTransaction transaction(*db);
    std::optional<Grant> grant = GrantLocked(transactionKey);
    if (!grant) {
        return std::nullopt;
    }
    Step("finish:read");
    if (grant->state == "verified") {
        // Handled: the grant is done. Not handled: it stays due and comes back at the next start.
        db->Cached(
              "UPDATE grants SET local_handled = ?2, finished_at = CASE WHEN ?2 THEN ?3 ELSE finished_at "
              "END, "
              "state = CASE WHEN ?2 THEN 'finished' ELSE state END WHERE transaction_key = ?1")
            ->Bind(1, transactionKey)
            .Bind(2, int64_t{localHandled ? 1 : 0})
            .Bind(3, now)
            .Run();
        Step("finish:grant");
        // A grant that was not handled stays "verified", so its purchase must stay so too. A gift
        // grant has no purchase row, and the update then simply matches nothing.
        if (localHandled) {
            db->Cached("UPDATE purchases SET state = 'finished', updated_at = ?2 WHERE transaction_key = ?1")
                ->Bind(1, transactionKey)
                .Bind(2, now)
                .Run();
        }
        Step("finish:purchase");
        transaction.Commit();
        Step("finish:committed");
        // Read again so that the caller sees the state and times as stored, rather than the copy
        // made before the update.
        grant = GrantLocked(transactionKey);
    }
    return grant;
}

// Decides each old, unfinished purchase of the account in one transaction. Found credited, it is
// finished; not credited and this device's own, or without a recorded device, it is refunded; not
// credited and another device's, it is left. The result counts only the refunds.
int64_t ServerStore::RefundLapsed(const std::string& accountId, const std::string& deviceId, int64_t now,
                                  int64_t refundWindowMs, const std::set<std::string>& creditedOnDevice) {
    const std::lock_guard guard(lock);
    SqliteTransaction transaction(*db);
    // Collected in full before the loop, because the updates below change the state that this
    // query filters on.
    std::vector<std::pair<std::string, bool>> lapsed;  // key, this device's to refund
    {
        // Another device's purchase may sit credited in that device's ledger alone, killed before
        // its finish or any upload: only its own device can say it was not credited.
        auto s = db->Cached(
            "SELECT g.transaction_key, p.device_id IS NULL OR p.device_id = ?3 FROM grants g LEFT JOIN "
            "purchases p ON p.transaction_key = g.transaction_key WHERE g.account_id = ?1 AND g.source = "
            "'purchase' AND g.state = 'verified' AND g.created_at < ?2 ORDER BY g.created_at, "
            "g.transaction_key");
        // The comparison is strict: with now 1,000,000 and a window of 300,000 the limit is
        // 700,000, so a grant made at 699,999 has lapsed and one made at exactly 700,000 has not.
        s->Bind(1, accountId).Bind(2, now - refundWindowMs).Bind(3, deviceId);
        while (s->Step()) {
            lapsed.emplace_back(s->Text(0), s->Int(1) != 0);
        }
    }
    int64_t refunded = 0;
    for (const auto& [key, refundable] : lapsed) {
        // A device that credited the grant put its key in its ledger ("processed"): the device
        // signed in says so itself, and every grant uploads, so the cloud copies speak for the
        // others. Such a grant is finished, whatever became of its finish.
        bool credited = creditedOnDevice.count(key) > 0;
        if (!credited) {
            // Searches each stored revision, not just the latest, so deleting old snapshots would
            // remove evidence of credits. json_quote is needed because the key holds a hyphen, and
            // json_valid is tested first because the JSON functions raise an error on malformed
            // text. json_type is NULL only when the key is absent, so a key whose value is null
            // still counts as credited.
            auto inCloud = db->Cached(
                "SELECT 1 FROM cloud_snapshots WHERE account_id = ?1 AND CASE WHEN json_valid(snapshot) THEN "
                "json_type(snapshot, '$.processed.' || json_quote(?2)) IS NOT NULL ELSE 0 END LIMIT 1");
            inCloud->Bind(1, accountId).Bind(2, key);
            credited = inCloud->Step();
            inCloud->Reset();
        }
        if (!credited && !refundable) {
            continue;  // still due, to the device that holds its order record
        }
        const char* state = credited ? "finished" : "refunded";
        db->Cached("UPDATE purchases SET state = ?2, updated_at = ?3 WHERE transaction_key = ?1")
            ->Bind(1, key)
            .Bind(2, state)
            .Bind(3, now)
            .Run();
        // local_handled becomes 1 only for a credited grant. A refund leaves what the game last
        // reported, which may be NULL or 0.
        db->Cached(
              "UPDATE grants SET state = ?2, finished_at = ?3, local_handled = CASE WHEN ?4 THEN 1 ELSE "
              "local_handled END WHERE transaction_key = ?1")
            ->Bind(1, key)
            .Bind(2, state)
            .Bind(3, now)
            .Bind(4, int64_t{credited ? 1 : 0})
            .Run();
        refunded += credited ? 0 : 1;
    }
    transaction.Commit();
    return refunded;
}

// Uses the same time limit as RefundLapsed but covers all accounts and changes nothing. It does
// not look at ledgers or devices, so a listed grant may still turn out to be credited.
std::vector<ServerStore::Grant> ServerStore::LapsedPurchases(int64_t now, int64_t refundWindowMs) {
    const std::lock_guard guard(lock);
    static const std::string sql = std::string("SELECT ") + GrantColumns +
                                   " FROM grants WHERE source = 'purchase' AND state = 'verified' AND "
                                   "created_at < ?1 ORDER BY created_at, transaction_key";
    auto s = db->Cached(sql.c_str());
    s->Bind(1, now - refundWindowMs);
    std::vector<Grant> out;
    while (s->Step()) {
        out.push_back(ReadGrant(*s));
    }
    s->Reset();
    return out;
}

// Returns what is still due to the account, gifts included, and counts the delivery. The grants
// stay "verified", so they are returned again on the next call unless they have been finished or
// refunded by then.
std::vector<ServerStore::Grant> ServerStore::TakeRedeliveries(const std::string& accountId) {
    const std::lock_guard guard(lock);
    SqliteTransaction transaction(*db);
    static const std::string sql =
        std::string("SELECT ") + GrantColumns +
        " FROM grants WHERE account_id = ?1 AND state = 'verified' ORDER BY created_at, transaction_key";
    auto s = db->Cached(sql.c_str());
    s->Bind(1, accountId);
    std::vector<Grant> out;
    while (s->Step()) {
        out.push_back(ReadGrant(*s));
    }
    s->Reset();
    // Uses the same condition as the query above within one transaction, so exactly the returned
    // grants are counted.
    db->Cached("UPDATE grants SET deliveries = deliveries + 1 WHERE account_id = ?1 AND state = 'verified'")
        ->Bind(1, accountId)
        .Run();
    transaction.Commit();
    // The copies were read before the update and are raised to match it. A purchase starts at 0
    // and shows 1 on its first redelivery; a gift starts at 1, because the redeem answer already
    // delivered it, and shows 2.
    for (Grant& g : out) {
        ++g.deliveries;
    }
    return out;
}

// Refunds one purchase by its key, without asking for a time window or a ledger: that judgement is
// the caller's.
ServerStore::Grant ServerStore::Refund(const std::string& transactionKey, int64_t now) {
    const std::lock_guard guard(lock);
    SqliteTransaction transaction(*db);
    std::optional<Grant> grant = GrantLocked(transactionKey);
    if (!grant) {
        throw StoreRefusal("unknown transaction key " + transactionKey);
    }
    // A finished grant has been credited and a gift was never paid for, so neither can be
    // refunded. A second refund is refused as well, which keeps the first refund's time.
    if (grant->source != OstrelSDK::GrantSources::Purchase || grant->state != "verified") {
        throw StoreRefusal("grant " + transactionKey + " is " + grant->source + " " + grant->state +
                           "; only an unfinished purchase can be refunded");
    }
    db->Cached("UPDATE grants SET state = 'refunded', finished_at = ?2 WHERE transaction_key = ?1")
        ->Bind(1, transactionKey)
        .Bind(2, now)
        .Run();
    // Both tables change together, so that the purchase list and the grant list tell the same
    // story.
    db->Cached("UPDATE purchases SET state = 'refunded', updated_at = ?2 WHERE transaction_key = ?1")
        ->Bind(1, transactionKey)
        .Bind(2, now)
        .Run();
    transaction.Commit();
    grant->state = "refunded";
    grant->finishedAt = now;
    return *grant;
}

// Lists purchases in all states, including those that were canceled or abandoned and never had a
// grant.
std::vector<ServerStore::Purchase> ServerStore::Purchases() {
    const std::lock_guard guard(lock);
    auto s = db->Cached(
        "SELECT client_purchase_id, account_id, product_id, coins, price_cents, state, transaction_key, "
        "created_at, updated_at, device_id FROM purchases ORDER BY created_at, client_purchase_id");
    std::vector<Purchase> out;
    while (s->Step()) {
        out.push_back(ReadPurchase(*s));
    }
    return out;
}

std::vector<ServerStore::Grant> ServerStore::Grants() {
    const std::lock_guard guard(lock);
    static const std::string sql =
        std::string("SELECT ") + GrantColumns + " FROM grants ORDER BY created_at, transaction_key";
    auto s = db->Cached(sql.c_str());
    std::vector<Grant> out;
    while (s->Step()) {
        out.push_back(ReadGrant(*s));
    }
    return out;
}

// ---- gift codes -------------------------------------------------------------------------

std::string ServerStore::NormalizeCode(std::string_view code) {
    // Adding and disabling a code go through this fold, and Redeem folds its input the same way,
    // so the stored text and a player's spelling meet in one form.
    std::optional<std::string> folded = OstrelSDK::GiftCodes::Fold(code);
    if (!folded) {
        throw StoreRefusal("a gift code must be UTF-8 text");
    }
    return std::move(*folded);
}

// Checks everything that needs no database before taking the lock. The returned code is the stored
// one, so its text may differ from the input after folding. A missing limit or date means that no
// such restriction applies.
ServerStore::GiftCode ServerStore::AddCode(const GiftCode& code, int64_t now) {
    GiftCode out = code;
    out.code = NormalizeCode(code.code);
    if (out.code.empty()) {
        throw StoreRefusal("a gift code cannot be blank");
    }
    if (out.code.size() > MaxCodeLength) {
        throw StoreRefusal("a gift code has at most 128 characters");
    }
    // The bytes are read as unsigned so that those of non-ASCII letters, 0x80 and above, do not
    // turn negative and fall under 0x20.
    for (const unsigned char c : out.code) {
        if (c < 0x20 || c == 0x7f) {
            throw StoreRefusal("a gift code cannot hold control characters");
        }
    }
    if (out.coins < 1 || out.coins > MaxGrantCoins) {
        throw StoreRefusal("a gift code gives between 1 and " + std::to_string(MaxGrantCoins) + " coins");
    }
    // Zero would make a code that nobody can use; no limit is expressed by leaving the value out.
    if ((out.perAccountLimit && *out.perAccountLimit < 1) || (out.totalLimit && *out.totalLimit < 1)) {
        throw StoreRefusal("a use limit must be at least 1");
    }
    // The end is exclusive in Redeem, so equal times would leave no moment at which the code
    // works.
    if (out.startsAt && out.endsAt && *out.endsAt <= *out.startsAt) {
        throw StoreRefusal("a gift code must end after it starts");
    }
    const std::lock_guard guard(lock);
    SqliteTransaction transaction(*db);
    auto seen = db->Cached("SELECT 1 FROM gift_codes WHERE code = ?1");
    seen->Bind(1, out.code);
    if (seen->Step()) {
        throw StoreRefusal("gift code " + out.code + " exists already");
    }
    seen->Reset();
    db->Cached(
          "INSERT INTO gift_codes(code, coins, per_account_limit, total_limit, starts_at, ends_at, disabled, "
          "created_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, 0, ?7)")
        ->Bind(1, out.code)
        .Bind(2, out.coins)
        .Bind(3, out.perAccountLimit)
        .Bind(4, out.totalLimit)
        .Bind(5, out.startsAt)
        .Bind(6, out.endsAt)
        .Bind(7, now)
        .Run();
    transaction.Commit();
    // The input's own values for these two are not used: a new code starts enabled and unused, as
    // the insert stored it.
    out.disabled = false;
    out.uses = 0;
    return out;
}

// Uses already made and their grants stay untouched; only further redeems are refused. No method
// here enables a code again.
void ServerStore::DisableCode(const std::string& code) {
    const std::lock_guard guard(lock);
    SqliteTransaction transaction(*db);
    db->Cached("UPDATE gift_codes SET disabled = 1 WHERE code = ?1")->Bind(1, NormalizeCode(code)).Run();
    // SQLite counts matched rows even when the value stays the same, so disabling a code twice
    // succeeds and only an unknown code is refused.
    if (db->Changes() != 1) {
        throw StoreRefusal("no gift code " + NormalizeCode(code));
    }
    transaction.Commit();
}

std::vector<ServerStore::GiftCode> ServerStore::Codes() {
    const std::lock_guard guard(lock);
    // The uses are counted from gift_code_uses on each call. No separate counter is stored, so
    // none can drift from the rows.
    auto s = db->Cached(
        "SELECT code, coins, per_account_limit, total_limit, starts_at, ends_at, disabled, "
        "(SELECT count(*) FROM gift_code_uses u WHERE u.code = c.code) FROM gift_codes c ORDER BY "
        "created_at, code");
    std::vector<GiftCode> out;
    while (s->Step()) {
        out.push_back(GiftCode{s->Text(0), s->Int(1), s->OptionalInt(2), s->OptionalInt(3), s->OptionalInt(4),
                               s->OptionalInt(5), s->Int(6) != 0, s->Int(7)});
    }
    return out;
}

// A refusal is returned as an outcome and not thrown, so exceptions are left for a failing store.
// The order of the checks decides which reason the player sees: a code that is both disabled and
// expired is reported as closed.
ServerStore::RedeemOutcome ServerStore::Redeem(const std::string& accountId, const std::string& input,
                                               int64_t now) {
    RedeemOutcome outcome;
    using Codes = OstrelSDK::RedeemErrorCodes;
    using Reasons = OstrelSDK::RedeemReasons;
    // Fills the shared outcome and returns a copy. A refusal made after the transaction began
    // leaves without a commit, so the code is not used up.
    const auto refuse = [&outcome](const char* errorCode, const char* reason, std::string message) {
        outcome.ok = false;
        outcome.errorCode = errorCode;
        outcome.reason = reason;
        outcome.message = std::move(message);
        return outcome;
    };
    const std::optional<std::string> folded = OstrelSDK::GiftCodes::Fold(input);
    if (!folded) {
        // No code is stored so: the tool refuses to make one.
        return refuse(Codes::InvalidCode, Reasons::Unknown, "gift code not found");
    }
    const std::string& code = *folded;
    if (code.empty()) {
        return refuse(Codes::EmptyInput, Reasons::Empty, "the gift code is empty");
    }
    if (code.size() > MaxCodeLength) {
        return refuse(Codes::EmptyInput, Reasons::TooLong, "the gift code is too long");
    }
    const std::lock_guard guard(lock);
    Step("redeem:start");
    // Begun before the code is read, so the limits are counted and the use is recorded as one
    // step. Otherwise two redeems could both see the last free use and both take it.
    SqliteTransaction transaction(*db);
    Step("redeem:begun");
    auto find = db->Cached(
        "SELECT coins, per_account_limit, total_limit, starts_at, ends_at, disabled FROM gift_codes WHERE "
        "code = ?1");
    find->Bind(1, code);
    if (!find->Step()) {
        return refuse(Codes::InvalidCode, Reasons::Unknown, "gift code not found");
    }
    const int64_t coins = find->Int(0);
    const std::optional<int64_t> perAccount = find->OptionalInt(1);
    const std::optional<int64_t> total = find->OptionalInt(2);
    const std::optional<int64_t> startsAt = find->OptionalInt(3);
    const std::optional<int64_t> endsAt = find->OptionalInt(4);
    const bool disabled = find->Int(5) != 0;
    find->Reset();
    if (disabled) {
        return refuse(Codes::Unavailable, Reasons::Ended, "this gift code event is closed");
    }
    if (coins < 1 || coins > MaxGrantCoins) {
        // Made before the limit: the game could not credit it, so it is never spent.
        return refuse(Codes::InvalidCode, Reasons::Unknown, "this gift code gives more coins than a grant may");
    }
    // The code is valid from its start up to, but not including, its end. With start 100 and end
    // 200, a redeem at 100 or 199 passes and one at 200 has expired.
    if (startsAt && now < *startsAt) {
        return refuse(Codes::Unavailable, Reasons::NotStarted, "this gift code event has not started");
    }
    if (endsAt && now >= *endsAt) {
        return refuse(Codes::Rejected, Reasons::Expired, "this gift code has expired");
    }
    auto mine = db->Cached("SELECT count(*) FROM gift_code_uses WHERE code = ?1 AND account_id = ?2");
    mine->Bind(1, code).Bind(2, accountId);
    mine->Step();
    const int64_t usedByAccount = mine->Int(0);
    mine->Reset();
    // With a limit of 1, an account with no earlier use passes and one with a single use is
    // refused. A missing limit skips the test.
    if (perAccount && usedByAccount >= *perAccount) {
        return refuse(Codes::Rejected, Reasons::AlreadyUsed, "this gift code was already used by this account");
    }
    auto all = db->Cached("SELECT count(*) FROM gift_code_uses WHERE code = ?1");
    all->Bind(1, code);
    all->Step();
    const int64_t usedInTotal = all->Int(0);
    all->Reset();
    // Tested after the account's own limit, so a player who already used the code is told that,
    // even when the total is used up too.
    if (total && usedInTotal >= *total) {
        return refuse(Codes::Rejected, Reasons::UsedUp, "this gift code reached its usage limit");
    }
    Grant& grant = outcome.grant;
    grant.transactionKey = NewTransactionKey();
    grant.accountId = accountId;
    grant.source = OstrelSDK::GrantSources::Redeem;
    grant.coins = coins;
    grant.rewardJson = GiftRewardJson(coins);
    // Due to the game, like a purchase, until it says the coins are credited.
    grant.state = "verified";
    grant.createdAt = now;
    // The answer to this redeem is itself the first delivery.
    grant.deliveries = 1;
    db->Cached(
          "INSERT INTO grants(transaction_key, account_id, source, coins, reward_json, state, created_at, "
          "deliveries) VALUES(?1, ?2, 'redeem', ?3, ?4, 'verified', ?5, 1)")
        ->Bind(1, grant.transactionKey)
        .Bind(2, accountId)
        .Bind(3, coins)
        .Bind(4, grant.rewardJson)
        .Bind(5, now)
        .Run();
    Step("redeem:grant");
    // The use refers to the grant by foreign key, so the grant has to be inserted first. Each use
    // has its own unique key, so one grant cannot stand for two uses.
    db->Cached(
          "INSERT INTO gift_code_uses(code, account_id, transaction_key, used_at) VALUES(?1, ?2, ?3, ?4)")
        ->Bind(1, code)
        .Bind(2, accountId)
        .Bind(3, grant.transactionKey)
        .Bind(4, now)
        .Run();
    Step("redeem:use");
    transaction.Commit();
    Step("redeem:committed");
    outcome.ok = true;
    outcome.message = "redeemed";
    return outcome;
}

// ---- cloud ------------------------------------------------------------------------------

std::optional<ServerStore::CloudSnapshot> ServerStore::LatestSnapshot(const std::string& accountId) {
    const std::lock_guard guard(lock);
    Step("cloud:read");
    // Only the highest revision is returned, and an account that never uploaded gives an empty
    // result. Revisions are counted per account.
    auto s = db->Cached(
        "SELECT revision, snapshot, created_at FROM cloud_snapshots WHERE account_id = ?1 ORDER BY revision "
        "DESC LIMIT 1");
    s->Bind(1, accountId);
    if (!s->Step()) {
        return std::nullopt;
    }
    return CloudSnapshot{s->Int(0), s->Text(1), s->Int(2)};
}

std::optional<int64_t> ServerStore::StoreSnapshot(const std::string& accountId, const std::string& snapshot,
                                                  int64_t now) {
    // Without an expected revision there can be no conflict, so an empty result here means that
    // the text equals the latest copy and nothing new was written.
    const SnapshotStore stored = StoreSnapshotIf(accountId, snapshot, std::nullopt, now);
    return stored.result == SnapshotStore::Result::Stored ? std::optional<int64_t>(stored.revision) : std::nullopt;
}

// Stores a copy only if the account's latest revision is still the one the caller knows. With
// revision 4 stored, a caller expecting 3 gets Conflict and 4, so it can take in the newer copy
// first; one expecting 4 stores revision 5.
ServerStore::SnapshotStore ServerStore::StoreSnapshotIf(const std::string& accountId, const std::string& snapshot,
                                                        std::optional<int64_t> expectedRevision, int64_t now) {
    const std::lock_guard guard(lock);
    Step("cloud:store");
    SqliteTransaction transaction(*db);
    auto last = db->Cached(
        "SELECT revision, snapshot FROM cloud_snapshots WHERE account_id = ?1 ORDER BY revision DESC LIMIT "
        "1");
    last->Bind(1, accountId);
    // 0 stands for "no copy yet", so a caller can pass 0 to store only if nothing has been
    // uploaded, and the first copy becomes revision 1.
    int64_t latest = 0;
    bool same = false;
    if (last->Step()) {
        latest = last->Int(0);
        same = last->Text(1) == snapshot;
    }
    last->Reset();
    // Tested before equality: a caller with an outdated revision gets Conflict even if its text
    // happens to match the latest copy.
    if (expectedRevision && latest != *expectedRevision) {
        return SnapshotStore{SnapshotStore::Result::Conflict, latest};
    }
    if (same) {
        return SnapshotStore{SnapshotStore::Result::Unchanged, latest};
    }
    // Adds a row and keeps the older ones, which RefundLapsed still searches for credited
    // purchases.
    db->Cached(
          "INSERT INTO cloud_snapshots(account_id, revision, snapshot, created_at) VALUES(?1, ?2, ?3, ?4)")
        ->Bind(1, accountId)
        .Bind(2, latest + 1)
        .Bind(3, snapshot)
        .Bind(4, now)
        .Run();
    transaction.Commit();
    return SnapshotStore{SnapshotStore::Result::Stored, latest + 1};
}

// Oldest first, unlike LatestSnapshot; an account without copies gives an empty list.
std::vector<ServerStore::CloudSnapshot> ServerStore::Snapshots(const std::string& accountId) {
    const std::lock_guard guard(lock);
    auto s = db->Cached(
        "SELECT revision, snapshot, created_at FROM cloud_snapshots WHERE account_id = ?1 ORDER BY revision");
    s->Bind(1, accountId);
    std::vector<CloudSnapshot> out;
    while (s->Step()) {
        out.push_back(CloudSnapshot{s->Int(0), s->Text(1), s->Int(2)});
    }
    return out;
}

// ---- telemetry --------------------------------------------------------------------------

void ServerStore::Track(const std::optional<std::string>& accountId, const std::string& name,
                        const std::string& properties, int64_t now) {
    const std::lock_guard guard(lock);
    SqliteTransaction transaction(*db);
    // The account may be absent, and the column has no foreign key, so an event can be recorded
    // before anyone has signed in. The new row has no sent_at and counts as unsent.
    db->Cached("INSERT INTO telemetry(account_id, name, properties, created_at) VALUES(?1, ?2, ?3, ?4)")
        ->Bind(1, accountId)
        .Bind(2, name)
        .Bind(3, properties)
        .Bind(4, now)
        .Run();
    transaction.Commit();
}

// Marks the waiting events as sent and returns how many there were; this method itself transmits
// nothing. Events already marked keep their first time, so a second call with nothing new returns
// 0.
int64_t ServerStore::FlushTelemetry(int64_t now) {
    const std::lock_guard guard(lock);
    SqliteTransaction transaction(*db);
    db->Cached("UPDATE telemetry SET sent_at = ?1 WHERE sent_at IS NULL")->Bind(1, now).Run();
    // Read before the commit, while the update is still the connection's latest change.
    const int64_t changed = db->Changes();
    transaction.Commit();
    return changed;
}

// Sent and unsent events are both listed, in the order they were recorded; an empty sent_at tells
// the unsent ones.
std::vector<ServerStore::TelemetryEvent> ServerStore::Telemetry() {
    const std::lock_guard guard(lock);
    auto s =
        db->Cached("SELECT id, account_id, name, properties, created_at, sent_at FROM telemetry ORDER BY id");
    std::vector<TelemetryEvent> out;
    while (s->Step()) {
        out.push_back(TelemetryEvent{s->Int(0), s->OptionalText(1), s->Text(2), s->Text(3), s->Int(4),
                                     s->OptionalInt(5)});
    }
    return out;
}

}  // namespace OstrelHost
