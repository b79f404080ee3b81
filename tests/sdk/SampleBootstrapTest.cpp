/*
 * Runs the sample host component through its life against a scripted device side: start from a
 * configuration file, purchase grants, cloud snapshots, store catalogs, logout and app
 * notifications. Events enter through Deliver, which waits for the device thread and then runs a
 * frame so that the sample can react. Results are read back from the calls the bridge recorded,
 * from the log and from snapshots built on the bridge's worker. Boot, or Start for the catalog
 * tests, has to come first because the helpers use the current bridge. Settings, the assets path
 * and the request delay outlive a single test, so the fixture sets them up and puts them back.
 */
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SdkFixture.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "sdk/json/JsonNode.h"
#include "sdk/samples/SampleLumoBootstrap.h"

using OstrelSDK::JsonNode;
using OstrelSDK::OstrelSdkLumo;
using OstrelSDK::SdkTestAccess;
using OstrelSDK::Samples::SampleLumoBootstrap;

namespace {

constexpr const char* Config = R"({"latencyMs":[0,0]})";
// Compared as text, so member order and spacing count as well as values. Its 120 coins are the
// base of the sums below, such as 120 + 50 = 170.
constexpr const char* FreshSnapshot =
    R"({"schemaVersion":1,"progress":{"curLevel":3,"maxLevel":3,"tutorialStep":5,"currentSkinIndex":0},)"
    R"("flags":{"noAds":false,"itemUnlockStates":{"skin_a":true},"skinStates":{"skin_a":2}},)"
    R"("wallet":{"coins":120,"itemCounts":{"booster_1":2},"savedAt":0},)"
    R"("processedTransactions":[],"processedGrants":[]})";

// Builds a PurchaseVerified payload. Verified("tx-1", {"gold":50}) gives
// {"transactionKey":"tx-1","source":"purchase","rewardJson":"{\"gold\":50}"}, and an empty reward
// leaves rewardJson out. The key is inserted as it is, so it must not contain characters that JSON
// has to escape.
std::string Verified(const std::string& key, const std::string& rewardJson) {
    std::string payload = R"({"transactionKey":")" + key + R"(","source":"purchase")";
    if (!rewardJson.empty()) {
        // The reward travels as a string that holds JSON, so dump() adds the quotes and escapes
        // those inside. Appending the raw text would make it an object, which PurchaseResult does
        // not accept as a reward.
        payload += R"(,"rewardJson":)" + OstrelSDK::JsonValue(rewardJson).dump();
    }
    return payload + "}";
}

// The sample on a headless engine with its own data and assets folders, started against the
// scripted bridge.
class SampleTest : public SdkTest {
protected:
    SampleTest() {
        // mkdtemp writes the final name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/fondant-sample-XXXXXX";
        root = ::mkdtemp(pattern);
        previousAssets = Lumo::Paths::AssetsPath();
        Lumo::Paths::SetAssetsPath(root / "assets");
        // The old engine has to be gone before the new one is built. Assigning alone would
        // construct the second while the first still exists.
        host.reset();
        host = std::make_unique<Lumo::HeadlessEngine>(root / "data");
        // Values loaded before the data folder changed would otherwise carry over into this test.
        Lumo::Settings::Reload();
        WriteConfig(Config);
    }
    ~SampleTest() override {
        // The delay is shared by the whole process and one test raises it to 6 seconds. Left in
        // place, it would slow the configuration read of every later test that boots the sample.
        Lumo::WebRequest::SetArtificialDelay(0);
        Lumo::Settings::Reload();
        Lumo::Paths::SetAssetsPath(previousAssets);
        // With an error code remove_all reports a failure without throwing, and an exception
        // leaving a destructor would end the test program.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    void WriteConfig(const std::string& text) {
        const auto file = root / "assets" / "StreamingAssets" / SampleLumoBootstrap::ConfigRelativePath;
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so the file is flushed and closed when this statement ends
        // and is complete before Boot reads it. Binary mode keeps the bytes as given.
        std::ofstream(file, std::ios::binary) << text;
    }

