// Every host request against a store that fails the way a server's disk does: each cell gets
// exactly one answer, the next request works, and no coin is lost or doubled.

#include <sqlite3.h>

#include "HostFixture.h"
#include "host/Sqlite.h"
#include "sdk/SdkEvents.h"

using OstrelSDK::JsonNode;
using OstrelSDK::OstrelSdkLumo;
using OstrelSDK::SdkEvents;

namespace {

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

enum class Request { SignIn, PurchaseStart, Verification, Finish, Redeem, Catalog, Snapshot };

struct Cell {
    Request request;
    const char* step;  // the store step that fails
    StoreFault fault;
};

std::string CellName(const ::testing::TestParamInfo<Cell>& info) {
    static const char* names[] = {"SignIn", "PurchaseStart", "Verification", "Finish",
                                  "Redeem", "Catalog",       "Snapshot"};
    return std::string(names[static_cast<int>(info.param.request)]) + "_" + info.param.fault.name;
}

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

const char* const PurchaseOutcomes[] = {SdkEvents::PurchaseVerified, SdkEvents::PurchaseStartFailed,
                                        SdkEvents::PurchaseCanceled, SdkEvents::PurchasePending};

}  // namespace

class FaultTableTest : public HostTest, public ::testing::WithParamInterface<Cell> {
protected:
    void FailAt(const Cell& cell) {
        Host()->Store()->SetStepHook([cell](std::string_view name) {
            if (name == cell.step) {
                throw OstrelHost::SqliteError(cell.fault.message, cell.fault.code);
            }
        });
    }
    size_t PurchaseAnswers() const {
        size_t n = 0;
        for (const char* name : PurchaseOutcomes) {
            n += Count(name);
        }
        return n;
    }
    int64_t GrantedCoins() {
        int64_t coins = 0;
        for (const auto& grant : Host()->Store()->Grants()) {
            coins += grant.coins;
        }
        return coins;
    }
    // Buys one pack and waits for its one answer.
    void Buy(const std::string& clientPurchaseId) {
        const size_t before = PurchaseAnswers();
        ASSERT_TRUE(OstrelSdkLumo::StartConsumablePurchase("fondant.coins.100", clientPurchaseId));
        ASSERT_TRUE(PumpUntil([&] { return PurchaseAnswers() > before; }));
    }
};

