/*
 * Follows coins from purchases and gift codes into the player's progress. An order record or a
 * gift receipt on disk backs each delivery, the balance and the ledger entry are committed
 * together, and finishPurchase then tells the SDK whether the grant was handled. The ledger is
 * keyed by transaction, so a repeated delivery is acknowledged without a second credit, while a
 * grant that could not be saved is finished with false and stays due. The tests play the host by
 * passing events in, some of them before BootstrapReady to show that deliveries wait for the game
 * to be entered.
 */
#include "ServicesTest.h"
#include "core/Errors.h"
#include "engine/FileSystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

using Json = nlohmann::ordered_json;
// Expected balances are written as offsets from this, so they hold whatever the initial sum is.
constexpr int Start = ServicesWorld::InitialCoins;

TEST_F(ServicesTest, PurchaseWritesTheOrderRecordFirstAndSettlesOnItsOwnEvents) {
    GameServices& services = Enter();
    const std::string id = BeginPurchase(services);
    ASSERT_EQ(id.size(), 32u);
    // The id becomes part of a file name, so each character is checked to be a lower-case hex
    // digit.
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Compared as text, so the order of the members counts too. A verified purchase is matched
    // against this record, and without one it is refused.
    EXPECT_EQ(ServicesWorld::ReadFile(world->AccountDirectory() / ("order-" + id + ".json")),
              R"({"owner":"player-1","productId":"fondant.coins.100","clientPurchaseId":")" + id +
                  R"(","coins":100})");
    EXPECT_EQ(world->ArgsOf("startConsumablePurchase"),
              (std::vector<std::vector<std::string>>{{"fondant.coins.100", id}}));
    EXPECT_FALSE(services.CanBuy());
    EXPECT_FALSE(services.TryBeginPurchase(services.Catalog()->Items()[0])) << "one purchase at a time";

    struct Case {
        const char* event;
        const char* extra;  // more members of the event
        const char* toast;
    };
    // PurchaseStartFailed appears twice because its wording depends on the event: with a
    // billingResponseCode it is a payment error, without one the payment could not be started.
    const Case cases[] = {
        {"PurchaseCanceled", "", "Payment canceled"},
        {"PurchasePending", "", GameServices::PaymentPending},
        {"PurchaseStartFailed", R"(,"billingResponseCode":3)", "Payment Error"},
        {"PurchaseStartFailed", "", "Unable to start payment"},
    };
    for (const Case& c : cases) {
        // The first round ends the purchase begun above. Later rounds find none active, since each
        // case ends its own, and so begin a new one.
        const std::string active =
            services.ActivePurchase() ? *services.ActivePurchase() : BeginPurchase(services);
        services.HandleEvent(c.event, R"({"clientPurchaseId":"0123456789abcdef0123456789abcdef"})");
        EXPECT_EQ(services.ActivePurchase(), active) << "another purchase's event is ignored";
        // The extra members are put in right after the closing quote of the id, which is why those
        // that are not empty start with a comma.
        services.HandleEvent(c.event, R"({"clientPurchaseId":")" + active + "\"" + c.extra + "}");
        EXPECT_FALSE(services.ActivePurchase()) << c.event;
        EXPECT_EQ(Toasts().back(), c.toast) << c.event << c.extra;
        EXPECT_TRUE(services.CanBuy());
    }
}