    // Creates the component and runs the frames its configuration read takes.
    SampleLumoBootstrap* Boot() {
        sample = Lumo::Object::Create("Sample")->AddComponent<SampleLumoBootstrap>();
        Frame(3);
        // Taken only after the frames have run, because no bridge exists until the configuration
        // has been read.
        bridge = bridges.Last();
        return sample;
    }

    // A process restart: the component and the facade go, the settings are read from disk again.
    void Restart() {
        // The component goes first and gets a frame to shut down, and only then is the facade it
        // registered with reset. After the reload only saved settings remain, and Boot picks up a
        // new component and a new bridge with no recorded calls.
        Lumo::Object::Destroy(sample->GetObject());
        Frame();
        SdkTestAccess::ResetFacade();
        Lumo::Settings::Reload();
        Boot();
    }

    void Deliver(const std::string& event, const std::string& payload) {
        bridge->RaiseEvent(event, payload);
        // The event has to get through the device thread before the frame runs, or the frame could
        // find nothing to handle. A failed ASSERT leaves only this helper, and the test body
        // carries on.
        ASSERT_TRUE(bridge->WaitIdle()) << "the device thread is stuck";
        Frame();
    }

    std::string Snapshot() {
        // The listener is fetched on the test thread and captured by value, so the worker does not
        // reach into the fixture. Await then blocks until the text is ready.
        auto built = bridge->OnWorker([l = bridge->SnapshotListener()] { return l->buildSnapshot(); });
        return Await(built);
    }
    void Apply(const std::string& dataJson) {
        auto applied =
            bridge->OnWorker([l = bridge->SnapshotListener(), dataJson] { l->applySnapshot(dataJson); });
        Await(applied);
    }
    bool Persistable() {
        auto answer =
            bridge->OnWorker([l = bridge->SnapshotListener()] { return l->hasPersistableData("{}"); });
        return Await(answer);
    }
    // The strict parser throws on a malformed snapshot. The lenient one would turn it into an
    // empty object and hide the cause.
    OstrelSDK::JsonValue SnapshotJson() { return JsonNode::ParseStrict(Snapshot()); }
    int Coins() { return SnapshotJson()["wallet"]["coins"].get<int>(); }

    // Gives the argument list of each call to one method, in call order, since the bridge was
    // created or its calls were last cleared.
    std::vector<std::vector<std::string>> CallsOf(const std::string& method) const {
        std::vector<std::vector<std::string>> found;
        for (const auto& call : bridge->Calls()) {
            if (call.method == method) {
                found.push_back(call.args);
            }
        }
        return found;
    }
    using Args = std::vector<std::vector<std::string>>;

    std::filesystem::path root;
    std::filesystem::path previousAssets;
    // Belongs to the engine object it was added to. The pointer is stale once that object is
    // destroyed, until Boot sets it again.
    SampleLumoBootstrap* sample = nullptr;
    std::shared_ptr<OstrelSDK::ScriptedBridge> bridge;
};

TEST_F(SampleTest, StartsTheSdkFromTheConfigurationFile) {
    Boot();
    ASSERT_NE(bridge, nullptr);
    // The whole list is compared, so an extra call or a different order fails. The last two calls
    // also show that the start goes on after the built-in UI turned out to be unavailable.
    EXPECT_EQ(bridge->CallNames(), (std::vector<std::string>{"attachLumo", "initialize", "installBuiltinUi",
                                                             "setSnapshotProvider", "bootstrap"}));
    EXPECT_EQ(CallsOf("initialize"), (Args{{Config}})) << "the file reaches the device side unchanged";
    EXPECT_EQ(SdkTestAccess::HandlerCount(), 1u);
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Warning,
                             "[OstrelSDK] built-in UI unavailable; host UI fallback is active."));
    EXPECT_EQ(sample->ConfigPath(),
              (root / "assets" / "StreamingAssets" / "config" / "ossdk_direct_config.json").string());

    // Set before the event is delivered, because the ready handler asks for the user id while it
    // handles that event.
    bridge->SetText("getUserId", "0123abcd");
    Deliver("BootstrapReady", "{}");
    Deliver("BootstrapExitRequested", "{}");
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Info, "[OstrelSDK] ready: 0123abcd"));
    EXPECT_TRUE(log.Contains("[OstrelSDK] exit requested — host decides the action"));
}

