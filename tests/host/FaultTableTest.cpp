// Every host request against a store that fails the way a server's disk does: each cell gets
// exactly one answer, the next request works, and no coin is lost or doubled.

#include <sqlite3.h>

#include <mutex>

#include "HostFixture.h"
#include "host/Sqlite.h"
#include "sdk/SdkEvents.h"

using OstrelSDK::JsonNode;
using OstrelSDK::OstrelSdkLumo;
using OstrelSDK::SdkEvents;

namespace {

// One way for the store to fail. The name ends up in the test's name, so it may hold only letters,
// digits and underscores; code and message go unchanged into the SqliteError that FailAt throws.
struct StoreFault {
    const char* name;
    int code;
    const char* message;
};

// What SQLite reports for each; the store throws these from any statement.
constexpr StoreFault Faults[] = {
    {"locked", SQLITE_BUSY, "database is locked"},
    {"full", SQLITE_FULL, "database or disk is full"},
    {"io", SQLITE_IOERR, "disk I/O error"},
};

// The order matters: CellName and EventCellName use the value as an index into their own name
// arrays. A request added here needs an entry at the same place in both, or the tests after it
// carry the wrong names and the last one reads past the end.
enum class Request { SignIn, PurchaseStart, Verification, Finish, Redeem, Catalog, Snapshot };

// One test case: a request, the store step that breaks it and the way it breaks. The strings are
// literals, so copies of a cell stay valid for as long as the step hook keeps one.
struct Cell {
    Request request;
    const char* step;  // the store step that fails
    StoreFault fault;
};

// Joins the request and the fault, so {Finish, "finish:start", locked} becomes "Finish_locked".
// GoogleTest needs these names to be unique within the suite, which holds while no request is
// listed twice in Cells.
std::string CellName(const ::testing::TestParamInfo<Cell>& info) {
    static const char* names[] = {"SignIn", "PurchaseStart", "Verification", "Finish",
                                  "Redeem", "Catalog",       "Snapshot"};
    return std::string(names[static_cast<int>(info.param.request)]) + "_" + info.param.fault.name;
}

// Crosses the seven requests with the three faults, which gives 21 cells. A new request needs its
// step here and a case in the test's switch.
std::vector<Cell> Cells() {
    const std::pair<Request, const char*> requests[] = {
        {Request::SignIn, "signin:start"},     {Request::PurchaseStart, "purchase:start"},
        {Request::Verification, "grant:start"}, {Request::Finish, "finish:start"},
        {Request::Redeem, "redeem:start"},     {Request::Catalog, "catalog:read"},
        {Request::Snapshot, "cloud:store"},
    };
    std::vector<Cell> out;
    for (const auto& [request, step] : requests) {
        for (const StoreFault& fault : Faults) {
            out.push_back({request, step, fault});
        }
    }
    return out;
}

// Each of these counts as the answer to a purchase, whether it went through or not. Buy stops
// waiting at the first of them, so a refused purchase doesn't run into the timeout.
const char* const PurchaseOutcomes[] = {SdkEvents::PurchaseVerified, SdkEvents::PurchaseStartFailed,
                                        SdkEvents::PurchaseCanceled, SdkEvents::PurchasePending};

}  // namespace

// Buying and counting, shared by the fault tables.
class FaultTableBase : public HostTest {
protected:
    // Adds up the four outcomes seen since the last cold restart. A purchase that was answered
    // twice in different ways, say failed and then canceled, therefore shows up as 2.
    size_t PurchaseAnswers() const {
        size_t n = 0;
        for (const char* name : PurchaseOutcomes) {
            n += Count(name);
        }
        return n;
    }
    // Reads the server's grants and not the events, so a lost or doubled event can't change the
    // sum. Grants count in whatever state they are: a pack of 100 adds 100 both before and after
    // it is finished.
    int64_t GrantedCoins() {
        int64_t coins = 0;
        for (const auto& grant : Host()->Store()->Grants()) {
            coins += grant.coins;
        }
        return coins;
    }
    // Buys one pack and waits for its one answer.
    void Buy(const std::string& clientPurchaseId) {
        // Taken before the purchase starts, so answers to earlier purchases don't end the wait. A
        // failed ASSERT in here leaves only Buy; the calling test goes on with its next line.
        const size_t before = PurchaseAnswers();
        ASSERT_TRUE(OstrelSdkLumo::StartConsumablePurchase("fondant.coins.100", clientPurchaseId));
        ASSERT_TRUE(PumpUntil([&] { return PurchaseAnswers() > before; }));
    }
};