TEST_F(ServicesTest, ALostPurchaseAnswerFreesTheShopAtItsDeadlineAndTheGrantComesOnce) {
    GameServices& services = Enter();
    const double frames = 60;  // per second
    // The sheet is up and the player reads it: the short deadline does not apply.
    const std::string id = BeginPurchase(services);
    services.HandleEvent("PaymentUiStateChanged", R"({"visible":true,"clientPurchaseId":")" + id + "\"}");
    world->Frame(static_cast<int>(GameServices::PurchaseDeadlineSeconds * frames) + 60);
    EXPECT_EQ(services.ActivePurchase(), id);
    // Its closing and its verification are lost.
    world->Frame(static_cast<int>((GameServices::PaymentSheetDeadlineSeconds - GameServices::PurchaseDeadlineSeconds) *
                                  frames) -
                 120);
    EXPECT_EQ(services.ActivePurchase(), id) << "the sheet's deadline has not passed";
    // Stops as soon as the shop is free. The limit keeps a deadline that never comes from hanging
    // the test; the next check fails instead.
    world->engine->FastForwardUntil([&] { return !services.ActivePurchase(); }, 5);
    EXPECT_FALSE(services.ActivePurchase());
    EXPECT_TRUE(services.CanBuy()) << "the shop is free again";
    EXPECT_EQ(Toasts().back(), GameServices::PurchaseNoAnswer);
    // Giving up on the answer also asks the SDK to deliver again whatever is still outstanding, so
    // a payment that did go through is not lost.
    EXPECT_EQ(world->Calls("redeliverOutstanding"), 1u);
    // What the host sends again is credited once, however often it comes, and the player hears of it.
    ASSERT_TRUE(world->Raise("PurchaseVerified", Verified("tx-late", id)));
    ASSERT_TRUE(world->Raise("PurchaseVerified", Verified("tx-late", id)));
    world->Frame();
    EXPECT_EQ(Coins(), Start + 100);
    EXPECT_EQ(Toasts().back(), GameServices::PurchaseArrivalText(100));

    // Without a sheet, a start whose every answer is lost frees the shop at the short deadline.
    const std::string second = BeginPurchase(services);
    world->Frame(static_cast<int>(GameServices::PurchaseDeadlineSeconds * frames) - 60);
    EXPECT_EQ(services.ActivePurchase(), second) << "not before its deadline";
    world->engine->FastForwardUntil([&] { return !services.ActivePurchase(); }, 5);
    EXPECT_FALSE(services.ActivePurchase());
    // The count runs over the whole test: one request from the purchase with a sheet and one from
    // this one.
    EXPECT_EQ(world->Calls("redeliverOutstanding"), 2u);
    EXPECT_EQ(Coins(), Start + 100) << "nothing credited for an answer that never came";
}

TEST_F(ServicesTest, PurchaseIsRefusedWhileItCannotStart) {
    GameServices& services = Enter();
    const auto item = services.Catalog()->Items()[0];
    // A visible payment sheet is enough to refuse a purchase, even when the event names no
    // purchase id.
    services.HandleEvent("PaymentUiStateChanged", R"({"visible":true})");
    EXPECT_FALSE(services.TryBeginPurchase(item));
    services.HandleEvent("PaymentUiStateChanged", R"({"visible":false})");

    // The order record is written before the SDK is asked, so it is already on disk when the SDK
    // says no.
    world->Bridge()->SetBool("startConsumablePurchase", false);
    EXPECT_FALSE(services.TryBeginPurchase(item));
    EXPECT_FALSE(services.ActivePurchase());
    EXPECT_EQ(world->AccountFiles("order-").size(), 1u) << "a refused start keeps its order record";

    world->Bridge()->SetBool("startConsumablePurchase", true);
    auto free = item;
    free.numCoins = 0;
    EXPECT_FALSE(services.TryBeginPurchase(free)) << "an offer that could never be credited";
    world->Bridge()->SetBool("isSignedIn", false);
    EXPECT_FALSE(services.TryBeginPurchase(item));
    // Still one record and one call to the SDK. The offer without coins and the missing account
    // were both turned down before anything was written or asked.
    EXPECT_EQ(world->AccountFiles("order-").size(), 1u);
    EXPECT_EQ(world->Calls("startConsumablePurchase"), 1u);
}

