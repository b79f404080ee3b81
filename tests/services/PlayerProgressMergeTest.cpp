// Two devices' copies of one account combine without losing a coin either earned, whatever the
// order and however often the merge runs.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "engine/Settings.h"

namespace {

using Document = PlayerProgress::Document;

// One device: its own id in the tallies and its copy of the progress.
struct Device {
    // Stored in the settings as "device_id" while this device plays, and handed to Merge as the id
    // of the device that does the merging.
    std::string id;
    Document doc;
};

class ProgressMergeTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        // Marks the old counters as claimed before the first Bind, so alice starts from an empty
        // document and the one-time move stays out of these tests.
        ClaimLegacy();
        PlayerProgress::Bind("alice");
    }

    // Runs `work` on the device's copy through the store's own setters and commits, as the game
    // does on that device.
    static void On(Device& device, const std::function<void()>& work) {
        // The id has to be in place before `work` runs, because the setters record their tallies
        // under the current device's id.
        Lumo::Settings::SetString("device_id", device.id);
        // The store is static and holds one document at a time, so both devices take turns in it:
        // committing the copy makes it the state that `work` reads and changes.
        PlayerProgress::Commit(device.doc);
        work();
        PlayerProgress::Commit(*PlayerProgress::State());
        // The kept ledger and grant texts stay what a full write gives.
        EXPECT_EQ(PlayerProgress::Text(), PlayerProgress::State()->dump());
        // Copies the result back out, since the next call for the other device replaces the state.
        device.doc = *PlayerProgress::State();
    }
    static void Buy(Device& device, const std::string& key, int coins) {
        On(device, [&] {
            // CommitCredit takes the new balance, not the amount bought: with 700 coins held and
            // 100 bought it is given 800.
            PlayerProgress::CommitCredit(key, "order/pack", PlayerProgress::GetInt("num_coins") + coins);
        });
    }
    static void Add(Device& device, const std::string& key, int delta) {
        // The old value is read inside the callback, when this device's copy is already the bound
        // state; read outside, it could be the other device's.
        On(device, [&] { PlayerProgress::SetInt(key, PlayerProgress::GetInt(key) + delta); });
    }
    static void Set(Device& device, const std::string& key, int value) {
        On(device, [&] { PlayerProgress::SetInt(key, value); });
    }

    // A copy from before tallies existed: it has balances and one old credit but nothing that says
    // which device earned what.
    static Document Legacy(int coins) {
        return Document::parse(R"({"version":1,"walletSavedAt":5,"played":true,"values":{"num_coins":)" +
                               std::to_string(coins) +
                               R"(,"num_lives":5,"num_boosters_0":3},"processed":{"old-1":"order/pack"}})");
    }

    // A sorted map, because documents keep their member order and the two merge directions may add
    // keys in a different order without disagreeing on a value.
    static std::map<std::string, Document> Values(const Document& doc) {
        std::map<std::string, Document> out;
        for (const auto& member : doc["values"].items()) {
            out[member.key()] = member.value();
        }
        return out;
    }
    // Names alone, sorted for the same reason, so a case can list the credits it expects in
    // alphabetical order.
    static std::vector<std::string> LedgerKeys(const Document& doc) {
        std::vector<std::string> keys;
        for (const auto& member : doc["processed"].items()) {
            keys.push_back(member.key());
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

// Two fixed ids of 32 characters, the length DeviceId produces.
const std::string IdA(32, 'a');
const std::string IdB(32, 'b');

TEST_F(ProgressMergeTest, InterleavingsKeepEveryCoinInAnyOrderAndOnRepeat) {
    struct Case {
        const char* name;
        std::function<void(Device& a, Device& b)> play;  // both start from the same legacy copy
        int coins;
        int boosters;
        std::vector<std::string> ledger;
    };
    const std::vector<Case> cases = {
        {"both bought",
         [](Device& a, Device& b) {
             // The shared 700 counts once and both purchases are added: 700 + 100 + 300 = 1100.
             Buy(a, "k-a", 100);
             Buy(b, "k-b", 300);
         },
         1100, 3, {"k-a", "k-b", "old-1"}},
        {"one spent while the other bought",
         [](Device& a, Device& b) {
             // A spend on one side and a purchase on the other both survive: 700 - 50 + 300 = 950.
             // Taking the larger balance would give 1000 and hand the spent coins back.
             Add(a, "num_coins", -50);
             Buy(b, "k-b", 300);
         },
         950, 3, {"k-b", "old-1"}},
        {"same grant in both copies",
         [](Device& a, Device& b) {
             // The credit k-a sits in both copies but counts once: 700 + 100 + 300 = 1100, not
             // 1200.
             Buy(a, "k-a", 100);
             b.doc = a.doc;  // b restored a's copy, then bought
             Buy(b, "k-b", 300);
         },
         1100, 3, {"k-a", "k-b", "old-1"}},
        {"boosters used on one, bought on the other",
         [](Device& a, Device& b) {
             // Boosters merge by their changes as coins do: 3 - 1 + 2 = 4, while the coins drop to
             // 700 - 150 = 550.
             Add(a, "num_boosters_0", -1);
             Add(b, "num_boosters_0", 2);
             Add(b, "num_coins", -150);
         },
         550, 4, {"old-1"}},
        {"both spent the same coins apart",
         [](Device& a, Device& b) {
             // Together 1300 coins were spent out of 700. The sum of -600 is held at 0, as a
             // counter in the document cannot be negative.
             Add(a, "num_coins", -600);
             Add(b, "num_coins", -700);
         },
         0, 3, {"old-1"}},
        {"a legacy copy meets one with tallies",
         [](Device&, Device& b) { Buy(b, "k-b", 300); },
         1000, 3, {"k-b", "old-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device a{IdA, Legacy(700)};
        Device b{IdB, Legacy(700)};
        c.play(a, b);
        // Each direction passes the id of the device that would run it, as on two real devices.
        const Document ab = PlayerProgress::Merge(a.doc, b.doc, IdA);
        const Document ba = PlayerProgress::Merge(b.doc, a.doc, IdB);
        EXPECT_EQ(ab["values"]["num_coins"], c.coins);
        EXPECT_EQ(ab["values"]["num_boosters_0"], c.boosters);
        EXPECT_EQ(LedgerKeys(ab), c.ledger);
        EXPECT_EQ(Values(ab), Values(ba)) << "the other order";
        EXPECT_EQ(LedgerKeys(ab), LedgerKeys(ba));

        // Starts as true so that the check below proves Merge set it to false.
        bool took = true;
        EXPECT_EQ(PlayerProgress::Merge(ab, b.doc, IdA, &took), ab) << "merging again changes nothing";
        EXPECT_FALSE(took);
        EXPECT_EQ(PlayerProgress::Merge(ab, ab, IdA), ab);
        // Each device goes on from its merge; the next merge still agrees.
        const Document again = PlayerProgress::Merge(ba, ab, IdB);
        // Whole documents are not compared here, because the two were built in opposite orders and
        // may list their members differently.
        EXPECT_EQ(Values(again), Values(ab));
        EXPECT_EQ(PlayerProgress::Merge(ab, again, IdA)["values"], ab["values"]);
    }
}

TEST_F(ProgressMergeTest, LegacyCopiesKeepTheirBalanceWholeAndTheLargerBase) {
    bool took = true;
    const Document same = PlayerProgress::Merge(Legacy(700), Legacy(700), IdA, &took);
    EXPECT_EQ(same["values"]["num_coins"], 700) << "never doubled";
    EXPECT_FALSE(took);
    // Two old files that parted before either had tallies: the larger balance is kept.
    const Document parted = PlayerProgress::Merge(Legacy(400), Legacy(700), IdA, &took);
    // The first copy gives up its 400 for the other's 700, and `took` reports that something came
    // from the second argument.
    EXPECT_EQ(parted["values"]["num_coins"], 700);
    EXPECT_TRUE(took);
}

TEST_F(ProgressMergeTest, ADoubleSpendBelowZeroStaysZeroInLaterMerges) {
    Device a{IdA, Legacy(100)};
    Device b{IdB, Legacy(100)};
    Add(a, "num_coins", -80);
    Add(b, "num_coins", -80);
    // Each copy went from 100 to 20, so the merged sum is 100 - 160 = -60 and is stored as 0.
    a.doc = PlayerProgress::Merge(a.doc, b.doc, IdA);
    ASSERT_EQ(a.doc["values"]["num_coins"], 0);
    Buy(b, "k-b", 50);
    // The 50 bought afterwards must arrive whole. If the -60 were carried along, the sum would be
    // -10 and the purchase would vanish into it.
    EXPECT_EQ(PlayerProgress::Merge(a.doc, b.doc, IdA)["values"]["num_coins"], 50);
    EXPECT_EQ(PlayerProgress::Merge(b.doc, a.doc, IdB)["values"]["num_coins"], 50);
}

TEST_F(ProgressMergeTest, LevelsAndStarsTakeTheBestAndLivesComeWithTheirRefillTime) {
    Device a{IdA, Legacy(100)};
    Device b{IdB, Legacy(100)};
    for (const auto& [key, value] : std::map<std::string, int>{
             {"next_level", 5}, {"level_stars_3", 2}, {"level_score_3", 900}, {"num_lives", 2}}) {
        Set(a, key, value);
    }
    // The two refill times differ in their last digits, which shows whose text ended up in the
    // merge.
    On(a, [] { PlayerProgress::SetString("next_life_time", "638000000000000000"); });
    for (const auto& [key, value] : std::map<std::string, int>{
             {"next_level", 7}, {"level_stars_3", 1}, {"level_score_3", 1200}, {"level_stars_4", 3}, {"num_lives", 4}}) {
        Set(b, key, value);
    }
    On(b, [] { PlayerProgress::SetString("next_life_time", "638000000000000999"); });
    for (const bool aFirst : {true, false}) {
        const Document merged =
            aFirst ? PlayerProgress::Merge(a.doc, b.doc, IdA) : PlayerProgress::Merge(b.doc, a.doc, IdB);
        const Document& values = merged["values"];
        EXPECT_EQ(values["next_level"], 7);
        // Each key is decided by itself: the stars come from a (2 against 1) while the score of
        // the same level comes from b (1200 against 900).
        EXPECT_EQ(values["level_stars_3"], 2);
        EXPECT_EQ(values["level_score_3"], 1200);
        EXPECT_EQ(values["level_stars_4"], 3);
        EXPECT_EQ(values["num_lives"], 4) << "the copy with more lives";
        EXPECT_EQ(values["next_life_time"], "638000000000000999") << "and its refill time";
    }
    // Full lives on the other copy: no refill is due.
    Set(b, "num_lives", 5);
    On(b, [] {});
    Document full = b.doc;
    // With 5 lives and no refill time, b's copy wins the lives, and a's older refill time must not
    // slip in beside them.
    full["values"].erase("next_life_time");
    EXPECT_FALSE(PlayerProgress::Merge(a.doc, full, IdA)["values"].contains("next_life_time"));
}

TEST_F(ProgressMergeTest, AHandEditedValueStandsAndUnknownMembersSurvive) {
    Device a{IdA, Legacy(100)};
    Add(a, "num_coins", 20);
    Document edited = a.doc;
    // Changed directly in the document, past the setters, so the tallies do not follow.
    edited["values"]["num_coins"] = 5000;  // the tallies still say 120
    edited["extra"] = "kept";
    const Document merged = PlayerProgress::Merge(edited, a.doc, IdA);
    EXPECT_EQ(merged["values"]["num_coins"], 5000);
    EXPECT_EQ(merged["extra"], "kept");
    EXPECT_EQ(PlayerProgress::Merge(a.doc, edited, IdB)["extra"], "kept") << "added from the other copy";
}

TEST_F(ProgressMergeTest, TheDeviceIdIsMadeOnceAndNeverWrittenIntoTheProgress) {
    // Removes any id left in the settings so that the next call has to make one.
    Lumo::Settings::DeleteKey("device_id");
    const std::string id = PlayerProgress::DeviceId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(PlayerProgress::DeviceId(), id);
    PlayerProgress::SetInt("num_coins", 7);
    PlayerProgress::Commit(*PlayerProgress::State());
    const std::string text = ReadFile(ProgressFile("alice"));
    // Searched with its quotes, so the id must appear as a complete JSON string in the file; the
    // settings key name must not appear at all.
    EXPECT_NE(text.find("\"" + id + "\""), std::string::npos) << "its tally is";
    EXPECT_EQ(text.find("device_id"), std::string::npos);
}

}  // namespace