class FaultTableTest : public FaultTableBase, public ::testing::WithParamInterface<Cell> {
protected:
    // Makes the cell's step throw each time the store reaches it, retries included, until
    // SetStepHook(nullptr) takes the hook away. The host must exist already, since the hook is set
    // on its store. The cell is captured by value because the hook outlives this call.
    void FailAt(const Cell& cell) {
        Host()->Store()->SetStepHook([cell](std::string_view name) {
            // The string_view on the left makes this a comparison of text, not of pointers.
            if (name == cell.step) {
                throw OstrelHost::SqliteError(cell.fault.message, cell.fault.code);
            }
        });
    }
};

TEST_P(FaultTableTest, EveryRequestGetsOneAnswerAndTheNextOneWorks) {
    const Cell cell = GetParam();
    setenv(OstrelHost::LocalHostBridge::PaymentVariable, "buy", 1);
    // Sign-in is handled apart because StartReady waits for a start that succeeds. Initialize
    // comes first so that there is a host to set the hook on, and Bootstrap last so that its
    // sign-in meets the fault.
    if (cell.request == Request::SignIn) {
        ASSERT_TRUE(OstrelSdkLumo::Initialize(ZeroLatency));
        FailAt(cell);
        OstrelSdkLumo::Bootstrap();
        ASSERT_TRUE(PumpUntilEvent(SdkEvents::OnInitResult));
        // Gives a second answer the time to arrive; without it the count of 1 below would prove
        // nothing. The other cases settle before counting for the same reason.
        Settle();
        EXPECT_EQ(Count(SdkEvents::OnInitResult), 1u);
        EXPECT_FALSE(Last(SdkEvents::OnInitResult).at("ok").get<bool>());
        EXPECT_EQ(Last(SdkEvents::OnInitResult).at("errorCode"), OstrelSDK::InitErrorCodes::Storage)
            << "a storage problem, not an unavailable server";
        EXPECT_EQ(Count(SdkEvents::BootstrapReady), 0u);
        // The hook is not removed here: the cold restart lets the failing host go, and FailAt
        // isn't called for the next one. The restart also clears the events, so StartReady waits
        // for a new BootstrapReady.
        ColdRestart();
        StartReady();
        return;
    }
    StartReady();
    auto store = Host()->Store();
    switch (cell.request) {
        // Both steps must look the same to the game: whether the fault hits the opening of the
        // purchase or the writing of its grant, the answer is PurchaseStartFailed and no coins are
        // granted.
        case Request::PurchaseStart:
        case Request::Verification: {
            FailAt(cell);
            Buy(std::string(32, 'a'));
            Settle();
            // The two counts work together: one answer of any kind, and that one is the failure.
            // The second alone would miss a cancel or a verification sent after it.
            EXPECT_EQ(PurchaseAnswers(), 1u);
            EXPECT_EQ(Count(SdkEvents::PurchaseStartFailed), 1u);
            EXPECT_EQ(GrantedCoins(), 0) << "nothing granted for a failed purchase";
            EXPECT_FALSE(Host()->PaymentSheetOpen()) << "the shop is free again";
            store->SetStepHook(nullptr);
            // A different id makes this a purchase of its own. The total of 100 afterwards is 0
            // from the failed one plus 100 from this one.
            Buy(std::string(32, 'b'));
            EXPECT_EQ(Count(SdkEvents::PurchaseVerified), 1u);
            EXPECT_EQ(GrantedCoins(), 100);
            break;
        }
        case Request::Finish: {
            Buy(std::string(32, 'a'));
            const std::string key = Last(SdkEvents::PurchaseVerified).at("transactionKey");
            // Set only after the purchase, so that a verified grant exists and the finish is the
            // request that fails.
            FailAt(cell);
            OstrelSdkLumo::FinishPurchase(key, true);
            ASSERT_TRUE(PumpUntilEvent(SdkEvents::PurchaseFinished));
            Settle();
            EXPECT_EQ(Count(SdkEvents::PurchaseFinished), 1u);
            // A finish the store could not write is answered as pending, and the grant stays
            // "verified". That leaves it open to the second finish below with the same key.
            EXPECT_EQ(Last(SdkEvents::PurchaseFinished).at("finalizationState"), "FINALIZATION_PENDING");
            EXPECT_EQ(store->FindGrant(key)->state, "verified") << "still due, never lost";
            store->SetStepHook(nullptr);
            OstrelSdkLumo::FinishPurchase(key, true);
            // Waits for two in all, since the pending answer is still among the events. A wait for
            // one would end at once and Last would read the old answer.
            ASSERT_TRUE(PumpUntilEvent(SdkEvents::PurchaseFinished, 2));
            EXPECT_EQ(Last(SdkEvents::PurchaseFinished).at("finalizationState"), "FINALIZED");
            EXPECT_EQ(GrantedCoins(), 100);
            break;
        }
        case Request::Redeem: {
            // Added before the hook is set, so only the redeeming meets the fault. The 5 is the
            // coin amount that GrantedCoins checks at the end.
            store->AddCode({"sweet", 5, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, 0}, 0);
            FailAt(cell);
            OstrelSdkLumo::RedeemCode("sweet");
            ASSERT_TRUE(PumpUntilEvent(SdkEvents::RedeemResult));
            Settle();
            EXPECT_EQ(Count(SdkEvents::RedeemResult), 1u);
            const auto refused = Last(SdkEvents::RedeemResult);
            EXPECT_FALSE(refused.at("ok").get<bool>());
            EXPECT_EQ(refused.at(OstrelSDK::RedeemReasons::Member), OstrelSDK::RedeemReasons::Storage);
            EXPECT_EQ(store->Codes().front().uses, 0) << "the code is not spent without its coins";
            store->SetStepHook(nullptr);
            OstrelSdkLumo::RedeemCode("sweet");
            // The second event is the retry's. It succeeds with the same code because the refused
            // attempt left its uses at 0.
            ASSERT_TRUE(PumpUntilEvent(SdkEvents::RedeemResult, 2));
            EXPECT_TRUE(Last(SdkEvents::RedeemResult).at("ok").get<bool>());
            EXPECT_EQ(GrantedCoins(), 5);
            break;
        }
        case Request::Catalog: {
            FailAt(cell);
            // The catalog answers through a callback, so the answers are gathered here and not
            // read from the events. The callbacks hold a reference to this vector, which has to
            // outlive them.
            std::vector<std::string> answers;
            OstrelSdkLumo::RequestStoreCatalog([&answers](const std::string& text) { answers.push_back(text); });
            ASSERT_TRUE(PumpUntil([&] { return !answers.empty(); }));
            Settle();
            // An ASSERT, because the next line reads the first element.
            ASSERT_EQ(answers.size(), 1u);
            // A failing store still gives the callback an answer, with the failure in its
            // httpStatus. The same call after the hook is gone brings 200.
            EXPECT_EQ(JsonNode::ParseStrict(answers[0]).at("httpStatus"), 500);
            store->SetStepHook(nullptr);
            OstrelSdkLumo::RequestStoreCatalog([&answers](const std::string& text) { answers.push_back(text); });
            ASSERT_TRUE(PumpUntil([&] { return answers.size() == 2; }));
            EXPECT_EQ(JsonNode::ParseStrict(answers[1]).at("httpStatus"), 200);
            break;
        }
        case Request::Snapshot: {
            // Lets the cloud events of the start-up arrive first, so that the count taken below
            // covers them and the next one belongs to this save.
            Settle();
            // With "played" true the provider's HasPersistableData says there is progress worth
            // keeping; its first state says false.
            provider->state = R"({"played":true,"coins":7})";
            const size_t before = Count(SdkEvents::CloudSyncStateChanged);
            FailAt(cell);
            OstrelSdkLumo::SaveCloudNow("test");
            ASSERT_TRUE(PumpUntilEvent(SdkEvents::CloudSyncStateChanged, before + 1));
            EXPECT_EQ(Last(SdkEvents::CloudSyncStateChanged).at("state"), "failed");
            // No second SaveCloudNow follows. ZeroLatency sets cloudRetryMs to 200, so the host's
            // own retry falls well within the ten seconds PumpUntil allows.
            store->SetStepHook(nullptr);
            // The failed upload is tried again by itself.
            ASSERT_TRUE(PumpUntil([&] { return Last(SdkEvents::CloudSyncStateChanged).at("state") == "uploaded"; }));
            // One copy in the store: the failed attempt left nothing behind and the retry stored
            // it once.
            EXPECT_EQ(store->Snapshots(OstrelSdkLumo::GetUserId()).size(), 1u);
            break;
        }
        // Not reached, as sign-in returned above. The case keeps the switch complete, so a
        // compiler that warns about unhandled values points at a newly added request.
        case Request::SignIn:
            break;
    }
}