TEST_F(ServicesTest, VerifiedPurchaseCreditsOnceAndIsAcknowledgedEveryTime) {
    GameServices& services = Enter();
    const std::string id = BeginPurchase(services);
    world->Bridge()->ClearCalls();
    services.HandleEvent("PurchaseVerified",
                         Verified("tx-1", id, "fondant.coins.100", R"({"rewards":{"1":50}})"));
    // The order record gives 100 coins and the reward under key 1 another 50, which makes 150.
    EXPECT_EQ(Coins(), Start + 150) << "the order's coins plus the reward's";
    EXPECT_EQ(StoredProgress()["values"]["num_coins"], Start + 150) << "balance and ledger in one commit";
    // The ledger keeps what each key was granted for, here the purchase id and the product, so the
    // same key can later be refused for anything else.
    EXPECT_EQ(StoredProgress()["processed"], (Json{{"tx-1", id + "/fondant.coins.100"}}));
    // finishPurchase has to come last. If the grant were finished before the commit, a crash in
    // between would lose the coins, because nobody would deliver them again.
    EXPECT_EQ(world->Bridge()->CallNames(),
              (std::vector<std::string>{"getUserId", "saveCloudNow", "trackEvent", "finishPurchase"}));
    EXPECT_EQ(world->ArgsOf("trackEvent").at(0),
              (std::vector<std::string>{"reward_granted", R"({"phase":"local_commit"})"}));
    world->Frame();
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Payment successful", "coin +150"}));

    // Delivered again (a crash before the SDK heard back, a duplicate): acknowledged, not credited.
    services.HandleEvent("PurchaseVerified",
                         Verified("tx-1", id, "fondant.coins.100", R"({"rewards":{"1":50}})"));
    EXPECT_EQ(Coins(), Start + 150);
    // The repeat is finished with true as well; otherwise it would remain due although its coins
    // are already in the balance.
    EXPECT_EQ(Finished(), (std::vector<std::pair<std::string, bool>>{{"tx-1", true}, {"tx-1", true}}));
    EXPECT_EQ(Toasts().size(), 2u) << "no failure toast for a repeat";
}

// The order record is fine and the progress write fails: the player hears that the coins were
// not saved and come again; the grant is not finished as handled, so the server keeps it due.
TEST_F(ServicesTest, ADeliveryThatCannotBeSavedSaysSoAndLeavesTheGrantDue) {
    // ENOSPC means that no space is left and gets a wording of its own. EIO stands for other write
    // errors and gets the general one.
    const std::pair<int, const char*> cases[] = {
        {ENOSPC, GameServices::CoinsNotSavedDiskFull},
        {EIO, GameServices::CoinsNotSaved},
    };
    GameServices& services = Enter();
    for (const auto& [error, shown] : cases) {
        SCOPED_TRACE(std::strerror(error));
        const std::string id = BeginPurchase(services);
        const auto before = Coins();
        world->Bridge()->ClearCalls();
        FullDisk disk;
        disk.error = error;
        PlayerProgress::SetFileSystem(&disk);
        // Both rounds run in the same account, so the error number keeps their keys apart. With a
        // shared key the second round would count as already credited.
        const std::string key = "tx-" + std::to_string(error);
        services.HandleEvent("PurchaseVerified", Verified(key, id, "fondant.coins.100", "{}"));
        // The failing disk is taken out before it goes out of scope at the end of the round, and
        // so that the redelivery below can be written.
        PlayerProgress::SetFileSystem(nullptr);
        world->Frame();
        EXPECT_EQ(Coins(), before);
        EXPECT_EQ(Finished(), (std::vector<std::pair<std::string, bool>>{{key, false}}));
        const auto toasts = Toasts();
        EXPECT_NE(std::find(toasts.begin(), toasts.end(), shown), toasts.end());
        EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "Storage error")) << "a storage error";
        EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "progress.json")) << "naming the file";
        // Tells two kinds of refusal apart: the order record was found, so the warning for a
        // missing record must not appear.
        EXPECT_FALSE(log.Contains(Lumo::LogLevel::Warning, "delivery record unavailable"));
        EXPECT_FALSE(services.ActivePurchase()) << "the shop is free again";

        // The server delivers it again once the disk has room (a copy too): credited once.
        world->Bridge()->ClearCalls();
        services.HandleEvent("PurchaseVerified", Verified(key, id, "fondant.coins.100", "{}"));
        services.HandleEvent("PurchaseVerified", Verified(key, id, "fondant.coins.100", "{}"));
        // Two deliveries and one credit: the failed attempt left no ledger entry, so the first of
        // them counts and the second is just acknowledged.
        EXPECT_EQ(Coins(), before + 100);
        EXPECT_EQ(Finished(), (std::vector<std::pair<std::string, bool>>{{key, true}, {key, true}}));
        world->Frame();
    }
}