TEST_F(SampleTest, AMissingConfigurationStopsTheStart) {
    std::filesystem::remove_all(root / "assets");
    Boot();
    // The start stops before the facade creates a device side, so the failure leaves nothing to
    // undo.
    EXPECT_EQ(bridges.CreatedCount(), 0u);
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error,
                             "[OstrelSDK] config load failed: Streaming asset not found: "
                             "config/ossdk_direct_config.json"));
}

TEST_F(SampleTest, ASlowConfigurationTimesOutAfterFiveSecondsAndNothingStartsLater) {
    Lumo::WebRequest::SetArtificialDelay(6);
    Boot();
    // The 4.9 seconds here and the 0.2 after them bracket the five-second limit. The text "config
    // load" begins both the timeout and the failure message, so its absence rules out either one.
    host->RunFor(4.9);
    EXPECT_FALSE(log.Contains("config load"));
    host->RunFor(0.2);
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "[OstrelSDK] config load timed out; aborting bootstrap"));
    // By now about 8.1 seconds have passed, so the read delayed by 6 seconds has had time to
    // finish. Its late result must neither start the SDK nor log a second failure.
    host->RunFor(3);
    EXPECT_EQ(bridges.CreatedCount(), 0u);
    EXPECT_FALSE(log.Contains("config load failed"));
}

TEST_F(SampleTest, ARefusedInitializeRegistersNothing) {
    bridges.FailCreation("no device side");
    Boot();
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error,
                             "[OstrelSDK] initialization failed; check ossdk_direct_config.json"));
    EXPECT_EQ(SdkTestAccess::HandlerCount(), 0u)
        << "the facade's own failure event reaches no sample handler";
}

TEST_F(SampleTest, AFreshInstallHasTheBaselineSnapshot) {
    Boot();
    EXPECT_EQ(Snapshot(), FreshSnapshot);
    // A fresh install has a complete snapshot and still reports nothing worth keeping, so its
    // baseline values are not offered as saved progress.
    EXPECT_FALSE(Persistable());
    auto migrated =
        bridge->OnWorker([l = bridge->SnapshotListener()] { return l->migrateSnapshot("{\"a\":1}"); });
    EXPECT_EQ(Await(migrated), "{\"a\":1}");
}

TEST_F(SampleTest, AGoldRewardIsCreditedOnceAndFinishedEveryTime) {
    Boot();
    // With the stored stamp ahead of the clock, the new stamp can only come from the old one:
    // 9000000000000 becomes 9000000000001. The stamp therefore keeps rising even when the clock is
    // behind.
    Lumo::Settings::SetString("ossdk_sample.savedAt", "9000000000000");  // later than the clock
    Deliver("PurchaseVerified", Verified("tx-1", R"({"gold":50})"));
    const auto after = SnapshotJson();
    EXPECT_EQ(after["wallet"]["coins"], 170);
    EXPECT_EQ(after["wallet"]["savedAt"], 9000000000001);
    EXPECT_EQ(after["processedTransactions"], OstrelSDK::JsonValue::array({"tx-1"}));
    EXPECT_TRUE(log.Contains(R"([OstrelSDK] grant reward handled=True: {"gold":50})"));
    EXPECT_EQ(CallsOf("finishPurchase"), (Args{{"tx-1", "true"}}));
    EXPECT_EQ(CallsOf("saveCloudNow"), (Args{{"purchase_result"}}));
    EXPECT_TRUE(Persistable());

    // A repeat is finished again but neither credited nor saved, so a purchase whose first finish
    // got lost can still be closed without paying twice.
    Deliver("PurchaseVerified", Verified("tx-1", R"({"gold":50})"));
    EXPECT_EQ(Coins(), 170);
    EXPECT_EQ(CallsOf("finishPurchase").size(), 2u);
    EXPECT_EQ(CallsOf("saveCloudNow").size(), 1u) << "a repeat only finishes";

    Restart();  // the in-memory set is gone; the stored list still knows the key
    Deliver("PurchaseVerified", Verified("tx-1", R"({"gold":50})"));
    EXPECT_EQ(Coins(), 170);
    // The restarted sample talks to a new bridge, so the list holds just this one call and not the
    // two made earlier.
    EXPECT_EQ(CallsOf("finishPurchase"), (Args{{"tx-1", "true"}}));
}

