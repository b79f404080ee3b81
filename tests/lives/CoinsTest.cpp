/*
 * Checks how the coin balance is spent, credited and reported, and how buying boosters, a lives
 * refill or a continue acts on it. The tests put a balance into the progress store, call the coins
 * system or a purchase's Press, and then compare the store, the values told to listeners and the
 * sounds played. PopupLog takes the place of a real popup: Press receives its callbacks, and the
 * log keeps the order in which they are called. When coins are short, the test closes the logged
 * shop by hand, which runs the callback that reopens the popup the player came from.
 */
#include <deque>
#include <string>
#include <string_view>

#include "LivesFixture.h"
#include "common/BoosterPurchase.h"
#include "common/ContinuePurchase.h"
#include "common/NumberText.h"
#include "common/RefillLivesPurchase.h"
#include "core/Errors.h"
#include "services/GameToast.h"

namespace Fondant::Game::Common::Testing {
namespace {

// Holds the balance before, the amount asked for and the balance expected after.
struct SpendCase {
    int balance;
    int amount;
    int left;
};

class SpendCases : public LivesTest, public ::testing::WithParamInterface<SpendCase> {};

TEST_P(SpendCases, SpendingNeverLeavesANegativeBalance) {
    const SpendCase c = GetParam();
    CoinsSystem& coins = *Manager().coinsSystem;
    // The balance goes straight into the store before anyone subscribes, so the list of told
    // values holds only what the spending itself reports.
    PlayerProgress::SetInt(PuzzleMatchManager::CoinsKey, c.balance);
    std::vector<int> told;
    coins.Subscribe([&](int n) { told.push_back(n); });
    coins.SpendCoins(c.amount);
    EXPECT_EQ(Coins(), c.left);
    // Listeners hear once, and they hear the balance left, not the amount spent.
    EXPECT_EQ(told, std::vector<int>{c.left});
}

// Asking 250 of 100 empties the balance instead of leaving -150. Spending 0 of 5 changes nothing,
// yet listeners are still told 5.
INSTANTIATE_TEST_SUITE_P(Coins, SpendCases,
                         ::testing::Values(SpendCase{100, 30, 70}, SpendCase{100, 100, 0},
                                           SpendCase{100, 250, 0}, SpendCase{0, 1, 0}, SpendCase{5, 0, 5}));

TEST_F(LivesTest, BuyingCoinsAddsSettlesShowsTheAmountAndTellsListeners) {
    FakeServices services;
    AccountServices::Attach(&services);
    // Bound by reference, so it shows flushes made after this line; a copy would stay empty.
    const std::vector<bool>& flushes = services.flushes;
    CoinsSystem& coins = *Manager().coinsSystem;
    std::vector<int> told;
    coins.Subscribe([&](int n) { told.push_back(n); });
    coins.BuyCoins(1500);
    EXPECT_EQ(Coins(), InitialCoins + 1500);
    EXPECT_EQ(flushes, std::vector<bool>{true});
    EXPECT_EQ(told, std::vector<int>{InitialCoins + 1500});
    ASSERT_NE(GameToast::Active(), nullptr);
    EXPECT_EQ(GameToast::Active()->Messages(), std::deque<std::string>{"coin +1,500"});
}

TEST_F(LivesTest, BuyingNoCoinsShowsNothingButStillSettles) {
    FakeServices services;
    AccountServices::Attach(&services);
    const std::vector<bool>& flushes = services.flushes;
    // A purchase of nothing still flushes once, but it brings up no toast.
    Manager().coinsSystem->BuyCoins(0);
    EXPECT_EQ(Coins(), InitialCoins);
    EXPECT_EQ(flushes, std::vector<bool>{true});
    EXPECT_EQ(GameToast::Active(), nullptr);
}

TEST_F(LivesTest, WithoutTheServicesBuyingCoinsStillCredits) {
    // No services are attached here, so the credit must not depend on them.
    Manager().coinsSystem->BuyCoins(10);
    EXPECT_EQ(Coins(), InitialCoins + 10);
}

TEST_F(LivesTest, ABalanceThatWouldOverflowIsRefusedAndKept) {
    CoinsSystem& coins = *Manager().coinsSystem;
    // Adding 1000 gives 2,147,484,000, which is 353 above the largest 32-bit int.
    PlayerProgress::SetInt(PuzzleMatchManager::CoinsKey, 2'147'483'000);
    int told = 0;
    coins.Subscribe([&](int) { ++told; });
    EXPECT_THROW(coins.BuyCoins(1000), Core::ArgumentError);
    // The refusal comes before anything is stored or told, so neither the balance nor the
    // listeners notice the attempt.
    EXPECT_EQ(Coins(), 2'147'483'000);
    EXPECT_EQ(told, 0);
}

TEST_F(LivesTest, RefreshTellsTheStoredBalanceAndUnsubscribedListenersHearNothing) {
    CoinsSystem& coins = *Manager().coinsSystem;
    std::vector<int> first;
    std::vector<int> second;
    const auto id = coins.Subscribe([&](int n) { first.push_back(n); });
    coins.Subscribe([&](int n) { second.push_back(n); });
    // The refresh reaches both listeners with an unchanged balance. Only the second is left when
    // one coin is spent, hence its extra entry.
    coins.RefreshCoins();
    coins.Unsubscribe(id);
    coins.SpendCoins(1);
    EXPECT_EQ(first, std::vector<int>{InitialCoins});
    EXPECT_EQ(second, (std::vector<int>{InitialCoins, InitialCoins - 1}));
}

TEST(NumberText, GroupsDigitsWithoutDecimals) {
    EXPECT_EQ(NumberText::Grouped(0), "0");
    EXPECT_EQ(NumberText::Grouped(999), "999");
    EXPECT_EQ(NumberText::Grouped(1000), "1,000");
    EXPECT_EQ(NumberText::Grouped(1234567), "1,234,567");
    EXPECT_EQ(NumberText::Grouped(-1500), "-1,500");
    // The smallest 64-bit number has no positive counterpart, so its sign cannot simply be flipped
    // before the digits are grouped.
    EXPECT_EQ(NumberText::Grouped(INT64_MIN), "-9,223,372,036,854,775,808");
}

// Records what a coin-spending popup was asked to do, in order.
struct PopupLog {
    std::vector<std::string> steps;
    // One entry for each popup opened, the latest last, holding what is to run when that popup
    // closes.
    std::vector<std::function<void()>> onClosed;

    // The callbacks point back at this log, so it must stay in place and outlive the popup it
    // hands out.
    CoinSinkPopup Popup() {
        CoinSinkPopup popup;
        popup.close = [this] { steps.push_back("close"); };
        popup.playParticles = [this] { steps.push_back("particles"); };
        popup.openPopup = [this](std::string_view path, std::function<void()> closed) {
            // The path is only a view, so it is copied into a string that the log can keep.
            steps.push_back("open " + std::string(path));
            onClosed.push_back(std::move(closed));
        };
        return popup;
    }
    // The popup opened last closes again.
    void CloseLastOpened() {
        // At least one popup must have been opened. The callback leaves the list before it runs,
        // because it may open another popup and add to the same list.
        auto closed = onClosed.back();
        onClosed.pop_back();
        // A popup may be opened with nothing to run afterwards, and calling an empty std::function
        // throws.
        if (closed) {
            closed();
        }
    }
};

// Keeps only the names, in playing order, so comparing the whole list also catches a sound too
// many.
std::vector<std::string> Sounds() {
    std::vector<std::string> names;
    for (const auto& played : Lumo::Audio::History()) {
        names.push_back(played.name);
    }
    return names;
}

TEST_F(LivesTest, BoosterWithExactlyEnoughCoinsLeavesNoneAndAddsThePack) {
    PuzzleMatchManager& manager = Manager();
    PlayerProgress::SetInt(PuzzleMatchManager::CoinsKey, BombCost);
    PlayerProgress::SetInt("num_boosters_1", 2);
    PopupLog log;
    std::vector<int> shown;
    const auto result = BoosterPurchase::Press(manager, BoosterType::Bomb, true, log.Popup(),
                                               [&](int count) { shown.push_back(count); });
    EXPECT_EQ(result, CoinSinkResult::Bought);
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(PlayerProgress::GetInt("num_boosters_1"), 2 + BombPack);
    EXPECT_EQ(shown, std::vector<int>{2 + BombPack});
    EXPECT_EQ(log.steps, (std::vector<std::string>{"close", "particles"}));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"CoinsPopButton"});
}

TEST_F(LivesTest, BoosterShortOfCoinsOffersTheShopAndComesBack) {
    PuzzleMatchManager& manager = Manager();
    // One coin below the price is the nearest balance that must be refused.
    PlayerProgress::SetInt(PuzzleMatchManager::CoinsKey, BombCost - 1);
    PopupLog log;
    const auto result = BoosterPurchase::Press(manager, BoosterType::Bomb, true, log.Popup(), nullptr);
    EXPECT_EQ(result, CoinSinkResult::NeedsCoins);
    EXPECT_EQ(Coins(), BombCost - 1);
    // The stock key must not exist at all, so not even a zero may be written on a refusal.
    EXPECT_FALSE(PlayerProgress::HasKey("num_boosters_1"));
    log.CloseLastOpened();
    EXPECT_EQ(log.steps, (std::vector<std::string>{"close", "open Popups/BuyCoinsPopup",
                                                   "open Popups/BuyBoostersPopup"}));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Button"});
}

TEST_F(LivesTest, BoosterPopupOutsideTheGameSceneOnlyCloses) {
    PopupLog log;
    EXPECT_EQ(BoosterPurchase::Press(Manager(), BoosterType::Bomb, false, log.Popup(), nullptr),
              CoinSinkResult::Skipped);
    EXPECT_EQ(log.steps, std::vector<std::string>{"close"});
    EXPECT_EQ(Coins(), InitialCoins);
}

TEST_F(LivesTest, BoosterPricesDefaultWhereTheConfigurationIsSilent) {
    PuzzleMatchManager& manager = Manager();
    PopupLog log;
    // The Lollipop falls back to a price of 100 coins and a pack of one.
    EXPECT_EQ(BoosterPurchase::Press(manager, BoosterType::Lollipop, true, log.Popup(), nullptr),
              CoinSinkResult::Bought);
    EXPECT_EQ(Coins(), InitialCoins - 100);
    EXPECT_EQ(PlayerProgress::GetInt(BoosterPurchase::StockKey(BoosterType::Lollipop)), 1);
}

TEST_F(LivesTest, RefillWithEnoughCoinsFillsUpAndDisablesTheButton) {
    PuzzleMatchManager& manager = Manager();
    engine->Step();
    manager.livesSystem->RemoveLife();
    PopupLog log;
    bool disabled = false;
    // The callback looks at the log while Press is still running: exactly one step must be there
    // already, which fixes the order of the two.
    EXPECT_EQ(RefillLivesPurchase::Press(manager, log.Popup(), [&] { disabled = log.steps.size() == 1; }),
              CoinSinkResult::Bought);
    EXPECT_TRUE(disabled);  // after the particles
    EXPECT_EQ(Lives(), MaxLives);
    EXPECT_EQ(Coins(), InitialCoins - RefillCost);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"BuyPopButton"});
}