TEST_F(ServicesTest, VerifiedPurchasesThatDoNotMatchAreRefused) {
    GameServices& services = Enter();
    const std::string id = BeginPurchase(services);
    // Cancelled first, so the refusals in the table concern a purchase that is no longer active.
    // The active one follows at the end, where the player has to be told.
    services.HandleEvent("PurchaseCanceled", R"({"clientPurchaseId":")" + id + "\"}");
    // A file system that ignores case would find the same order record under the upper-case name,
    // so the lookup alone cannot tell the two ids apart.
    std::string upper = id;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    struct Case {
        const char* name;
        std::string event;
    };
    // Each entry spoils one part of an otherwise good delivery. The id matters most, as the name
    // of the order file is built from it: a text such as ../../settings must be turned down before
    // it becomes part of a path.
    const Case cases[] = {
        {"other source", Verified("k1", id, "fondant.coins.100", nullptr, "redeem")},
        {"other authority", Verified("k2", id, "fondant.coins.100", nullptr, "purchase", "LOCAL")},
        {"blank key", Verified(" ", id)},
        {"id not 32 hex digits", Verified("k3", "../../settings")},
        {"no order record", Verified("k4", "0123456789abcdef0123456789abcdef")},
        {"id in other case", Verified("k5", upper)},
        {"other product", Verified("k6", id, "fondant.coins.550")},
    };
    for (const Case& c : cases) {
        services.HandleEvent("PurchaseVerified", c.event);
        // A refusal is reported to the SDK too, with false, so the grant is not taken as handled.
        EXPECT_EQ(Finished().back().second, false) << c.name;
    }
    EXPECT_EQ(Coins(), Start);
    EXPECT_TRUE(Ledger().empty());
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Warning, "Purchase delivery record unavailable"));

    // Our own purchase refused: the player hears of it.
    const std::string mine = BeginPurchase(services);
    // The account changes between the purchase and its delivery, so the coins must not go to
    // whoever is signed in now.
    world->Bridge()->SetText("getUserId", "someone-else");
    services.HandleEvent("PurchaseVerified", Verified("k7", mine));
    world->Frame();
    EXPECT_EQ(Toasts().back(), "Payment failed. Please contact Customer Support");
    EXPECT_FALSE(services.ActivePurchase());
}

TEST_F(ServicesTest, AFinishTheSdkCouldNotCompleteIsLogged) {
    GameServices& services = Enter();
    // A localHandled of false or a pending state brings the warning. The string "false" is not a
    // boolean and does not count as one.
    const std::pair<const char*, bool> cases[] = {
        {R"({"localHandled":true,"finalizationState":"FINALIZED"})", false},
        {R"({"localHandled":false})", true},
        {R"({"localHandled":"false"})", false},
        {R"({"finalizationState":"FINALIZATION_PENDING"})", true},
    };
    for (const auto& [event, warned] : cases) {
        // Cleared in each round, because a warning from an earlier case would answer for the next.
        log.Clear();
        services.HandleEvent("PurchaseFinished", event);
        EXPECT_EQ(log.Contains(Lumo::LogLevel::Warning, "Purchase finalization pending"), warned) << event;
    }
}

TEST_F(ServicesTest, GrantRefusesAKeyOfAnotherCorrelationAndAnOverflow) {
    GameServices& services = Enter();
    // Starts at -1 so that an untouched value cannot be mistaken for a result.
    std::int64_t granted = -1;
    ASSERT_TRUE(services.Grant("key", "a/b", 10, granted));
    EXPECT_EQ(granted, 10);
    // The same key with the same correlation succeeds again but grants 0: it was credited before.
    // With another correlation the next call is refused outright.
    EXPECT_TRUE(services.Grant("key", "a/b", 10, granted));
    EXPECT_EQ(granted, 0);
    EXPECT_FALSE(services.Grant("key", "redeem", 10, granted));
    EXPECT_FALSE(services.Grant("other", "x", 0, granted));
    // 2147483647 is the largest signed 32-bit number and the balance already holds 10 granted
    // coins, so the sum would not fit. The grant is refused as a whole, not cut down to what fits.
    EXPECT_FALSE(services.Grant("other", "x", 2147483647, granted));
    // One below the limit, so that a grant of 1 lands exactly on it; the limit itself is still
    // allowed.
    PlayerProgress::SetInt("num_coins", 2147483646);
    EXPECT_TRUE(services.Grant("max", "x", 1, granted));
    EXPECT_EQ(Coins(), 2147483647);
    // The entries are key and max. The refused grants under other left nothing behind, so that key
    // could still be used.
    EXPECT_EQ(Ledger().size(), 2u);
}