TEST_F(SampleTest, EveryRewardIsReadFromItsGoldAndCountsAsProcessed) {
    struct Case {
        const char* reward;
        int coins;
    };
    // Only a positive number in "gold" adds coins. 12.9 is cut to 12, giving 132, and 1e12 stops
    // at 2147483647, the largest 32-bit int, instead of wrapping. The rewards that add nothing
    // still mark their key as processed and are finished.
    const Case cases[] = {
        {"", 120},
        {R"({"rewards":{"1":500}})", 120},
        {R"({"gold":0})", 120},
        {R"({"gold":-5})", 120},
        {R"({"gold":"50"})", 120},
        {"not json", 120},
        {R"({"gold":12.9})", 132},
        {R"({"gold":1e12})", 2147483647},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reward);
        // Clears the coins and processed keys of the previous case before the sample starts, so
        // every case counts from 120 coins and an empty list.
        Lumo::Settings::DeleteAll();
        Boot();
        const std::string key = "tx-" + std::to_string(++n);
        Deliver("PurchaseVerified", Verified(key, c.reward));
        EXPECT_EQ(Coins(), c.coins);
        EXPECT_EQ(SnapshotJson()["processedTransactions"], OstrelSDK::JsonValue::array({key}));
        EXPECT_EQ(CallsOf("finishPurchase"), (Args{{key, "true"}}));
        // Same shutdown order as in Restart. The next pass boots the sample itself, and a
        // component left alive here would handle its events too.
        Lumo::Object::Destroy(sample->GetObject());
        Frame();
        SdkTestAccess::ResetFacade();
    }
}

TEST_F(SampleTest, AGrantResultIsDeduplicatedByItsGrantId) {
    Boot();
    Deliver("ServerGrantResult", R"({"grantId":"g1","transactionKey":"t1","projection":{"coins":5}})");
    EXPECT_TRUE(log.Contains(R"([OstrelSDK] refresh projection: {"coins":5})"));
    // A new grant id is processed although t1 was seen before. The third event repeats g1 under a
    // new transaction and is skipped, so the grant id alone decides.
    Deliver("ServerGrantResult", R"({"grantId":"g2","transactionKey":"t1"})");
    // The first grant already logged a projection refresh, and without clearing the check below
    // would find that older line.
    log.Clear();
    Deliver("ServerGrantResult", R"({"grantId":"g1","transactionKey":"t2"})");
    EXPECT_FALSE(log.Contains("refresh projection"));
    // Each of the three events finishes its transaction, while only the two with new grant ids
    // save to the cloud.
    EXPECT_EQ(CallsOf("finishPurchase"), (Args{{"t1", "true"}, {"t1", "true"}, {"t2", "true"}}));
    EXPECT_EQ(CallsOf("saveCloudNow").size(), 2u);
    EXPECT_EQ(Coins(), 120) << "a grant result credits nothing itself";
}