TEST_P(FaultTableTest, EveryRequestGetsOneAnswerAndTheNextOneWorks) {
    const Cell cell = GetParam();
    setenv(OstrelHost::LocalHostBridge::PaymentVariable, "buy", 1);
    if (cell.request == Request::SignIn) {
        ASSERT_TRUE(OstrelSdkLumo::Initialize(ZeroLatency));
        FailAt(cell);
        OstrelSdkLumo::Bootstrap();
        ASSERT_TRUE(PumpUntilEvent(SdkEvents::OnInitResult));
        Settle();
        EXPECT_EQ(Count(SdkEvents::OnInitResult), 1u);
        EXPECT_FALSE(Last(SdkEvents::OnInitResult).at("ok").get<bool>());
        EXPECT_EQ(Count(SdkEvents::BootstrapReady), 0u);
        ColdRestart();
        StartReady();
        return;
    }
    StartReady();
    auto store = Host()->Store();
    switch (cell.request) {
        case Request::PurchaseStart:
        case Request::Verification: {
            FailAt(cell);
            Buy(std::string(32, 'a'));
            Settle();
            EXPECT_EQ(PurchaseAnswers(), 1u);
            EXPECT_EQ(Count(SdkEvents::PurchaseStartFailed), 1u);
            EXPECT_EQ(GrantedCoins(), 0) << "nothing granted for a failed purchase";
            EXPECT_FALSE(Host()->PaymentSheetOpen()) << "the shop is free again";
            store->SetStepHook(nullptr);
            Buy(std::string(32, 'b'));
            EXPECT_EQ(Count(SdkEvents::PurchaseVerified), 1u);
            EXPECT_EQ(GrantedCoins(), 100);
            break;
        }
        case Request::Finish: {
            Buy(std::string(32, 'a'));
            const std::string key = Last(SdkEvents::PurchaseVerified).at("transactionKey");
            FailAt(cell);
            OstrelSdkLumo::FinishPurchase(key, true);
            ASSERT_TRUE(PumpUntilEvent(SdkEvents::PurchaseFinished));
            Settle();
            EXPECT_EQ(Count(SdkEvents::PurchaseFinished), 1u);
            EXPECT_EQ(Last(SdkEvents::PurchaseFinished).at("finalizationState"), "FINALIZATION_PENDING");
            EXPECT_EQ(store->FindGrant(key)->state, "verified") << "still due, never lost";
            store->SetStepHook(nullptr);
            OstrelSdkLumo::FinishPurchase(key, true);
            ASSERT_TRUE(PumpUntilEvent(SdkEvents::PurchaseFinished, 2));
            EXPECT_EQ(Last(SdkEvents::PurchaseFinished).at("finalizationState"), "FINALIZED");
            EXPECT_EQ(GrantedCoins(), 100);
            break;
        }
        case Request::Redeem: {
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
            ASSERT_TRUE(PumpUntilEvent(SdkEvents::RedeemResult, 2));
            EXPECT_TRUE(Last(SdkEvents::RedeemResult).at("ok").get<bool>());
            EXPECT_EQ(GrantedCoins(), 5);
            break;
        }
        case Request::Catalog: {
            FailAt(cell);
            std::vector<std::string> answers;
            OstrelSdkLumo::RequestStoreCatalog([&answers](const std::string& text) { answers.push_back(text); });
            ASSERT_TRUE(PumpUntil([&] { return !answers.empty(); }));
            Settle();
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(JsonNode::ParseStrict(answers[0]).at("httpStatus"), 500);
            store->SetStepHook(nullptr);
            OstrelSdkLumo::RequestStoreCatalog([&answers](const std::string& text) { answers.push_back(text); });
            ASSERT_TRUE(PumpUntil([&] { return answers.size() == 2; }));
            EXPECT_EQ(JsonNode::ParseStrict(answers[1]).at("httpStatus"), 200);
            break;
        }
        case Request::Snapshot: {
            Settle();
            provider->state = R"({"played":true,"coins":7})";
            const size_t before = Count(SdkEvents::CloudSyncStateChanged);
            FailAt(cell);
            OstrelSdkLumo::SaveCloudNow("test");
            ASSERT_TRUE(PumpUntilEvent(SdkEvents::CloudSyncStateChanged, before + 1));
            EXPECT_EQ(Last(SdkEvents::CloudSyncStateChanged).at("state"), "failed");
            store->SetStepHook(nullptr);
            // The failed upload is tried again by itself.
            ASSERT_TRUE(PumpUntil([&] { return Last(SdkEvents::CloudSyncStateChanged).at("state") == "uploaded"; }));
            EXPECT_EQ(store->Snapshots(OstrelSdkLumo::GetUserId()).size(), 1u);
            break;
        }
        case Request::SignIn:
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultTableTest, ::testing::ValuesIn(Cells()), CellName);

// The measured case itself: another program holds the server's write lock while a purchase
// opens. The purchase is refused once the lock wait runs out, and the next one goes through.
TEST_F(HostTest, APurchaseBehindAHeldWriteLockIsRefusedAndTheShopFreed) {
    setenv(OstrelHost::LocalHostBridge::PaymentVariable, "buy", 1);
    StartReady();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((server.path / OstrelHost::ServerStore::DatabaseFileName).c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(OstrelSdkLumo::StartConsumablePurchase("fondant.coins.100", std::string(32, 'a')));
    EXPECT_TRUE(PumpUntilEvent(SdkEvents::PurchaseStartFailed, 1, 30));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(Host()->PaymentSheetOpen());
    ASSERT_TRUE(OstrelSdkLumo::StartConsumablePurchase("fondant.coins.100", std::string(32, 'b')));
    ASSERT_TRUE(PumpUntilEvent(SdkEvents::PurchaseVerified));
    EXPECT_EQ(Count(SdkEvents::PurchaseStartFailed), 1u);
    EXPECT_EQ(Host()->Store()->Grants().size(), 1u);
}