TEST_F(ServicesTest, PurchasesVerifiedDuringSignInAreDeliveredOnEntryInOrder) {
    GameServices* services = world->Start();
    ASSERT_NE(services, nullptr);
    // Order records of an earlier run.
    const std::string first = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    const std::string second = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
    for (const auto& [id, coins] : {std::pair{first, 100}, std::pair{second, 550}}) {
        ServicesWorld::WriteFile(world->AccountDirectory() / ("order-" + id + ".json"),
                                 Json{{"owner", ServicesWorld::Owner},
                                      {"productId", coins == 100 ? "fondant.coins.100" : "fondant.coins.550"},
                                      {"clientPurchaseId", id},
                                      {"coins", coins}}
                                     .dump());
    }
    ASSERT_TRUE(world->Raise("PurchaseVerified", Verified("t1", first)));
    ASSERT_TRUE(world->Raise("PurchaseVerified", Verified("t2", second, "fondant.coins.550")));
    // Before the game is entered there is no progress to credit, so both deliveries are held and
    // neither is finished yet.
    EXPECT_TRUE(world->ArgsOf("finishPurchase").empty());
    ASSERT_TRUE(world->Raise("BootstrapReady", "{}"));
    // Both held purchases are credited during the one BootstrapReady: 100 + 550 = 650.
    EXPECT_EQ(Coins(), Start + 650);
    EXPECT_EQ(Finished(), (std::vector<std::pair<std::string, bool>>{{"t1", true}, {"t2", true}}));
    EXPECT_TRUE(Toasts().empty()) << "the start-up screen takes no toasts";
    // Coins nobody saw arrive would look like a failed payment: the player is told once in the game.
    world->Frame(2);
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"100 coins from an earlier purchase",
                                                  "550 coins from an earlier purchase"}));
}

TEST_F(ServicesTest, RedeemChecksTheCodeBeforeAskingTheServer) {
    GameServices& services = Enter();
    std::vector<bool> results;
    services.GiftCompleted().AddListener([&](bool credited) { results.push_back(credited); });
    const std::string emoji = "\xF0\x9F\x8E\x81";  // two UTF-16 code units
    struct Case {
        std::string code;
        const char* toast;  // none: sent
    };
    // The limit is 128 UTF-16 code units, counted after trimming. 129 letters are too long, and so
    // are 65 emoji, as each takes two units and they make 130. The last entry is 128 letters with
    // white space round them and just fits.
    const Case cases[] = {
        {"   ", "Enter a gift code first"},
        {std::string(129, 'A'), "This gift code is not valid"},
        {[&] {
             std::string code;
             for (int i = 0; i < 65; ++i) {
                 code += emoji;
             }
             return code;
         }(),
         "This gift code is not valid"},
        {" \t" + std::string(128, 'B') + "\xE3\x80\x80", nullptr},
    };
    for (const Case& c : cases) {
        // Counted before the call, so that each refusal is shown to add exactly one toast.
        const size_t toasts = Toasts().size();
        services.Redeem(c.code);
        if (c.toast) {
            ASSERT_EQ(Toasts().size(), toasts + 1);
            EXPECT_EQ(Toasts().back(), c.toast);
        }
    }
    EXPECT_EQ(world->ArgsOf("redeemCode"), (std::vector<std::vector<std::string>>{{std::string(128, 'B')}}))
        << "trimmed, and 128 code units still go";
    EXPECT_TRUE(services.GiftBlocking());
    services.Redeem("OTHER");
    EXPECT_EQ(Toasts().back(), GameServices::RedeemFailed) << "one redemption at a time";
    // Three refused codes and the second redemption each report false at once. The code that was
    // sent is still waiting for its answer and has reported nothing.
    EXPECT_EQ(results, (std::vector<bool>{false, false, false, false}));
}