TEST_F(SampleTest, AnUnstorableRewardIsLeftUnfinished) {
    Boot();
    Deliver("PurchaseVerified", Verified("", R"({"gold":50})"));
    // An empty key and a key with a semicolon are refused, the same two forms that applying a
    // snapshot drops from its lists. With no key to store, a later delivery could not be
    // recognised as a repeat, so nothing is credited or finished.
    Deliver("PurchaseVerified", Verified("a;b", R"({"gold":50})"));
    EXPECT_TRUE(log.Contains(R"([OstrelSDK] grant reward handled=False: {"gold":50})"));
    EXPECT_TRUE(CallsOf("finishPurchase").empty());
    EXPECT_EQ(Snapshot(), FreshSnapshot);

    // A settings file that cannot be written: nothing is credited in memory either, and the
    // redelivery after the disk recovers credits exactly once.
    const auto blocker = root / "data" / "settings.json.tmp";
    // A directory at the path of the temporary settings file keeps that file from being opened for
    // writing, so the save fails.
    std::filesystem::create_directories(blocker);
    Deliver("PurchaseVerified", Verified("tx-9", R"({"gold":50})"));
    EXPECT_TRUE(CallsOf("finishPurchase").empty());
    EXPECT_EQ(Snapshot(), FreshSnapshot);
    std::filesystem::remove(blocker);
    // The same key is credited this time, so the failed attempt must not have left it in the
    // in-memory set of processed keys.
    Deliver("PurchaseVerified", Verified("tx-9", R"({"gold":50})"));
    EXPECT_EQ(CallsOf("finishPurchase"), (Args{{"tx-9", "true"}}));
    // Drops the values held in memory, so the 170 coins below can only have come from the file.
    Lumo::Settings::Reload();
    EXPECT_EQ(Coins(), 170) << "the credit is on disk";
}

TEST_F(SampleTest, ApplySnapshotCopiesWhatIsPresentAndCoercesTypes) {
    Boot();
    Apply(
        R"({"progress":{"curLevel":"7","maxLevel":9.8},"flags":{"noAds":1,"itemUnlockStates":{"skin_a":false}},)"
        R"("wallet":{"coins":300,"savedAt":1735000000123},"processedTransactions":["a","","a",5,null,"x;y","b"],)"
        R"("processedGrants":"g1"})");
    const auto applied = SnapshotJson();
    // A member that is present with the wrong type is still written, as 0, and does not keep the
    // old level 3. Only absent members keep what was stored.
    EXPECT_EQ(applied["progress"]["curLevel"], 0) << "a string is no number";
    EXPECT_EQ(applied["progress"]["maxLevel"], 9);
    EXPECT_EQ(applied["progress"]["tutorialStep"], 5) << "absent members keep their entries";
    EXPECT_EQ(applied["flags"]["noAds"], false) << "only the boolean true is true";
    EXPECT_EQ(applied["flags"]["itemUnlockStates"]["skin_a"], false);
    EXPECT_EQ(applied["flags"]["skinStates"]["skin_a"], 2);
    EXPECT_EQ(applied["wallet"]["coins"], 300);
    EXPECT_EQ(applied["wallet"]["itemCounts"]["booster_1"], 2) << "an absent parent keeps its entries";
    // Applying takes the stamp from the snapshot as it is, unlike a purchase, which moves it on.
    EXPECT_EQ(applied["wallet"]["savedAt"], 1735000000123);
    // From "a", "", "a", 5, null, "x;y", "b" the empty text, the second "a", the null and the item
    // with a semicolon are dropped, and the number 5 becomes the text "5". The order of the rest
    // is kept.
    EXPECT_EQ(applied["processedTransactions"], OstrelSDK::JsonValue::array({"a", "5", "b"}));
    EXPECT_EQ(applied["processedGrants"], OstrelSDK::JsonValue::array()) << "a non-array leaves the list";
    EXPECT_TRUE(Persistable());

    // An empty array replaces the list, whereas the mistyped processedGrants above left its list
    // alone. Clearing a list therefore takes an explicit [].
    Apply(R"({"flags":{"noAds":true},"processedTransactions":[]})");
    EXPECT_EQ(SnapshotJson()["flags"]["noAds"], true);
    EXPECT_EQ(SnapshotJson()["processedTransactions"], OstrelSDK::JsonValue::array());

    Lumo::Settings::Reload();
    EXPECT_EQ(SnapshotJson()["wallet"]["coins"], 300) << "the apply is saved";
}

