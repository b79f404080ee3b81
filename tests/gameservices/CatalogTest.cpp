/*
 * Exercises store catalog loading, coin reward reading and the wording of gift errors, first on
 * the classes directly and then through running services. The catalog cases assemble JSON text
 * with small string helpers, pass it to Accept and compare the item list, the number of change
 * notices and the cache file, so a refusal must leave them as they were. The fetch case wraps the
 * same documents in a response envelope, answers requests by hand and advances engine time,
 * judging retries by the count of requests.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <tuple>

#include "ServicesTest.h"
#include "engine/Log.h"
#include "services/CoinRewards.h"
#include "services/StoreCatalog.h"

namespace {

using Fondant::Game::Common::CoinIcon;

// Both arguments are pasted in unescaped: id must be valid inside a JSON string, and rest must be
// JSON members without a leading comma. Row("p7") gives
// {"productId":"p7","rewards":{"1":100},"coinIcon":"Large"}.
std::string Row(const std::string& id,
                const std::string& rest = R"("rewards":{"1":100},"coinIcon":"Large")") {
    return R"({"productId":")" + id + R"(",)" + rest + "}";
}

// Compares the whole message, so an entry that merely contains the text is not counted.
int CountOf(const Lumo::LogCapture& log, std::string_view message) {
    int count = 0;
    for (const Lumo::LogEntry& entry : log.Entries()) {
        count += entry.message == message ? 1 : 0;
    }
    return count;
}

// Expects rows already joined with commas, as in Row("a") + "," + Row("b"); the text is not
// checked here, which lets callers insert a broken row.
std::string Document(int revision, const std::string& rows) {
    return R"({"revision":)" + std::to_string(revision) + R"(,"iap":[)" + rows + "]}";
}

// Gives a test its own temporary assets and data directories, so a cache file written by one test
// cannot be read by another.
class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place; a pointer to a
        // literal would not do.
        char pattern[] = "/tmp/fondant-catalog-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        ServicesWorld::PrepareAssets(root);
        // The assets path outlives this fixture, so the old value has to be read before it is
        // replaced and put back in TearDown.
        previousAssets = Lumo::Paths::AssetsPath();
        Lumo::Paths::SetAssetsPath(root / "assets");
        engine = std::make_unique<Lumo::HeadlessEngine>(root / "data");
    }
    void TearDown() override {
        // The engine was given a directory under root, so it goes first, before the tree is
        // deleted.
        engine.reset();
        Lumo::Paths::SetAssetsPath(previousAssets);
        std::filesystem::remove_all(root);
    }
    // Must name the same data directory that SetUp hands to the engine, or the tests would look at
    // a file the catalog does not use.
    std::filesystem::path CacheFile() const { return root / "data" / StoreCatalog::CacheFileName; }

    std::filesystem::path root;
    std::filesystem::path previousAssets;
    std::unique_ptr<Lumo::HeadlessEngine> engine;
    // Captures from before SetUp until the test ends, so warnings logged while a catalog is being
    // constructed can be checked too.
    Lumo::LogCapture log;
};

TEST_F(CatalogTest, StartsFromTheShippedFallbackThenTheCache) {
    {
        // The cache is read at construction, so this catalog is closed off in its own block and a
        // second one is built once the file exists.
        StoreCatalog catalog;
        ASSERT_EQ(catalog.Items().size(), 6u);
        EXPECT_EQ(catalog.Items()[0].storeId, "fondant.coins.100");
        EXPECT_EQ(catalog.Items()[0].numCoins, 100);
        EXPECT_EQ(catalog.Items()[0].usdPriceCents, 99);
        EXPECT_FALSE(catalog.Accepted()) << "the fallback never becomes the accepted document";
    }
    // Revision 0 is enough for a cached document, and its single row replaces the six shipped ones
    // instead of joining them.
    ServicesWorld::WriteFile(CacheFile(),
                             Document(0, Row("cached", R"("rewards":{"1":7},"coinIcon":"Small")")));
    StoreCatalog catalog;
    ASSERT_EQ(catalog.Items().size(), 1u);
    EXPECT_EQ(catalog.Items()[0].storeId, "cached");
    EXPECT_EQ(catalog.Items()[0].coinIcon, CoinIcon::Small);
    EXPECT_EQ(catalog.Items()[0].usdPriceCents, 0) << "a missing price reads as 0";
}

TEST_F(CatalogTest, OneBadRowRefusesTheWholeDocument) {
    // The cases cover wrong types, ranges, names and duplicates. For example, 2147483648 is one
    // above the 32-bit maximum, an explicit price of 0 is refused although a missing one reads as
    // 0, and the overlong tag has 30 characters. The last two entries are a pair of rows sharing
    // an id and a valid JSON string where an object belongs.
    const std::string rows[] = {
        R"({"productId":"a","rewards":{"1":100,"2":5},"coinIcon":"Large"})",
        R"({"productId":"a","rewards":{"1":0},"coinIcon":"Large"})",
        R"({"productId":"a","rewards":{"2":100},"coinIcon":"Large"})",
        R"({"productId":"a","rewards":{"1":"100"},"coinIcon":"Large"})",
        R"({"productId":"a","rewards":{"1":2147483648},"coinIcon":"Large"})",
        R"({"productId":"a","rewards":{"1":1.5},"coinIcon":"Large"})",
        R"({"productId":"a","rewards":{"1":100},"coinIcon":"large"})",
        R"({"productId":"a","rewards":{"1":100},"coinIcon":"4"})",
        R"({"productId":"a","rewards":{"1":100},"coinIcon":4})",
        R"({"productId":"a","rewards":{"1":100},"coinIcon":"Large,Small"})",
        R"({"productId":"a","rewards":{"1":100},"coinIcon":"Large","usdPriceCents":0})",
        R"({"productId":"a","rewards":{"1":100},"coinIcon":"Large","usdPriceCents":-5})",
        R"({"productId":" ","rewards":{"1":100},"coinIcon":"Large"})",
        R"({"productId":"\u00a0\u2003","rewards":{"1":100},"coinIcon":"Large"})",  // Unicode spaces
        R"({"rewards":{"1":100},"coinIcon":"Large"})",
        R"({"productId":"a","productId":"b","rewards":{"1":100},"coinIcon":"Large"})",
        R"({"productId":"a","rewards":{"1":100},"coinIcon":"Large","tag":5})",
        R"({"productId":"a","rewards":{"1":100},"coinIcon":"Large","tag":" "})",
        R"({"productId":"a","rewards":{"1":100},"coinIcon":"Large","tag":"Best\nvalue"})",
        R"({"productId":"a","rewards":{"1":100},"coinIcon":"Large","tag":"A label far too long for a row"})",
        Row("dup") + "," + Row("dup"),
        R"("not a row")",
    };
    for (const std::string& bad : rows) {
        // A new catalog for each case keeps the starting list at the shipped six, whatever the
        // case before it did.
        StoreCatalog catalog;
        int changes = 0;
        catalog.Changed.AddListener([&] { ++changes; });
        // The bad row follows a good one, so code that merely skipped bad rows would end with one
        // item and one change notice, and fail the checks below.
        EXPECT_FALSE(catalog.Accept(Document(1, Row("good") + "," + bad), true, true)) << bad;
        EXPECT_EQ(catalog.Items().size(), 6u) << "the previous list stays: " << bad;
        EXPECT_EQ(changes, 0);
        // The last argument asked for a save, so this shows that the refusal comes before the
        // cache is touched.
        EXPECT_FALSE(std::filesystem::exists(CacheFile()));
    }
}

// The tag is optional: rows without one read as before, and one within the rule reaches the shop.
TEST_F(CatalogTest, ARowsTagReachesItsOffer) {
    StoreCatalog catalog;
    const std::string tagged = R"({"productId":"big","rewards":{"1":9000},"coinIcon":"Large","tag":"Best value"})";
    // In UTF-8 this takes 25 bytes, since è needs two, so a limit of 24 counted in bytes would
    // wrongly refuse it.
    const std::string longest = R"({"productId":"long","rewards":{"1":9},"coinIcon":"Small","tag":"Très bonne affaire ici !"})";
    ASSERT_TRUE(catalog.Accept(Document(3, Row("plain") + "," + tagged + "," + longest), true, true));
    ASSERT_EQ(catalog.Items().size(), 3u);
    EXPECT_EQ(catalog.Items()[0].tag, "");
    EXPECT_EQ(catalog.Items()[1].tag, "Best value");
    EXPECT_EQ(catalog.Items()[2].tag, "Très bonne affaire ici !") << "24 characters, more bytes";
}

TEST_F(CatalogTest, ServerDocumentsOnlyMoveForward) {
    StoreCatalog catalog;
    int changes = 0;
    catalog.Changed.AddListener([&] { ++changes; });
    // Written by hand because Document has no place for the extra "note" member, which must
    // survive into the cache although the item list does not use it.
    const std::string seven = R"({"revision":7,"note":"kept","iap":[)" + Row("p7") + "]}";
    ASSERT_TRUE(catalog.Accept(seven, true, true));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ServicesWorld::ReadFile(CacheFile()), seven) << "cached as it came, members in order";

    // The same revision answers whether it is the same document, members in any order.
    EXPECT_TRUE(catalog.Accept(R"({"iap":[{"coinIcon":"Large","rewards":{"1":100},"productId":"p7"}],)"
                               R"("note":"kept","revision":7})",
                               true, true));
    // An equal revision with different content is refused just like a lower one; only identical
    // content makes a repeated 7 succeed.
    EXPECT_FALSE(catalog.Accept(Document(7, Row("other")), true, true));
    EXPECT_FALSE(catalog.Accept(Document(6, Row("older")), true, true));
    // Still 1 even though the reordered copy returned true: accepting a document already held is
    // not a change.
    EXPECT_EQ(changes, 1) << "neither raises Changed";
    EXPECT_EQ(catalog.Items()[0].storeId, "p7");

    // Three of these carry 8, in one case as a string, so being older than 7 cannot explain their
    // refusal. The valid revision 8 accepted afterwards shows that a refused document does not use
    // up its number.
    for (const char* bad : {R"({"iap":[]})", R"({"revision":-1,"iap":[]})", R"({"revision":"8","iap":[]})",
                            R"({"revision":8})", R"({"revision":8,"iap":{}})", "[]", "{"}) {
        EXPECT_FALSE(catalog.Accept(bad, true, true)) << bad;
    }
    ASSERT_TRUE(catalog.Accept(Document(8, Row("p8")), true, false));
    EXPECT_EQ(changes, 2);
    EXPECT_NE(ServicesWorld::ReadFile(CacheFile()).find("p7"), std::string::npos)
        << "save false leaves the cache";
}

TEST_F(CatalogTest, UnreadableCacheOnlyWarns) {
    // File permissions would not stop a test run as root, whereas a directory cannot be read as a
    // file by any user.
    std::filesystem::create_directories(CacheFile());  // a directory where the file should be
    StoreCatalog catalog;
    EXPECT_EQ(catalog.Items().size(), 6u);
    EXPECT_TRUE(log.Contains("Store cache unavailable"));
    EXPECT_TRUE(catalog.Accept(Document(1, Row("p1")), true, true)) << "a failed cache write still accepts";
    EXPECT_TRUE(log.Contains("Store cache write failed"));
    EXPECT_EQ(catalog.Items()[0].storeId, "p1");
}

TEST(StoreCatalogInteger, AcceptsOnlyWhole32BitNumbers) {
    struct Case {
        const char* json;
        bool ok;
        std::int32_t value;
    };
    // The limits are tested on both sides: 2147483647 passes and 2147483648 does not. 1.0 fails
    // although its value is whole, because the parser stores it as a floating-point number.
    const Case cases[] = {{"0", true, 0},
                          {"-2147483648", true, INT32_MIN},
                          {"2147483647", true, INT32_MAX},
                          {"2147483648", false, 0},
                          {"1.0", false, 0},
                          {"\"5\"", false, 0},
                          {"true", false, 0},
                          {"null", false, 0}};
    for (const Case& c : cases) {
        const auto token = StoreCatalog::Document::parse(c.json);
        // Starts at a value no case expects, so a failing call that left the output alone would
        // show up as 99 instead of 0.
        std::int32_t number = 99;
        EXPECT_EQ(StoreCatalog::Integer(&token, number), c.ok) << c.json;
        EXPECT_EQ(number, c.value) << c.json;
    }
    std::int32_t number = 99;
    EXPECT_FALSE(StoreCatalog::Integer(nullptr, number));
    EXPECT_EQ(number, 0);
}

TEST(CoinRewardsTest, SumsOnlyWholePositiveCoinEntries) {
    struct Case {
        const char* json;  // the reward description as it appears in an event
        std::int64_t coins;
        int skipped;  // "Skipped unsupported coin reward entry" warnings
    };
    // Coins are the entries under id 1, given as a number or a string, so 20 and 5 add up to 25.
    // Another id, such as "7", adds nothing and costs one warning. When "rewards" and "item_map"
    // are both present only "rewards" counts: 9, not 13. In a list, an empty object or a
    // non-object is passed over silently, but a count without an id is warned about.
    const Case cases[] = {
        {"null", 0, 0},
        {R"("")", 0, 0},
        {R"("   ")", 0, 0},
        {R"("{\"rewards\":{\"1\":50}}")", 50, 0},
        {R"([{"item_id":1,"item_count":20},{"item_id":"1","item_count":5}])", 25, 0},
        {R"({"1":10,"7":3})", 10, 1},
        {R"({"item_map":{"1":4},"rewards":{"1":9}})", 9, 0},
        {R"({"itemMap":{"1":4}})", 4, 0},
        {R"({"items":[{"item_id":"1","item_count":6},{},5,"x"]})", 6, 0},
        {R"({"1":2147483647,"2":1})", 2147483647, 1},
        {R"({"1":0})", 0, 1},
        {R"({"1":-3})", 0, 1},
        {R"({"1":"10"})", 0, 1},
        {R"({"1":1.5})", 0, 1},
        {R"([{"item_count":5}])", 0, 1},
    };
    for (const Case& c : cases) {
        // A capture per case keeps the warning counts from adding up across the table.
        Lumo::LogCapture log;
        const auto token = nlohmann::ordered_json::parse(c.json);
        EXPECT_EQ(CoinRewards::Read(&token), c.coins) << c.json;
        EXPECT_EQ(CountOf(log, "Skipped unsupported coin reward entry"), c.skipped) << c.json;
    }
    EXPECT_EQ(CoinRewards::Read(nullptr), 0);
    Lumo::LogCapture log;
    // This parse succeeds, since the input is a valid JSON string; it is the text inside that is
    // broken, so the failure happens within Read.
    const auto broken = nlohmann::ordered_json::parse(R"("{not json")");
    EXPECT_EQ(CoinRewards::Read(&broken), 0);
    EXPECT_TRUE(log.Contains("Invalid additional reward JSON"));
}

TEST(GiftErrorTest, MapsServerErrorsToPlayerMessages) {
    struct Case {
        const char* error;  // null: none
        const char* message;
        const char* shown;
    };
    const char* network = "Network error. Please check your connection and try again";
    const char* invalid = "This gift code is not valid";
    const char* ended = "This gift code event has ended";
    const char* enter = "Enter a gift code first";
    // The error code is matched first and exactly, so lower-case "network_error" ends in the
    // general failure. For SERVER_REJECTED the text decides, whatever its case: "EXPIRED" still
    // matches. The word "limit" alone is not enough for the already-used message, as "usage limit"
    // shows. Without an error code, even the text "expired" is not used.
    const Case cases[] = {
        {"NETWORK_ERROR", nullptr, network},
        {"AUTH_NETWORK", "x", network},
        {"EMPTY_INPUT", "code too long", invalid},
        {"EMPTY_INPUT", "Too Long", enter},
        {"REDEEM_INVALID_CODE", nullptr, invalid},
        {"ACTIVITY_UNAVAILABLE", nullptr, ended},
        {"SERVER_REJECTED", "You have reached the limit", GameServices::AlreadyUsed},
        {"SERVER_REJECTED", "已达到该兑换码的使用上限", GameServices::AlreadyUsed},
        {"SERVER_REJECTED", "Code EXPIRED yesterday", "This gift code has expired"},
        {"SERVER_REJECTED", "已过期", "This gift code has expired"},
        {"SERVER_REJECTED", "event closed", ended},
        {"SERVER_REJECTED", "活动已结束", ended},
        {"SERVER_REJECTED", "usage limit", invalid},
        {"SERVER_REJECTED", "不存在", invalid},
        {"SERVER_REJECTED", "EMPTY code", enter},
        {"SERVER_REJECTED", nullptr, GameServices::RedeemFailed},
        {"network_error", nullptr, GameServices::RedeemFailed},
        {nullptr, "expired", GameServices::RedeemFailed},
    };
    for (const Case& c : cases) {
        // Null has to become an empty optional here, because building a std::string from a null
        // pointer is undefined.
        const auto text = [](const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; };
        EXPECT_EQ(GameServices::GiftError(text(c.error), text(c.message)), c.shown)
            << (c.error ? c.error : "none") << " / " << (c.message ? c.message : "none");
    }
}

TEST(GiftErrorTest, AReasonCodeChoosesTheMessageWhateverTheText) {
    // Some texts point elsewhere on purpose: "event closed" alone yields the ended message in the
    // test above, yet with the reason not_started the player must see NotStarted.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        // reason, server text that would mislead the text table, shown
        {"not_started", "event closed", GameServices::NotStarted},
        {"ended", "", "This gift code event has ended"},
        {"expired", "", "This gift code has expired"},
        {"already_used", "", GameServices::AlreadyUsed},
        {"used_up", "already used", "This gift code has been claimed as often as it may be"},
        {"unknown", "expired", "This gift code is not valid"},
        {"network", "", "Network error. Please check your connection and try again"},
        {"storage", "network", "The gift code service is unavailable; your code was not used. Please try again later"},
    };
    for (const auto& [reason, message, shown] : cases) {
        EXPECT_EQ(GameServices::GiftError("SERVER_REJECTED", message, reason), shown) << reason;
    }
    // A reason this game does not know falls back to the text, and text alone still works.
    EXPECT_EQ(GameServices::GiftError("SERVER_REJECTED", "Code EXPIRED", "newer_reason"),
              "This gift code has expired");
    // With no text this error code means the event has ended, so here the text refines the code's
    // usual message.
    EXPECT_EQ(GameServices::GiftError("ACTIVITY_UNAVAILABLE", "this gift code event has not started"),
              GameServices::NotStarted);
}

}  // namespace

namespace {

// The last two arguments are inserted as raw JSON: pass null for no error, and include the quotes
// for a string, as in "\"NETWORK_ERROR\"".
std::string Envelope(int status, const std::string& errorCode, const std::string& data) {
    return R"({"httpStatus":)" + std::to_string(status) + R"(,"code":0,"error_code":)" + errorCode +
           R"(,"data":)" + data + "}";
}

class FetchTest : public ServicesTest {
protected:
    // Answers the latest catalog request and lets the fetch routine read the answer.
    void Answer(const std::string& envelope) {
        auto bridge = world->Bridge();
        const auto requests = bridge->CatalogRequests();
        // Guards the back() call below, which is undefined on an empty list. A failed assertion
        // leaves only this helper, and the calling test carries on.
        ASSERT_FALSE(requests.empty());
        bridge->AnswerStoreCatalog(requests.back(), envelope);
        ASSERT_TRUE(bridge->WaitIdle());
        world->Frame(2);
    }
    // A running total that the checks compare with earlier values, not the number of requests
    // still open.
    size_t Requests() const { return world->Bridge()->CatalogRequests().size(); }
};

TEST_F(FetchTest, AcceptsTheServerCatalogAndRetriesOnlyServerAndNetworkFailures) {
    GameServices& services = Enter();
    ASSERT_EQ(Requests(), 1u);
    Answer(Envelope(503, "null", "{}"));
    // Stops just short of the one-second wait; the further 0.2 seconds bring the total to 1.1 and
    // let the second request out.
    world->engine->RunFor(0.9);
    EXPECT_EQ(Requests(), 1u) << "the first retry waits a second";
    world->engine->RunFor(0.2);
    ASSERT_EQ(Requests(), 2u);
    // The HTTP status is 200, yet the network error code makes this a failure worth retrying, so a
    // third request follows.
    Answer(Envelope(200, R"("NETWORK_ERROR")", Document(3, Row("ignored"))));
    EXPECT_EQ(services.Catalog()->Items().size(), 6u) << "an error code refuses the data";
    world->engine->RunFor(2.1);
    ASSERT_EQ(Requests(), 3u);
    Answer(Envelope(500, "null", "{}"));
    // Longer than either earlier wait, so a fourth automatic request would have had time to
    // appear.
    world->engine->RunFor(5);
    EXPECT_EQ(Requests(), 3u) << "three requests at most";

    services.RequestCatalog(true);
    EXPECT_EQ(Requests(), 3u) << "a resume within a minute of the last request does not fetch";
    services.RequestCatalog(false);
    ASSERT_EQ(Requests(), 4u) << "opening the shop does";
    services.RequestCatalog(false);
    EXPECT_EQ(Requests(), 4u) << "not while one runs";
    // The same revision, 3, came with the refused answer earlier; its success now shows that the
    // refusal left no revision behind.
    Answer(Envelope(200, R"("")", Document(3, Row("server"))));
    ASSERT_EQ(services.Catalog()->Items().size(), 1u);
    EXPECT_EQ(services.Catalog()->Items()[0].storeId, "server");

    for (const std::string& final : {std::string(OstrelSDK::OstrelSdkLumo::StoreCatalogNotReadyJson),
                                     std::string("not json"), Envelope(404, "null", "{}")}) {
        services.RequestCatalog(false);
        // Taken after the new request and before its answer, so any increase can only be a retry.
        const size_t before = Requests();
        Answer(final);
        world->engine->RunFor(3);
        EXPECT_EQ(Requests(), before) << "no retry after " << final;
    }
    // The loop made requests five to seven; passing a full minute since the last one lets the
    // resume below make the eighth.
    world->engine->RunFor(61);
    services.RequestCatalog(true);
    EXPECT_EQ(Requests(), 8u) << "a resume a minute later fetches";
}

}  // namespace