TEST_F(ServicesTest, RedeemedGiftIsCreditedThroughAReceiptThatGoesAfterwards) {
    GameServices& services = Enter();
    std::vector<bool> results;
    services.GiftCompleted().AddListener([&](bool credited) { results.push_back(credited); });
    services.Redeem("CANDY");
    ASSERT_TRUE(world->Raise("RedeemResult", Redeemed("gift-tx", R"({"1":30})")));
    EXPECT_EQ(Coins(), Start + 30);
    // Gifts are entered with the correlation redeem where purchases carry their id and product, so
    // one key cannot serve both.
    EXPECT_EQ(Ledger(), (Json{{"gift-tx", "redeem"}}));
    EXPECT_TRUE(world->AccountFiles("gift-").empty());
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Redeemed successfully", "coin +30"}));
    EXPECT_FALSE(services.GiftPending());

    // The same key again: already used, nothing more.
    services.Redeem("CANDY");
    // The server may answer again with a key that is already in the ledger. The player reads that
    // the code was used, and the receipt goes, as nothing is left to credit.
    ASSERT_TRUE(world->Raise("RedeemResult", Redeemed("gift-tx", R"({"1":30})")));
    EXPECT_EQ(Coins(), Start + 30);
    EXPECT_EQ(Toasts().back(), GameServices::AlreadyUsed);
    EXPECT_TRUE(world->AccountFiles("gift-").empty());

    // Not a redemption result at all.
    services.Redeem("CANDY");
    ASSERT_TRUE(world->Raise("RedeemResult", Redeemed("gift-2", R"({"1":30})", "purchase")));
    EXPECT_EQ(Toasts().back(), GameServices::RedeemFailed);
    EXPECT_TRUE(world->AccountFiles("gift-").empty());

    services.Redeem("CANDY");
    // The message chooses the wording here: EXPIRED has a text of its own instead of the general
    // failure.
    ASSERT_TRUE(
        world->Raise("RedeemResult", R"({"ok":false,"errorCode":"SERVER_REJECTED","message":"EXPIRED"})"));
    EXPECT_EQ(Toasts().back(), "This gift code has expired");
    ASSERT_TRUE(world->Raise("RedeemResult", Redeemed("late", R"({"1":5})")));
    EXPECT_EQ(Coins(), Start + 30) << "a result with nothing outstanding is ignored";
}

TEST_F(ServicesTest, GiftDeadlineFreesThePopupAndALateResultSaysTheCoinsArrived) {
    GameServices& services = Enter();
    std::vector<bool> results;
    services.GiftCompleted().AddListener([&](bool credited) { results.push_back(credited); });
    services.Redeem("CANDY");
    // Two states part at the deadline. GiftBlocking ends, so the popup is free again, while
    // GiftPending lasts until an answer comes and keeps a second code from being sent.
    world->engine->FastForwardUntil([&] { return !services.GiftBlocking(); }, 120);
    EXPECT_TRUE(services.GiftPending());
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(Toasts().back(), GameServices::GiftLater);
    EXPECT_EQ(world->Calls("redeliverOutstanding"), 1u) << "a committed claim is asked for again";
    services.Redeem("AGAIN");
    EXPECT_EQ(world->Calls("redeemCode"), 1u) << "still pending: no second code";

    const size_t toasts = Toasts().size();
    ASSERT_TRUE(world->Raise("RedeemResult", Redeemed("late-tx", R"({"1":40})")));
    EXPECT_EQ(Coins(), Start + 40);
    // The listener hears twice about one code: false at the time-out and once more when the late
    // result arrives.
    EXPECT_EQ(results.size(), 2u);
    ASSERT_EQ(Toasts().size(), toasts + 1) << "the player saw the time-out: one line that the coins came";
    EXPECT_EQ(Toasts().back(), "40 coins from your gift code");
    EXPECT_FALSE(services.GiftPending());
}