TEST_F(SampleTest, ListItemsAreEscapedSoTheSnapshotStaysReadable) {
    Boot();
    Apply(R"({"processedTransactions":["q\"b\\s","line\nbreak"]})");
    const std::string text = Snapshot();
    EXPECT_NE(text.find(R"(["q\"b\\s","line\u000abreak"])"), std::string::npos) << text;
    EXPECT_EQ(JsonNode::ParseStrict(text)["processedTransactions"][1], "line\nbreak");
}

TEST_F(SampleTest, ConsumableCatalogsAreFilteredOrRejectedWhole) {
    // The catalog functions are static and need a running SDK but no sample component. Boot is not
    // used, so the bridge has to be picked up by hand.
    Start();
    bridge = bridges.Last();
    struct Case {
        const char* catalog;
        bool accepted;
        const char* registered;  // none when nothing may be registered
    };
    // In the first catalog, coins_100 passes because a missing "enabled" counts as true, while the
    // text "true" does not. A non-consumable is valid but left out. An unknown kind or an empty or
    // missing id rejects the whole catalog, even when that entry is disabled.
    const Case cases[] = {
        {R"({"products":[{"productId":"coins_100","productKind":"consumable"},)"
         R"({"productId":"no_ads","productKind":"non_consumable"},)"
         R"({"productId":"coins_500","productKind":"consumable","enabled":false},)"
         R"({"productId":"coins_900","productKind":"consumable","enabled":"true"},)"
         R"({"productId":"q\"b\\s","productKind":"consumable","enabled":true}]})",
         true,
         R"([{"productId":"coins_100","productKind":"consumable"},{"productId":"q\"b\\s","productKind":"consumable"}])"},
        {"", true, "[]"},
        {R"({"other":1})", true, "[]"},
        {R"({"products":[{"productId":"a","productKind":"consumable"},{"productId":"p","productKind":"subscription"}]})",
         false, nullptr},
        {R"({"products":[{"productId":"","productKind":"consumable","enabled":false}]})", false, nullptr},
        {R"({"products":[{"productKind":"consumable"}]})", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.catalog);
        bridge->ClearCalls();
        log.Clear();
        EXPECT_EQ(SampleLumoBootstrap::RegisterConsumableProductsFromCatalog(c.catalog), c.accepted);
        if (c.registered) {
            // A catalog without products still registers an empty list, unlike a rejected one,
            // which makes no call and leaves the earlier registration in force.
            EXPECT_EQ(CallsOf("registerConsumableProducts"), (Args{{c.registered}}));
        } else {
            EXPECT_TRUE(CallsOf("registerConsumableProducts").empty());
            EXPECT_TRUE(log.Contains(Lumo::LogLevel::Warning,
                                     "[OstrelSDK] store snapshot rejected; keeping the previous catalog: "
                                     "invalid store product entry"));
        }
    }
}