// The names come out as
// Cells/FaultTableTest.EveryRequestGetsOneAnswerAndTheNextOneWorks/Finish_locked, which a test
// filter can pick out.
INSTANTIATE_TEST_SUITE_P(Cells, FaultTableTest, ::testing::ValuesIn(Cells()), CellName);

// The measured case itself: another program holds the server's write lock while a purchase
// opens. The purchase is refused once the lock wait runs out, and the next one goes through.
TEST_F(HostTest, APurchaseBehindAHeldWriteLockIsRefusedAndTheShopFreed) {
    setenv(OstrelHost::LocalHostBridge::PaymentVariable, "buy", 1);
    StartReady();
    // A plain SQLite connection beside the host's own, opened on the same database file, so the
    // lock is a real one and no step hook is involved.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((server.path / OstrelHost::ServerStore::DatabaseFileName).c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock right away. A plain BEGIN would take none until the first
    // write, and the purchase would get through.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(OstrelSdkLumo::StartConsumablePurchase("fondant.coins.100", std::string(32, 'a')));
    // Thirty seconds and not the usual ten, because the host's own lock wait has to run out first.
    // An EXPECT, so that the rollback and the close below run even when the event doesn't come.
    EXPECT_TRUE(PumpUntilEvent(SdkEvents::PurchaseStartFailed, 1, 30));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(Host()->PaymentSheetOpen());
    // Succeeds only if the refused purchase left nothing open. The failure count stays at 1 and
    // the store ends with a single grant, this one's.
    ASSERT_TRUE(OstrelSdkLumo::StartConsumablePurchase("fondant.coins.100", std::string(32, 'b')));
    ASSERT_TRUE(PumpUntilEvent(SdkEvents::PurchaseVerified));
    EXPECT_EQ(Count(SdkEvents::PurchaseStartFailed), 1u);
    EXPECT_EQ(Host()->Store()->Grants().size(), 1u);
}