TEST_F(ServicesTest, AGiftWithoutCoinsKeepsItsReceiptForEveryLaterEntry) {
    GameServices& services = Enter();
    services.Redeem("CANDY");
    // The only reward is under key 7, which gives no coins, so there is nothing to credit. The
    // receipt stays, since the code has been spent and its gift is not settled.
    ASSERT_TRUE(world->Raise("RedeemResult", Redeemed("empty-tx", R"({"7":30})")));
    EXPECT_EQ(Toasts().back(), GameServices::InvalidReward);
    const auto receipts = world->AccountFiles("gift-");
    ASSERT_EQ(receipts.size(), 1u);
    const Json receipt = Json::parse(ServicesWorld::ReadFile(receipts[0]));
    EXPECT_EQ(receipt["owner"], ServicesWorld::Owner);
    EXPECT_EQ(receipt["session"], services.SessionId());
    EXPECT_EQ(receipt["status"], "pending");
    EXPECT_EQ(receipt["result"]["transactionKey"], "empty-tx");
    std::vector<std::string> members;
    // ordered_json keeps members in the order of the text, which is what allows the order in the
    // file to be compared.
    for (const auto& [name, value] : receipt.items()) {
        members.push_back(name);
    }
    EXPECT_EQ(members, (std::vector<std::string>{"owner", "session", "receivedAt", "status", "result"}));

    Restart();
    Enter();
    EXPECT_EQ(world->AccountFiles("gift-").size(), 1u) << "retried silently, still kept";
    EXPECT_TRUE(Toasts().empty());

    // A receipt whose key is already credited goes without a second credit.
    std::int64_t granted = 0;
    // Credits the receipt's key by hand with 9 coins. On the next entry the receipt finds its key
    // in the ledger and is removed, and the balance stays at 9 above the start.
    ASSERT_TRUE(GameServices::Instance()->Grant("empty-tx", "redeem", 9, granted));
    Restart();
    Enter();
    EXPECT_TRUE(world->AccountFiles("gift-").empty());
    EXPECT_EQ(Coins(), Start + 9);
}

// A gift the server committed comes again (next start, resume) until the game finishes it: a
// lost answer or a kill never spends a code without its coins, and the ledger counts it once.
TEST_F(ServicesTest, RedeliveredGiftsCountOnceAndTellThePlayer) {
    // Builds the usual result and adds the redelivery flag, which marks a gift that the host sends
    // without having been asked.
    const auto again = [](const std::string& key, int coins, const std::string& source = "redeem") {
        Json event = Json::parse(Redeemed(key, Json{{"rewards", {{"1", coins}}}}, source));
        event["redelivery"] = true;
        return event.dump();
    };
    GameServices* services = world->Start();
    ASSERT_NE(services, nullptr);
    ASSERT_TRUE(world->Raise("RedeemResult", again("early", 1500)));
    EXPECT_TRUE(world->ArgsOf("finishPurchase").empty()) << "waits for the game to be entered";
    ASSERT_TRUE(world->Raise("BootstrapReady", "{}"));
    EXPECT_EQ(Coins(), Start + 1500);
    EXPECT_EQ(Ledger(), (Json{{"early", "redeem"}}));
    world->Frame(2);
    EXPECT_EQ(Toasts(), std::vector<std::string>{"1,500 coins from your gift code"}) << "shown in the game";

    // Once more (the finish was lost): acknowledged, nothing more. A claim outstanding meanwhile
    // is not taken as answered.
    services->Redeem("CANDY");
    ASSERT_TRUE(world->Raise("RedeemResult", again("early", 1500)));
    EXPECT_EQ(Coins(), Start + 1500);
    EXPECT_TRUE(services->GiftBlocking());
    EXPECT_EQ(Finished(), (std::vector<std::pair<std::string, bool>>{{"early", true}, {"early", true}}));
    ASSERT_TRUE(world->Raise("RedeemResult", Redeemed("live", R"({"1":20})")));
    // 1500 from the redelivered gift and 20 from the claim make 1520.
    EXPECT_EQ(Coins(), Start + 1520);
    EXPECT_EQ(Finished().back(), (std::pair<std::string, bool>{"live", true})) << "a claim is finished too";
    EXPECT_TRUE(world->AccountFiles("gift-").empty());

    // Not this account's, or not a gift: left with the server.
    world->Bridge()->SetText("getUserId", "someone-else");
    ASSERT_TRUE(world->Raise("RedeemResult", again("theirs", 10)));
    world->Bridge()->SetText("getUserId", ServicesWorld::Owner);
    ASSERT_TRUE(world->Raise("RedeemResult", again("bought", 10, "purchase")));
    EXPECT_EQ(Coins(), Start + 1520);
    // The three are early twice and live once. The last two events are not finished at all, not
    // even with false.
    EXPECT_EQ(Finished().size(), 3u);
}