TEST_F(SampleTest, CatalogSnapshotsPreferRemoteThenCacheThenFallback) {
    Start();
    bridge = bridges.Last();
    const std::string remote = R"({"products":[{"productId":"remote","productKind":"consumable"}]})";
    const std::string fallback = R"({"products":[{"productId":"local","productKind":"consumable"}]})";
    const std::string bad = R"({"products":[{"productId":"x","productKind":"subscription"}]})";
    // Returns the list registered last and clears the recorded calls, so each check sees only the
    // effect of the step just before it.
    const auto registered = [&] {
        const auto calls = CallsOf("registerConsumableProducts");
        bridge->ClearCalls();
        return calls.empty() ? std::string("(none)") : calls.back().front();
    };

    EXPECT_TRUE(SampleLumoBootstrap::ApplyStoreCatalogSnapshot("", fallback));
    EXPECT_EQ(registered(), R"([{"productId":"local","productKind":"consumable"}])");
    // Neither text holds a product list, so the result is empty. If the fallback of the first step
    // had been cached, "local" would have come back here.
    EXPECT_TRUE(SampleLumoBootstrap::ApplyStoreCatalogSnapshot("{}", "not json"));
    EXPECT_EQ(registered(), "[]");

    EXPECT_TRUE(SampleLumoBootstrap::ApplyStoreCatalogSnapshot(remote, fallback));
    EXPECT_EQ(registered(), R"([{"productId":"remote","productKind":"consumable"}])");
    Lumo::Settings::Reload();
    EXPECT_EQ(Lumo::Settings::GetString(SampleLumoBootstrap::StoreCatalogCacheKey), remote) << "saved";

    // An error body without a product list counts as no remote catalog, so the copy cached in the
    // step before is used ahead of the fallback.
    EXPECT_TRUE(SampleLumoBootstrap::ApplyStoreCatalogSnapshot("{\"httpStatus\":500}", fallback));
    EXPECT_EQ(registered(), R"([{"productId":"remote","productKind":"consumable"}])") << "the cache wins";

    // A remote catalog with an invalid entry ends the attempt: neither the cache nor the fallback
    // is registered in its place.
    EXPECT_FALSE(SampleLumoBootstrap::ApplyStoreCatalogSnapshot(bad, fallback));
    EXPECT_EQ(registered(), "(none)");
    EXPECT_EQ(Lumo::Settings::GetString(SampleLumoBootstrap::StoreCatalogCacheKey), remote)
        << "a rejected catalog never becomes the cached one";
}

TEST_F(SampleTest, LogoutRestartsTheSdkOnlyWhenTheAccountIsGone) {
    Boot();
    bridge->SetBool("signOutAndRestart", true);
    sample->RequestLogout();
    EXPECT_EQ(bridge->CallNames().back(), "signOutAndRestart");
    // When the device side reports success it handles the restart itself, so the sample does not
    // need to ask whether an account is left.
    EXPECT_EQ(bridge->CountOf("isSignedIn"), 0u);

    bridge->SetBool("signOutAndRestart", false);
    bridge->SetBool("isSignedIn", true);
    sample->RequestLogout();
    Frame(3);
    EXPECT_TRUE(
        log.Contains(Lumo::LogLevel::Warning, "[OstrelSDK] sign out failed; the current account is kept"));
    EXPECT_EQ(bridges.CreatedCount(), 1u);
    EXPECT_EQ(SdkTestAccess::HandlerCount(), 1u);

    // The sign-out call still reports failure but no account remains. Staying put would leave the
    // SDK running without a user, so the sample starts it again.
    bridge->SetBool("isSignedIn", false);
    sample->RequestLogout();
    sample->RequestLogout();  // a second request during the reload starts no second SDK
    Frame(3);
    // Stops the test if the reload did not happen, because the checks after it read the bridge of
    // the second SDK.
    ASSERT_EQ(bridges.CreatedCount(), 2u);
    EXPECT_EQ(bridges.Last()->CountOf("bootstrap"), 1u);
    EXPECT_EQ(SdkTestAccess::HandlerCount(), 1u) << "the old registration went with the old SDK";
}

TEST_F(SampleTest, AppNotificationsReachTheDeviceSide) {
    Boot();
    bridge->ClearCalls();
    Lumo::Engine& engine = host->GetEngine();
    engine.NotifyFocus(true);
    engine.NotifyFocus(false);
    engine.NotifyPause(true);
    engine.NotifyPause(false);
    engine.NotifyQuit();
    // Gaining focus adds no call and losing it gives onHostPause. Pausing gives onHostPause and
    // onHostStop, resuming gives onHostResume, and quitting runs through onHostPause, onHostStop
    // and onHostDestroy in that order.
    EXPECT_EQ(bridge->CallNames(),
              (std::vector<std::string>{"onHostPause", "onHostPause", "onHostStop", "onHostResume",
                                        "onHostPause", "onHostStop", "onHostDestroy"}));
    // Destroying the component has to take its event handler with it, or the facade would go on
    // calling into an object that no longer exists.
    Lumo::Object::Destroy(sample->GetObject());
    Frame();
    EXPECT_EQ(SdkTestAccess::HandlerCount(), 0u);
}

}  // namespace