// ---- lost and doubled events ------------------------------------------------------------
//
// The same requests when the host's answer is lost on its way, or arrives twice. A lost answer
// costs nothing: what the server did stays done, the game's deadline asks for what is due (the
// redelivery below), and the next request works. A doubled answer is one outcome told twice (the
// same transaction key, one grant), which the game's ledger counts once.

namespace {

enum class EventFault { Lost, Doubled };

// One test case of the second table. Here the server's work succeeds and only the named event goes
// wrong on its way to the game.
struct EventCell {
    Request request;
    const char* event;  // the request's answer that is lost or doubled
    EventFault fault;
};

// Seven requests with two faults each, 14 cells. PurchaseStart aims at PaymentUiStateChanged and
// not at the outcome, so its purchase still ends in PurchaseVerified and Buy can wait for it.
std::vector<EventCell> EventCells() {
    const std::pair<Request, const char*> requests[] = {
        {Request::SignIn, SdkEvents::BootstrapReady},
        {Request::PurchaseStart, SdkEvents::PaymentUiStateChanged},
        {Request::Verification, SdkEvents::PurchaseVerified},
        {Request::Finish, SdkEvents::PurchaseFinished},
        {Request::Redeem, SdkEvents::RedeemResult},
        {Request::Catalog, SdkEvents::StoreCatalogResult},
        {Request::Snapshot, SdkEvents::CloudSyncStateChanged},
    };
    std::vector<EventCell> out;
    for (const auto& [request, event] : requests) {
        out.push_back({request, event, EventFault::Lost});
        out.push_back({request, event, EventFault::Doubled});
    }
    return out;
}

// Gives names such as "Finish_lost" and "Finish_doubled". The array is a second copy of the one in
// CellName and must keep the order of Request too.
std::string EventCellName(const ::testing::TestParamInfo<EventCell>& info) {
    static const char* names[] = {"SignIn", "PurchaseStart", "Verification", "Finish",
                                  "Redeem", "Catalog",       "Snapshot"};
    return std::string(names[static_cast<int>(info.param.request)]) +
           (info.param.fault == EventFault::Lost ? "_lost" : "_doubled");
}

}  // namespace