// A grant that would take the balance past 32 bits credits nothing and stays due; the player and
// the log hear of it once, not at every start, and it arrives once coins are spent.
TEST_F(ServicesTest, AGrantPastTheBalanceLimitIsHeldAndToldOnce) {
    GameServices& services = Enter();
    // This leaves room for 47 coins up to 2147483647, so neither the purchase of 100 nor the gift
    // of 1000 fits.
    PlayerProgress::SetInt("num_coins", 2147483600);
    const std::string id = BeginPurchase(services);
    ASSERT_TRUE(world->Raise("PurchaseVerified", Verified("big", id)));
    EXPECT_EQ(Coins(), 2147483600);
    EXPECT_EQ(Finished().back(), (std::pair<std::string, bool>{"big", false})) << "kept due";
    world->Frame();
    EXPECT_EQ(Toasts(), std::vector<std::string>{GameServices::BalanceFull}) << "not a payment failure";
    EXPECT_FALSE(services.ActivePurchase());

    services.Redeem("CANDY");
    ASSERT_TRUE(world->Raise("RedeemResult", Redeemed("gift", R"({"1":1000})")));
    EXPECT_EQ(Toasts().back(), GameServices::BalanceFull);
    EXPECT_EQ(Finished().back(), (std::pair<std::string, bool>{"gift", false}));
    EXPECT_EQ(world->AccountFiles("gift-").size(), 1u);
    // One warning for each held grant, the purchase and the gift.
    EXPECT_EQ(log.Count(Lumo::LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Warning, "Coins held"));

    // The next start: the receipt and both redeliveries are refused again, silently.
    Restart();
    // Cleared after the restart, so that the count of zero below speaks for the second run alone.
    log.Clear();
    Enter();
    Json purchase = Json::parse(Verified("big", id));
    purchase["redelivery"] = true;
    // refusedBefore marks a delivery that was turned down earlier. It silences the toast and the
    // warning but not the attempt, as the same events are credited further down.
    purchase["refusedBefore"] = true;
    Json gift = Json::parse(Redeemed("gift", R"({"1":1000})"));
    gift["redelivery"] = true;
    gift["refusedBefore"] = true;
    ASSERT_TRUE(world->Raise("PurchaseVerified", purchase.dump()));
    ASSERT_TRUE(world->Raise("RedeemResult", gift.dump()));
    // A pending finish is otherwise logged as a warning. For a key that is being held it is
    // expected, so it must stay silent.
    ASSERT_TRUE(world->Raise(
        "PurchaseFinished",
        R"({"transactionKey":"big","localHandled":false,"finalizationState":"FINALIZATION_PENDING"})"));
    world->Frame();
    EXPECT_EQ(Coins(), 2147483600);
    EXPECT_TRUE(Toasts().empty());
    EXPECT_EQ(log.Count(Lumo::LogLevel::Warning), 0u);

    // Coins spent: the next delivery credits.
    PlayerProgress::SetInt("num_coins", 100);
    ASSERT_TRUE(world->Raise("PurchaseVerified", purchase.dump()));
    ASSERT_TRUE(world->Raise("RedeemResult", gift.dump()));
    // 100 left after spending, 100 from the purchase and 1000 from the gift make 1200. The receipt
    // and the redelivery carry the same gift key, so the gift counts once.
    EXPECT_EQ(Coins(), 1200);
    EXPECT_EQ(Finished().back(), (std::pair<std::string, bool>{"gift", true}));
}

}  // namespace