TEST_F(LivesTest, RefillShortOfCoinsOffersTheShopAndReopensTheLivesPopup) {
    PuzzleMatchManager& manager = Manager();
    PlayerProgress::SetInt(PuzzleMatchManager::CoinsKey, RefillCost - 1);
    // A life is left, so the checks below can tell that the refused refill neither added nor took
    // one.
    PlayerProgress::SetInt(PuzzleMatchManager::LivesKey, 1);
    PopupLog log;
    EXPECT_EQ(RefillLivesPurchase::Press(manager, log.Popup(), nullptr), CoinSinkResult::NeedsCoins);
    log.CloseLastOpened();
    EXPECT_EQ(log.steps,
              (std::vector<std::string>{"close", "open Popups/BuyCoinsPopup", "open Popups/BuyLivesPopup"}));
    EXPECT_EQ(Lives(), 1);
    EXPECT_EQ(Coins(), RefillCost - 1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Button"});
}

// Holds the limit that ran out, the balance before, the expected outcome and the balance after.
struct ContinueCase {
    LimitType limit;
    int balance;
    CoinSinkResult result;
    int left;
};

class ContinueCases : public LivesTest, public ::testing::WithParamInterface<ContinueCase> {};

TEST_P(ContinueCases, ContinuingChargesTheCostOfTheLimitKind) {
    const ContinueCase c = GetParam();
    PuzzleMatchManager& manager = Manager();
    PlayerProgress::SetInt(PuzzleMatchManager::CoinsKey, c.balance);
    PopupLog log;
    int continued = 0;
    EXPECT_EQ(ContinuePurchase::Press(manager, c.limit, log.Popup(), [&] { ++continued; }), c.result);
    EXPECT_EQ(Coins(), c.left);
    const bool bought = c.result == CoinSinkResult::Bought;
    EXPECT_EQ(continued, bought ? 1 : 0);
    // Unlike the booster and refill refusals, no "close" is logged here, whether the purchase
    // succeeds or not.
    EXPECT_EQ(log.steps, bought ? std::vector<std::string>{"particles"}
                                : std::vector<std::string>{"open Popups/BuyCoinsPopup"});
    EXPECT_EQ(Sounds(), std::vector<std::string>{bought ? "CoinsPopButton" : "Button"});
}

// A balance that pays for extra moves is refused for extra time, which shows that the price
// follows the kind of limit. This needs the moves cost to be the lower of the two.
INSTANTIATE_TEST_SUITE_P(
    Coins, ContinueCases,
    ::testing::Values(ContinueCase{LimitType::Moves, LivesTest::ExtraMovesCost, CoinSinkResult::Bought, 0},
                      ContinueCase{LimitType::Moves, LivesTest::ExtraMovesCost - 1,
                                   CoinSinkResult::NeedsCoins, LivesTest::ExtraMovesCost - 1},
                      ContinueCase{LimitType::Time, LivesTest::ExtraTimeCost, CoinSinkResult::Bought, 0},
                      ContinueCase{LimitType::Time, LivesTest::ExtraMovesCost, CoinSinkResult::NeedsCoins,
                                   LivesTest::ExtraMovesCost},
                      ContinueCase{LimitType::Moves, 100, CoinSinkResult::Bought,
                                   100 - LivesTest::ExtraMovesCost}));

}  // namespace
}  // namespace Fondant::Game::Common::Testing