// Sits between the host and the game through the fixture's eventCopies, which is asked how many
// times to send each event. A test arms one fault; the first matching event uses it up.
class EventFaultTableTest : public FaultTableBase, public ::testing::WithParamInterface<EventCell> {
protected:
    // Setting eventCopies here is early enough although the base class has registered the host
    // already: the registered function reads the member only when it makes a bridge. The capture
    // copies the shared_ptr, so the callback never touches the fixture itself.
    EventFaultTableTest() {
        // The host's threads may still send while the fixture goes: the state is theirs too.
        eventCopies = [fault = fault](const std::string& event) {
            const std::lock_guard guard(fault->lock);
            if (!fault->armed || event != fault->target) {
                return 1;
            }
            // Disarmed at the first match, so a later answer to the same request, such as a
            // redelivery, goes out once.
            fault->armed = false;
            return fault->copies;
        };
    }
    // The next `event` the host sends is lost (0) or doubled (2); the rest go out once.
    void Arm(const EventCell& cell) {
        // The fields change under one lock, so a host thread can't see the new target with the old
        // number of copies.
        const std::lock_guard guard(fault->lock);
        fault->target = cell.event;
        fault->copies = cell.fault == EventFault::Lost ? 0 : 2;
        fault->armed = true;
    }
    // How often the test should see the armed event, the same numbers as Arm sets: 0 when lost, 2
    // when doubled.
    size_t Copies(const EventCell& cell) const { return cell.fault == EventFault::Lost ? 0 : 2; }
    // Every event of that name carries the same transaction key.
    void ExpectOneKey(const std::string& name, const std::string& key) const {
        // Passes when there is no such event, as in the lost cells, so the callers check the count
        // separately.
        for (const auto& e : events) {
            if (e.name == name) {
                EXPECT_EQ(JsonNode::ParseStrict(e.payload).at("transactionKey"), key) << e.payload;
            }
        }
    }
    // The game's deadline asks for what is due; it comes once, as the same grant.
    void Redeliver(const std::string& name, const std::string& key) {
        // Counted first because the wait needs one more than before. The Settle after it gives an
        // unwanted second delivery time to show up.
        const size_t before = Count(name);
        OstrelSdkLumo::RedeliverOutstanding();
        ASSERT_TRUE(PumpUntilEvent(name, before + 1));
        Settle();
        EXPECT_EQ(Count(name), before + 1);
        EXPECT_TRUE(Last(name).at("redelivery").get<bool>());
        EXPECT_EQ(Last(name).at("transactionKey"), key);
    }

    // Shared by the test and the host's threads; the lock guards the other members. Unarmed, every
    // event goes out once.
    struct Fault {
        std::mutex lock;
        bool armed = false;
        std::string target;
        int copies = 1;
    };
    std::shared_ptr<Fault> fault = std::make_shared<Fault>();
};

