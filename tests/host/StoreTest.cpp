/*
 * Exercises ServerStore directly on a real database file in a temporary directory, without a host
 * or a game. Times are passed in as numbers, so windows and expiry are tested without waiting.
 * Purchases become grants that stay due until they are finished or refunded, and the refund tests
 * follow that path with different devices and ledgers. The migration tests close the store,
 * reshape the file by raw SQL into an older schema and open it again, so the store must be gone
 * before the file is edited.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "HostFixture.h"
#include "host/CatalogRules.h"
#include "host/Sqlite.h"
#include "sdk/SdkEvents.h"

using OstrelHost::CatalogError;
using OstrelHost::ServerStore;
using OstrelHost::StoreError;
using OstrelHost::StoreRefusal;

namespace {

// One day in milliseconds, 86,400,000; LL makes the product 64-bit, which multiples of a day soon
// need.
constexpr int64_t Day = 24LL * 60 * 60 * 1000;
// The tests' fixed present, in milliseconds. Nearly every call takes it or an offset from it, so
// results do not depend on the real clock.
constexpr int64_t T0 = 1'800'000'000'000;
const std::string ThisDevice(32, '1');
const std::string OtherDevice(32, '2');

// Reads in binary mode, so a comparison with the bytes written earlier is exact.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The members are built in this order and destroyed in reverse: the store needs the directory, the
// account needs the store, and the store closes before the directory goes. The account is a plain
// copy and stays usable after a test resets the store.
class StoreTest : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<ServerStore> store = std::make_unique<ServerStore>(dir.path);
    ServerStore::Account account = store->CreateAccount("Ann", T0);
};

}  // namespace

TEST_F(StoreTest, ANewerSchemaIsRefusedAndLeftAlone) {
    store.reset();
    {
        OstrelHost::SqliteDatabase db(dir.path / ServerStore::DatabaseFileName, false);
        // The store keeps its schema version in user_version, and 7 is higher than the one it
        // knows.
        db.Execute("PRAGMA user_version=7");
    }
    try {
        ServerStore again(dir.path);
        FAIL() << "opened a newer database";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
    }
    // The file is looked at through plain SQLite, because the store refuses to open it.
    OstrelHost::SqliteDatabase db(dir.path / ServerStore::DatabaseFileName, false);
    auto version = db.Prepare("PRAGMA user_version");
    ASSERT_TRUE(version.Step());
    EXPECT_EQ(version.Int(0), 7);
    auto accounts = db.Prepare("SELECT count(*) FROM accounts");
    ASSERT_TRUE(accounts.Step());
    // The one row is the fixture's Ann; a rebuilt database would have none.
    EXPECT_EQ(accounts.Int(0), 1) << "nothing recreated";
}

TEST_F(StoreTest, ADamagedFileIsRefusedAndLeftAlone) {
    store.reset();
    // The first text has no SQLite header. The second starts with the correct 16 bytes, "SQLite
    // format 3" and a zero byte, followed by rubbish, so a check of the header alone would let it
    // through.
    for (const std::string& junk :
         {std::string("this is not a database, it only sits where one would"),
          std::string("SQLite format 3") + std::string(1, '\0') + std::string(200, 'x')}) {
        const auto file = dir.path / ServerStore::DatabaseFileName;
        // Leftover WAL and shared-memory files belong to the earlier database and could bring its
        // pages back over the junk.
        std::filesystem::remove(dir.path / "server.db-wal");
        std::filesystem::remove(dir.path / "server.db-shm");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << junk;
        EXPECT_THROW(ServerStore again(dir.path), StoreError);
        EXPECT_EQ(ReadAll(file), junk);
    }
}

TEST_F(StoreTest, CatalogStartsWithEveryIconAndRefusesWhatTheGameWouldRefuse) {
    const auto first = store->CurrentCatalog();
    EXPECT_EQ(first.revision, 1);
    std::set<size_t> icons;
    // Validate returns the parsed rows; the set keeps each icon once, so a size of 6 means that
    // six different icons are in use.
    for (const auto& row : OstrelHost::CatalogRules::Validate(first.document)) {
        icons.insert(row.coinIcon);
    }
    EXPECT_EQ(icons.size(), 6u);

    // Each document breaks one rule and is paired with a part of the expected message. Among the
    // rules are a single reward kind, whole coin amounts above zero, icon names in exact case,
    // unique and non-blank product ids, and no member given twice.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"iap":[{"productId":"a","rewards":{"1":100,"2":5},"coinIcon":"Large"}]})", "row 1 (\"a\")"},
        {R"({"iap":[{"productId":"a","rewards":{"1":"100"},"coinIcon":"Large"}]})", "rewards"},
        {R"({"iap":[{"productId":"a","rewards":{"1":0},"coinIcon":"Large"}]})", "rewards"},
        {R"({"iap":[{"productId":"a","rewards":{"1":5},"coinIcon":"large"}]})", "coinIcon"},
        {R"({"iap":[{"productId":"a","rewards":{"1":5},"coinIcon":"Large","usdPriceCents":0}]})",
         "usdPriceCents"},
        {R"({"iap":[{"productId":"a","rewards":{"1":5},"coinIcon":"Large"},{"productId":"a","rewards":{"1":5},"coinIcon":"Small"}]})",
         "row 2"},
        {R"({"iap":[{"productId":" ","rewards":{"1":5},"coinIcon":"Large"}]})", "productId"},
        // An ideographic space is as blank to the game as an ASCII one.
        {"{\"iap\":[{\"productId\":\"\u3000\",\"rewards\":{\"1\":5},\"coinIcon\":\"Large\"}]}", "productId"},
        {R"({"iap":[{"productId":"a","rewards":{"1":5},"coinIcon":"Large","tag":""}]})", "tag"},
        {R"({"iap":[],"iap":[]})", "JSON"},
        {R"({"rows":[]})", "iap"},
        {"[1,2", "JSON"},
    };
    for (const auto& [document, fragment] : bad) {
        try {
            store->SetCatalog(document, T0);
            ADD_FAILURE() << "accepted " << document;
        } catch (const CatalogError& e) {
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
        }
    }
    // None of the refused documents has used up a revision number.
    EXPECT_EQ(store->CurrentCatalog().revision, 1);
    // The revision in the given document does not count: the store replaces 99 with its own next
    // number, 1 + 1 = 2, and writes it into the stored text.
    const auto next = store->SetCatalog(
        R"({"revision":99,"iap":[{"productId":"p","rewards":{"1":5},"coinIcon":"Large","tag":"x"}]})", T0);
    EXPECT_EQ(next.revision, 2);
    EXPECT_EQ(next.document,
              R"({"revision":2,"iap":[{"productId":"p","rewards":{"1":5},"coinIcon":"Large","tag":"x"}]})");
}

TEST_F(StoreTest, GrantsAreRedeliveredUntilFinishedAndRefundedAfterTheWindow) {
    const std::string a = std::string(32, 'a');
    const std::string b = std::string(32, 'b');
    store->OpenPurchase(account.id, "fondant.coins.100", a, ThisDevice, T0);
    // A purchase id can be opened once, even by the same account and device for the same product.
    EXPECT_THROW(store->OpenPurchase(account.id, "fondant.coins.100", a, ThisDevice, T0), StoreRefusal)
        << "id reused";
    EXPECT_THROW(store->OpenPurchase(account.id, "nope", b, ThisDevice, T0), StoreRefusal);
    const auto grant = store->VerifyPurchase(a, T0);
    EXPECT_EQ(grant.coins, 100);
    EXPECT_THROW(store->VerifyPurchase(a, T0), StoreRefusal) << "verified once";

    // Not handled: still due.
    EXPECT_EQ(store->FinishGrant(grant.transactionKey, false, T0)->state, "verified");
    // Taking the redeliveries does not use them up: the same grant is listed again below, until it
    // is finished or refunded.
    ASSERT_EQ(store->TakeRedeliveries(account.id).size(), 1u);

    // A pending one completed from the tool is delivered like any other.
    store->OpenPurchase(account.id, "fondant.coins.550", b, ThisDevice, T0);
    // A pending purchase has no grant yet; verifying it a day later creates one dated from that
    // moment.
    store->SettlePurchase(b, "pending", T0);
    const auto late = store->VerifyPurchase(b, T0 + Day);
    EXPECT_EQ(store->TakeRedeliveries(account.id).size(), 2u);

    // Past the window an unacknowledged grant no device credited is refunded and no longer
    // delivered.
    EXPECT_EQ(store->RefundLapsed(account.id, ThisDevice, T0 + 3 * Day + 1, 3 * Day, {}), 1);
    const auto due = store->TakeRedeliveries(account.id);
    // The sweep ran 3 days and 1 ms after T0. The first grant was verified at T0 and is just past
    // the 3-day window; the late one was verified a day later, is 2 days and 1 ms old and stays
    // due.
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].transactionKey, late.transactionKey);
    EXPECT_EQ(store->FindGrant(grant.transactionKey)->state, "refunded");
    // Refunded is final: a finish that arrives afterwards is answered with the state as it is and
    // does not revive the grant.
    EXPECT_EQ(store->FinishGrant(grant.transactionKey, true, T0)->state, "refunded");

    EXPECT_EQ(store->FinishGrant(late.transactionKey, true, T0)->state, "finished");
    EXPECT_TRUE(store->TakeRedeliveries(account.id).empty());
    EXPECT_THROW(store->Refund(late.transactionKey, T0), StoreRefusal) << "a finished grant stays";
    // An unknown key gives an empty result, not an exception.
    EXPECT_FALSE(store->FinishGrant("no-such-key", true, T0));
}

TEST_F(StoreTest, RedeemAnswersEveryRule) {
    // Adds a code worth 50 coins; nullopt leaves a limit or a bound open.
    const auto add = [&](const char* code, std::optional<int64_t> perAccount, std::optional<int64_t> total,
                         std::optional<int64_t> starts, std::optional<int64_t> ends) {
        store->AddCode({code, 50, perAccount, total, starts, ends, false, 0}, T0);
    };
    add("once", 1, std::nullopt, std::nullopt, std::nullopt);
    add("few", std::nullopt, 1, std::nullopt, std::nullopt);
    add("later", std::nullopt, std::nullopt, T0 + Day, std::nullopt);
    // The end lies one millisecond before the time of the redeem.
    add("gone", std::nullopt, std::nullopt, std::nullopt, T0 - 1);
    add("off", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    store->DisableCode("OFF");
    const auto other = store->CreateAccount("Bob", T0);

    EXPECT_TRUE(store->Redeem(account.id, "  Once ", T0).ok) << "case and spaces do not matter";
    // This redeem and the one above prepare the first two refusals: Ann has used up her one
    // "once", and the single use of "few" is gone for everyone.
    EXPECT_TRUE(store->Redeem(account.id, "few", T0).ok);
    struct Case {
        std::string account;
        std::string code;
        const char* errorCode;
        const char* message;
    };
    // The codes are typed in mixed case on purpose. A text of 129 characters is refused under the
    // same error code as an empty one, and only the message tells them apart.
    const Case cases[] = {
        {account.id, "ONCE", "SERVER_REJECTED", "already used"},
        {other.id, "FEW", "SERVER_REJECTED", "usage limit"},
        {account.id, "gone", "SERVER_REJECTED", "expired"},
        {account.id, "later", "ACTIVITY_UNAVAILABLE", ""},
        {account.id, "off", "ACTIVITY_UNAVAILABLE", ""},
        {account.id, "missing", "REDEEM_INVALID_CODE", ""},
        {account.id, "   ", "EMPTY_INPUT", ""},
        {account.id, std::string(129, 'x'), "EMPTY_INPUT", "too long"},
    };
    for (const Case& c : cases) {
        const auto outcome = store->Redeem(c.account, c.code, T0);
        EXPECT_FALSE(outcome.ok) << c.code;
        EXPECT_EQ(outcome.errorCode, c.errorCode) << c.code;
        // An empty fragment is found in any message, so those rows check the error code alone.
        EXPECT_NE(outcome.message.find(c.message), std::string::npos) << outcome.message;
    }
    // The limit counts per account, so Bob can still use the code that Ann has used.
    const auto good = store->Redeem(other.id, "once", T0);
    ASSERT_TRUE(good.ok);
    // The same amount is written twice, as reward "1" and as gold.
    EXPECT_EQ(good.grant.rewardJson, R"({"rewards":{"1":50},"gold":50})");
    for (const auto& code : store->Codes()) {
        // Only successful redeems count: ONCE has two, from Ann and Bob, FEW has one, and the
        // refused attempts left no trace.
        EXPECT_EQ(code.uses, code.code == "ONCE" ? 2 : code.code == "FEW" ? 1 : 0) << code.code;
    }

    // A code that exists, one that gives nothing and one with a line break in it are refused when
    // they are added.
    EXPECT_THROW(store->AddCode({"ONCE", 5, {}, {}, {}, {}, false, 0}, T0), StoreRefusal);
    EXPECT_THROW(store->AddCode({"zero", 0, {}, {}, {}, {}, false, 0}, T0), StoreRefusal);
    EXPECT_THROW(store->AddCode({"bad\ncode", 5, {}, {}, {}, {}, false, 0}, T0), StoreRefusal);
}

TEST_F(StoreTest, CloudKeepsRevisionsAndSkipsAnUnchangedCopy) {
    EXPECT_FALSE(store->LatestSnapshot(account.id));
    EXPECT_EQ(store->StoreSnapshot(account.id, R"({"a":1})", T0), 1);
    // The same text as the latest copy stores nothing and returns no revision, so the next change
    // becomes 2 and not 3.
    EXPECT_FALSE(store->StoreSnapshot(account.id, R"({"a":1})", T0));
    EXPECT_EQ(store->StoreSnapshot(account.id, R"({"a":2})", T0), 2);
    EXPECT_EQ(store->LatestSnapshot(account.id)->snapshot, R"({"a":2})");
    EXPECT_EQ(store->Snapshots(account.id).size(), 2u);
}

TEST_F(StoreTest, ACloudCopyIsStoredOnlyOverTheRevisionItWasMadeFrom) {
    using Result = OstrelHost::ServerStore::SnapshotStore::Result;
    // One upload: the revision its copy was made from, 0 for none, then its text, the expected
    // result and the revision the account has after the call.
    struct Row {
        int64_t expected;
        const char* text;
        Result result;
        int64_t revision;
    };
    // The rows build on each other. A copy goes in only when its expected revision is the current
    // one, so an upload made from an older state cannot overwrite a newer one. A conflict reports
    // the current revision, and an unchanged text is accepted without a new one.
    for (const Row& row : std::vector<Row>{
             {1, R"({"a":1})", Result::Conflict, 0},   // the account has none yet
             {0, R"({"a":1})", Result::Stored, 1},
             {0, R"({"a":2})", Result::Conflict, 1},   // made before revision 1: merge first
             {1, R"({"a":1})", Result::Unchanged, 1},
             {1, R"({"a":2})", Result::Stored, 2},
             {1, R"({"a":3})", Result::Conflict, 2},
             {2, R"({"a":3})", Result::Stored, 3},
         }) {
        const auto stored = store->StoreSnapshotIf(account.id, row.text, row.expected, T0);
        EXPECT_EQ(stored.result, row.result) << row.expected << " " << row.text;
        EXPECT_EQ(stored.revision, row.revision) << row.expected << " " << row.text;
    }
    EXPECT_EQ(store->LatestSnapshot(account.id)->snapshot, R"({"a":3})");
    // Seven attempts left three copies; conflicts and the unchanged text added none.
    EXPECT_EQ(store->Snapshots(account.id).size(), 3u);
}

TEST_F(StoreTest, ValuesNeverBecomeSql) {
    // The quote would end a text pasted into a statement and the rest would run as SQL. Bound as a
    // value it is just a name.
    const std::string name = "Robert'); DROP TABLE accounts;--";
    const auto bobby = store->CreateAccount(name, T0);
    EXPECT_EQ(store->FindAccount(bobby.id)->displayName, name);
    EXPECT_FALSE(store->Redeem(bobby.id, "' OR 1=1 --", T0).ok);
    // Ann and the new account: the table is still there and complete.
    EXPECT_EQ(store->Accounts().size(), 2u);
}

TEST_F(StoreTest, GiftsAreDueLikePurchasesUntilFinished) {
    store->AddCode({"SWEET", 500, 1, std::nullopt, std::nullopt, std::nullopt, false, 0}, T0);
    const auto gift = store->Redeem(account.id, "sweet", T0);
    ASSERT_TRUE(gift.ok);
    EXPECT_EQ(store->FindGrant(gift.grant.transactionKey)->state, "verified");
    // Never refunded, however long it waits; a refusal marks it as seen and keeps it due.
    store->FinishGrant(gift.grant.transactionKey, false, T0);
    auto due = store->TakeRedeliveries(account.id);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].source, "redeem");
    // The refusal is recorded on the grant while its state stays verified, which is what keeps it
    // due.
    EXPECT_EQ(due[0].localHandled, false);
    EXPECT_EQ(store->FinishGrant(gift.grant.transactionKey, true, T0)->state, "finished");
    EXPECT_TRUE(store->TakeRedeliveries(account.id).empty());
}

// The refund window is for grants no device credited: a key in the signed-in device's ledger, or in
// any cloud copy of the account (every grant uploads one), was credited, whatever became of its
// finish.
TEST_F(StoreTest, AGrantInTheDeviceOrAnyCloudLedgerIsFinishedNotRefunded) {
    const auto other = store->CreateAccount("Bob", T0);
    std::vector<std::string> keys;
    for (const char id : {'a', 'b', 'c', 'd', 'e'}) {
        store->OpenPurchase(account.id, "fondant.coins.100", std::string(32, id), ThisDevice, T0);
        // Grant e is verified two days after the others. At the sweep on day 4 it is 2 days old
        // and inside the 3-day window, while the others are 4 days old.
        keys.push_back(store->VerifyPurchase(std::string(32, id), id == 'e' ? T0 + 2 * Day : T0).transactionKey);
    }
    // a: in an older cloud revision only; b: only in another account's copy; c: nowhere; d: only
    // in the device's own ledger; e: not yet past the window. A damaged copy is passed over.
    store->StoreSnapshot(account.id, R"({"processed":{")" + keys[0] + R"(":"x"}})", T0);
    // The later copies do not hold a's key, so it is found only when every revision is searched
    // and not just the latest.
    store->StoreSnapshot(account.id, R"({"processed":{}})", T0);
    store->StoreSnapshot(account.id, "not json", T0);
    store->StoreSnapshot(other.id, R"({"processed":{")" + keys[1] + R"(":"x"}})", T0);
    // Age alone decides here: a, b, c and d are listed whatever the ledgers say.
    EXPECT_EQ(store->LapsedPurchases(T0 + 4 * Day, 3 * Day).size(), 4u);
    EXPECT_EQ(store->RefundLapsed(other.id, ThisDevice, T0 + 4 * Day, 3 * Day, {}), 0)
        << "another account's grants stay";
    // The result counts refunds, here b and c. Grants a and d were found in a ledger and become
    // finished, which is not counted.
    EXPECT_EQ(store->RefundLapsed(account.id, ThisDevice, T0 + 4 * Day, 3 * Day, {keys[3]}), 2);
    const char* expected[] = {"finished", "refunded", "refunded", "finished", "verified"};
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(store->FindGrant(keys[i])->state, expected[i]) << "grant " << char('a' + i);
    }
    EXPECT_EQ(store->FindGrant(keys[3])->localHandled, true);
    for (const auto& purchase : store->Purchases()) {
        // Matches a purchase to its grant by key, so the check does not rest on the order of the
        // list. Reading through the optional key works because every purchase here was verified.
        const size_t i = std::find(keys.begin(), keys.end(), *purchase.transactionKey) - keys.begin();
        EXPECT_EQ(purchase.state, expected[i]) << "purchase " << char('a' + i);
    }
    // Four are settled, and e is still too young.
    EXPECT_TRUE(store->LapsedPurchases(T0 + 4 * Day, 3 * Day).empty());
}

// Only the device that started a purchase holds its order record, so only that device can have
// credited it: a credit it made just before a kill is in its ledger alone. Another device's sweep
// finishes it when a cloud copy shows the credit and otherwise leaves it due.
TEST_F(StoreTest, OnlyTheDeviceThatBoughtAPurchaseRefundsIt) {
    // One purchase, the device that made it, whether a cloud copy shows its credit, and its state
    // after each of two sweeps.
    struct Row {
        char id;
        const std::string* device;
        bool inCloud;
        const char* afterOther;  // once the other device signed in past the window
        const char* afterOwn;    // once the buying device did too, with nothing in its ledger
    };
    // a was bought on this device and has no credit in the cloud, b is the same with one, and c
    // was bought on the other device.
    const Row rows[] = {
        {'a', &ThisDevice, false, "verified", "refunded"},
        {'b', &ThisDevice, true, "finished", "finished"},
        {'c', &OtherDevice, false, "refunded", "refunded"},
    };
    std::vector<std::string> keys;
    for (const Row& row : rows) {
        store->OpenPurchase(account.id, "fondant.coins.100", std::string(32, row.id), *row.device, T0);
        keys.push_back(store->VerifyPurchase(std::string(32, row.id), T0).transactionKey);
        if (row.inCloud) {
            store->StoreSnapshot(account.id, R"({"processed":{")" + keys.back() + R"(":"x"}})", T0);
        }
    }
    EXPECT_EQ(store->Purchases().front().deviceId, ThisDevice);

    // The other device refunds only c, its own. It finishes b because the cloud proves the credit
    // and leaves a alone, since this device may hold a credit that was never uploaded.
    EXPECT_EQ(store->RefundLapsed(account.id, OtherDevice, T0 + 4 * Day, 3 * Day, {}), 1);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(store->FindGrant(keys[i])->state, rows[i].afterOther) << "grant " << rows[i].id;
    }
    const auto due = store->TakeRedeliveries(account.id);
    ASSERT_EQ(due.size(), 1u) << "still delivered, for its device to credit";
    EXPECT_EQ(due[0].transactionKey, keys[0]);

    // Now the buying device sweeps with an empty ledger, which settles that a was credited
    // nowhere. The other two are already closed, so the count is 1.
    EXPECT_EQ(store->RefundLapsed(account.id, ThisDevice, T0 + 4 * Day, 3 * Day, {}), 1);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(store->FindGrant(keys[i])->state, rows[i].afterOwn) << "grant " << rows[i].id;
    }
    for (const auto& purchase : store->Purchases()) {
        // A purchase follows the state of its grant, also when it was settled by a sweep.
        EXPECT_EQ(purchase.state, store->FindGrant(*purchase.transactionKey)->state);
    }
}

// A purchase from before devices were recorded keeps the account-wide rule: any device's sweep
// refunds it when no ledger it can see holds it.
TEST_F(StoreTest, PurchasesFromBeforeTheDeviceColumnAnyDeviceRefunds) {
    store->OpenPurchase(account.id, "fondant.coins.100", std::string(32, 'a'), ThisDevice, T0);
    store->OpenPurchase(account.id, "fondant.coins.100", std::string(32, 'b'), ThisDevice, T0);
    const std::string kept = store->VerifyPurchase(std::string(32, 'a'), T0).transactionKey;
    const std::string lapsed = store->VerifyPurchase(std::string(32, 'b'), T0).transactionKey;
    store.reset();
    {
        OstrelHost::SqliteDatabase db(dir.path / ServerStore::DatabaseFileName, false);
        // Without the column and with version 3 the file looks as it did before devices were
        // recorded; opening it again runs the migration that adds the column back, empty for these
        // rows.
        db.Execute("ALTER TABLE purchases DROP COLUMN device_id");
        db.Execute("PRAGMA user_version=3");
    }
    store = std::make_unique<ServerStore>(dir.path);
    for (const auto& purchase : store->Purchases()) {
        EXPECT_FALSE(purchase.deviceId.has_value()) << purchase.clientPurchaseId;
    }
    // The device sweeping did not make the purchases, yet it may decide. The key in its ledger
    // finishes the first, and the second is refunded.
    EXPECT_EQ(store->RefundLapsed(account.id, OtherDevice, T0 + 4 * Day, 3 * Day, {kept}), 1);
    EXPECT_EQ(store->FindGrant(kept)->state, "finished");
    EXPECT_EQ(store->FindGrant(lapsed)->state, "refunded");
    // The migrated store records devices again.
    store->OpenPurchase(account.id, "fondant.coins.100", std::string(32, 'c'), ThisDevice, T0);
    EXPECT_EQ(store->Purchases().back().deviceId, ThisDevice);
}

TEST_F(StoreTest, NoGrantGivesMoreThanTheMost) {
    // The limit itself is allowed and one coin more is refused, for gift codes and catalog rows
    // alike.
    const int64_t most = ServerStore::MaxGrantCoins;
    EXPECT_NO_THROW(store->AddCode({"MOST", most, {}, {}, {}, {}, false, 0}, T0));
    EXPECT_THROW(store->AddCode({"MORE", most + 1, {}, {}, {}, {}, false, 0}, T0), StoreRefusal);
    EXPECT_THROW(
        store->SetCatalog(R"({"iap":[{"productId":"p","rewards":{"1":1000001},"coinIcon":"Large"}]})", T0),
        CatalogError);
    // A code made before the limit is refused at redeem and not used up.
    store.reset();
    {
        OstrelHost::SqliteDatabase db(dir.path / ServerStore::DatabaseFileName, false);
        // Raw SQL goes round the check in AddCode and leaves a code above the limit in the table,
        // as an older store could have.
        db.Execute("INSERT INTO gift_codes(code, coins, created_at) VALUES('HUGE', 2147483647, 0)");
    }
    store = std::make_unique<ServerStore>(dir.path);
    const auto outcome = store->Redeem(account.id, "huge", T0);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.errorCode, "REDEEM_INVALID_CODE");
    // No grant was made, so the oversized amount does not reach the player.
    EXPECT_TRUE(store->Grants().empty());
}

TEST_F(StoreTest, OneAccountPerName) {
    bool created = false;
    // Returns the account of that name or makes one, and tells which through created.
    EXPECT_EQ(store->FindOrCreateAccount("Ann", T0, created).id, account.id);
    EXPECT_FALSE(created);
    const auto cara = store->FindOrCreateAccount("Cara", T0, created);
    EXPECT_TRUE(created);
    EXPECT_EQ(store->FindOrCreateAccount("Cara", T0, created).id, cara.id);
    EXPECT_THROW(store->CreateAccount("Ann", T0), StoreRefusal);
    // Takes the name as it is when it is free, as with Dan, and otherwise adds the first free
    // number from 2 up.
    EXPECT_EQ(store->CreateNumberedAccount("Ann", T0).displayName, "Ann 2");
    EXPECT_EQ(store->CreateNumberedAccount("Ann", T0).displayName, "Ann 3");
    EXPECT_EQ(store->CreateNumberedAccount("Dan", T0).displayName, "Dan");
}

// A server of the first schema may hold one name twice (two devices that started at once). The
// account a device of that name signs in to (the most recently seen) keeps it.
TEST_F(StoreTest, TheMigrationNumbersNamesMadeTwice) {
    store.reset();
    {
        OstrelHost::SqliteDatabase db(dir.path / ServerStore::DatabaseFileName, false);
        // The index allows each name once, so the duplicates below could not be inserted while it
        // exists.
        db.Execute("DROP INDEX accounts_by_name");
        // The last number of each row is when the account was last seen. The fixture's Ann, seen
        // at T0, is the latest and keeps the name. "Ann 2" is already taken, so the others
        // continue from 3 in order of last seen: new (9) becomes Ann 3, mid (7) Ann 4 and old (5)
        // Ann 5.
        db.Execute(
            "INSERT INTO accounts VALUES('old', 'Ann', 1, 5), ('new', 'Ann', 2, 9), ('mid', 'Ann', 3, 7), "
            "('two', 'Ann 2', 4, 4), ('b1', 'Bo', 1, 1), ('b2', 'Bo', 1, 1)");
        db.Execute("PRAGMA user_version=1");
    }
    store = std::make_unique<ServerStore>(dir.path);
    EXPECT_EQ(store->FindAccountByName("Ann")->id, account.id) << "seen last (T0)";
    std::map<std::string, std::string> names;
    for (const auto& a : store->Accounts()) {
        // emplace reports false for a name already in the map, so a duplicate left by the
        // migration fails here.
        EXPECT_TRUE(names.emplace(a.displayName, a.id).second) << a.displayName << " twice";
    }
    EXPECT_EQ(names.size(), 7u);
    EXPECT_EQ(names["Ann 2"], "two");
    EXPECT_EQ(names["Ann 3"], "new");
    EXPECT_EQ(names["Ann 4"], "mid");
    EXPECT_EQ(names["Ann 5"], "old");
    EXPECT_EQ(names["Bo"], "b1") << "a tie goes by id";
    EXPECT_EQ(names["Bo 2"], "b2");
    // The migration has also restored the rule that a name is used once.
    EXPECT_THROW(store->CreateAccount("Bo", T0), StoreRefusal);
}

// Codes match whatever case they are typed in, for all of Unicode.
TEST_F(StoreTest, CodesMatchInAnyCaseOfAnyScript) {
    // The literal is split because a hex escape takes in every hex digit that follows: the b of
    // "ber" would become part of the byte. The same goes for the other split texts here.
    store->AddCode({"\xc3\xbc" "ber-\xc3\xa7ode", 5, {}, {}, {}, {}, false, 0}, T0);  // über-çode
    store->AddCode({"stra\xc3\x9f" "e", 5, {}, {}, {}, {}, false, 0}, T0);            // straße
    EXPECT_TRUE(store->Redeem(account.id, "\xc3\x9c" "BER-\xc3\x87ODE", T0).ok);      // ÜBER-ÇODE
    // The upper case of ß is SS, so the code matches although the typed text is one letter longer.
    EXPECT_TRUE(store->Redeem(account.id, "STRASSE", T0).ok);
    EXPECT_THROW(store->AddCode({"STRASSE", 5, {}, {}, {}, {}, false, 0}, T0), StoreRefusal) << "the same code";
    EXPECT_THROW(store->AddCode({"caf\xe9", 5, {}, {}, {}, {}, false, 0}, T0), StoreRefusal) << "not UTF-8";
    // On redeem, text that is not UTF-8 is answered as an unknown code; only adding such a code
    // throws.
    EXPECT_EQ(store->Redeem(account.id, "caf\xe9", T0).reason, OstrelSDK::RedeemReasons::Unknown);
}

// An older tool stored "café" as "CAFé". The migration moves it, with its uses, to the form the
// game now sends; a code whose new form is taken keeps its old text and its uses.
TEST_F(StoreTest, TheMigrationRefoldsCodesOfOlderTools) {
    ASSERT_TRUE(store->Redeem(account.id, "", T0).errorCode == "EMPTY_INPUT");
    store->AddCode({"plain", 5, {}, {}, {}, {}, false, 0}, T0);
    ASSERT_TRUE(store->Redeem(account.id, "plain", T0).ok);
    store.reset();
    {
        OstrelHost::SqliteDatabase db(dir.path / ServerStore::DatabaseFileName, false);
        // The code is renamed in two tables one after the other; with foreign keys on, the first
        // update would leave uses that point to a missing code.
        db.Execute("PRAGMA foreign_keys=OFF");
        db.Execute("UPDATE gift_codes SET code = 'CAFé' WHERE code = 'PLAIN'");
        db.Execute("UPDATE gift_code_uses SET code = 'CAFé'");
        // In its new form STRAßE becomes STRASSE, which the second row already holds, so the
        // migration meets a clash.
        db.Execute("INSERT INTO gift_codes(code, coins, disabled, created_at) VALUES('STRAßE', 7, 0, 1), "
                   "('STRASSE', 9, 0, 2)");
        // Version 2 makes the next opening run the migration that refolds codes.
        db.Execute("PRAGMA user_version=2");
    }
    store = std::make_unique<ServerStore>(dir.path);
    std::map<std::string, std::pair<int64_t, int64_t>> codes;  // coins, uses
    for (const auto& code : store->Codes()) {
        codes[code.code] = {code.coins, code.uses};
    }
    EXPECT_EQ(codes.count("CAFé"), 0u);
    // The 5 coins and the one use recorded for "plain" have moved on under the new text.
    EXPECT_EQ(codes["CAFÉ"], std::make_pair(int64_t{5}, int64_t{1})) << "its use went with it";
    EXPECT_EQ(codes["STRASSE"].first, 9);
    EXPECT_EQ(codes["STRAßE"].first, 7) << "kept, not merged into another code";
    // The code has no limit per account, so the same player can redeem it again, now in the form
    // the lookup produces.
    const auto again = store->Redeem(account.id, "Café", T0);
    ASSERT_TRUE(again.ok) << again.message;
    EXPECT_EQ(again.grant.coins, 5);
}