TEST_P(EventFaultTableTest, ALostOrDoubledAnswerCostsNoCoinAndTheNextRequestWorks) {
    const EventCell cell = GetParam();
    setenv(OstrelHost::LocalHostBridge::PaymentVariable, "buy", 1);
    if (cell.request == Request::SignIn) {
        // Armed before the start, since BootstrapReady is part of it. Start is used and not
        // StartReady, which would wait in vain for the lost event.
        Arm(cell);
        Start();
        if (cell.fault == EventFault::Lost) {
            // The login event shows that the start got as far as the sign-in, so the missing
            // BootstrapReady was lost and not just late.
            ASSERT_TRUE(PumpUntilEvent(SdkEvents::LoginStateChanged));
            Settle();
            EXPECT_EQ(Count(SdkEvents::BootstrapReady), 0u);
            // The game's start-up deadline offers Retry, which starts over from a cold SDK.
            ColdRestart();
            StartReady();
        } else {
            ASSERT_TRUE(PumpUntilEvent(SdkEvents::BootstrapReady, 2));
            Settle();
            EXPECT_EQ(Count(SdkEvents::BootstrapReady), 2u);
        }
        // In the lost cell the host has started twice against the same server directory, and the
        // second start must find the first one's account.
        EXPECT_EQ(Host()->Store()->Accounts().size(), 1u) << "one account, however the answer went";
        Buy(std::string(32, 'b'));
        EXPECT_EQ(GrantedCoins(), 100);
        return;
    }
    StartReady();
    // Whatever the start still sends must be out before a fault is armed, or a late event of the
    // same name would use it up.
    Settle();
    auto store = Host()->Store();
    switch (cell.request) {
        case Request::PurchaseStart: {
            Arm(cell);
            Buy(std::string(32, 'a'));
            Settle();
            EXPECT_EQ(Count(SdkEvents::PurchaseVerified), 1u);
            EXPECT_FALSE(Host()->PaymentSheetOpen());
            Buy(std::string(32, 'b'));
            // Two packs of 100: the lost or doubled screen event neither stopped a purchase nor
            // repeated one.
            EXPECT_EQ(GrantedCoins(), 200);
            break;
        }
        case Request::Verification: {
            Arm(cell);
            // Not through Buy, which waits for an answer that never comes in the lost cell. The
            // grant in the store shows that the purchase is done.
            ASSERT_TRUE(OstrelSdkLumo::StartConsumablePurchase("fondant.coins.100", std::string(32, 'a')));
            ASSERT_TRUE(PumpUntil([&] { return store->Grants().size() == 1; }));
            Settle();
            EXPECT_EQ(Count(SdkEvents::PurchaseVerified), Copies(cell));
            EXPECT_FALSE(Host()->PaymentSheetOpen()) << "the shop is free again";
            // Taken from the store because a lost event can't supply the key.
            const std::string key = store->Grants().front().transactionKey;
            ExpectOneKey(SdkEvents::PurchaseVerified, key);
            if (cell.fault == EventFault::Lost) {
                Redeliver(SdkEvents::PurchaseVerified, key);
            }
            OstrelSdkLumo::FinishPurchase(key, true);
            ASSERT_TRUE(PumpUntilEvent(SdkEvents::PurchaseFinished));
            EXPECT_EQ(Last(SdkEvents::PurchaseFinished).at("finalizationState"), "FINALIZED");
            Buy(std::string(32, 'b'));
            EXPECT_EQ(GrantedCoins(), 200) << "one grant per purchase";
            break;
        }
        case Request::Finish: {
            Buy(std::string(32, 'a'));
            const std::string key = Last(SdkEvents::PurchaseVerified).at("transactionKey");
            Arm(cell);
            OstrelSdkLumo::FinishPurchase(key, true);
            // Watches the store for the same reason: in the lost cell no PurchaseFinished arrives.
            ASSERT_TRUE(PumpUntil([&] { return store->FindGrant(key)->state == "finished"; }));
            Settle();
            EXPECT_EQ(Count(SdkEvents::PurchaseFinished), Copies(cell));
            // A finish asked again (the grant came again) answers the same.
            OstrelSdkLumo::FinishPurchase(key, true);
            // One more than the first finish brought: the first event in the lost cell (0 + 1),
            // the third in the doubled one (2 + 1).
            ASSERT_TRUE(PumpUntilEvent(SdkEvents::PurchaseFinished, Copies(cell) + 1));
            EXPECT_EQ(Last(SdkEvents::PurchaseFinished).at("finalizationState"), "FINALIZED");
            Buy(std::string(32, 'b'));
            EXPECT_EQ(GrantedCoins(), 200);
            break;
        }
        case Request::Redeem: {
            store->AddCode({"sweet", 5, 1, std::nullopt, std::nullopt, std::nullopt, false, 0}, 0);
            Arm(cell);
            OstrelSdkLumo::RedeemCode("sweet");
            ASSERT_TRUE(PumpUntil([&] { return store->Codes().front().uses == 1; }));
            Settle();
            EXPECT_EQ(Count(SdkEvents::RedeemResult), Copies(cell));
            const std::string key = store->Grants().front().transactionKey;
            ExpectOneKey(SdkEvents::RedeemResult, key);
            if (cell.fault == EventFault::Lost) {
                Redeliver(SdkEvents::RedeemResult, key);
            }
            // Taken after the redelivery, so it is 1 in the lost cell (0 + 1 redelivered) and 2 in
            // the doubled one, and the next event is the second redeeming's.
            const size_t before = Count(SdkEvents::RedeemResult);
            OstrelSdkLumo::RedeemCode("sweet");
            ASSERT_TRUE(PumpUntilEvent(SdkEvents::RedeemResult, before + 1));
            // The code counts as used even though its first answer was lost. The coins came with
            // the redelivered grant, so nothing is owed.
            EXPECT_EQ(Last(SdkEvents::RedeemResult).at(OstrelSDK::RedeemReasons::Member),
                      OstrelSDK::RedeemReasons::AlreadyUsed);
            EXPECT_EQ(GrantedCoins(), 5) << "the code gave its coins once";
            break;
        }
        case Request::Catalog: {
            Arm(cell);
            std::vector<std::string> answers;
            const auto ask = [&answers] {
                OstrelSdkLumo::RequestStoreCatalog([&answers](const std::string& text) { answers.push_back(text); });
            };
            ask();
            ASSERT_TRUE(PumpUntil([&] { return !answers.empty(); }));
            Settle();
            EXPECT_EQ(answers.size(), 1u) << "the answer itself comes once, whatever its event does";
            // The event and the callback go separate ways: the fault changes the number of events,
            // while the callback gets its one answer in both cells.
            EXPECT_EQ(Count(SdkEvents::StoreCatalogResult), Copies(cell));
            ask();
            ASSERT_TRUE(PumpUntil([&] { return answers.size() == 2; }));
            EXPECT_EQ(JsonNode::ParseStrict(answers[1]).at("httpStatus"), 200);
            break;
        }
        case Request::Snapshot: {
            provider->state = R"({"played":true,"coins":7})";
            const size_t before = Count(SdkEvents::CloudSyncStateChanged);
            Arm(cell);
            OstrelSdkLumo::SaveCloudNow("test");
            const std::string user = OstrelSdkLumo::GetUserId();
            // The stored copy is the sign that the upload worked, since its event may be lost.
            ASSERT_TRUE(PumpUntil([&] { return store->Snapshots(user).size() == 1; }));
            Settle();
            EXPECT_EQ(Count(SdkEvents::CloudSyncStateChanged), before + Copies(cell));
            // New content for the second save. Only the store is checked after it, as the fault is
            // used up by then.
            provider->state = R"({"played":true,"coins":8})";
            OstrelSdkLumo::SaveCloudNow("test");
            ASSERT_TRUE(PumpUntil([&] { return store->Snapshots(user).size() == 2; }));
            break;
        }
        case Request::SignIn:
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, EventFaultTableTest, ::testing::ValuesIn(EventCells()), EventCellName);
