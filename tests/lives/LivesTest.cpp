/*
 * Plays the lives rules on two separate clocks: frame time, which the engine's steps and runs
 * supply, and the wall clock, which stands still until a test moves now. A test stores lives and a
 * deadline first, because the lives component reads them on its first frame, then acts on the
 * component and compares the stored counters with its running flag and remaining time. Frame time
 * drives the visible countdown, while the stored deadline carries it over a restart or a pause.
 * Subscribers are called at once on subscribing, so the tests clear their recordings before the
 * step they measure.
 */
#include <optional>

#include "LivesFixture.h"

namespace Fondant::Game::Common::Testing {
namespace {

using std::chrono::hours;
using std::chrono::seconds;
using namespace std::chrono_literals;

// The counters the lives component derives when it starts, from what was stored before.
struct StartCase {
    const char* name;
    int livesBefore;
    std::optional<std::chrono::milliseconds> deadlineFromNow;  // nullopt: no deadline stored
    int livesAfter;
    bool running;
    // Whole seconds, fractions cut off: a deadline 400 ms ahead counts as 0.
    long long remaining;  // countdown and stored deadline, when running
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// failure messages instead of its raw bytes.
void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

// The bool chooses the store: true runs the case on a bound account's document, false on the
// settings store.
class StartCases : public LivesTest, public ::testing::WithParamInterface<std::tuple<StartCase, bool>> {};

TEST_P(StartCases, CreditLivesEarnedWhileAwayAndResumeTheCountdown) {
    const auto& [c, bound] = GetParam();
    // Binding has to come before the counters are written, or they would land in the settings
    // store and the account's document would stay empty.
    if (bound) {
        BindAccount();
    }
    PlayerProgress::SetInt(PuzzleMatchManager::LivesKey, c.livesBefore);
    if (c.deadlineFromNow) {
        StoreDeadline(*c.deadlineFromNow);
    }
    std::vector<int> finished;
    LivesSystem& lives = *Manager().livesSystem;
    // StartedLives() would step the engine too early here: the listener must be in place before
    // the first frame, which is when earned lives are credited. The immediate answer to
    // subscribing is dropped on the next line.
    lives.Subscribe(nullptr, [&](int n) { finished.push_back(n); });
    finished.clear();

    engine->Step();

    EXPECT_EQ(Lives(), c.livesAfter);
    EXPECT_EQ(lives.runningCountdown, c.running);
    if (c.running) {
        EXPECT_EQ(lives.timeSpan.count(), c.remaining);
        EXPECT_EQ(StoredDeadlineFromNow(), c.remaining);
        // A countdown still running at the end means the maximum was not reached, so no finish may
        // have been reported on the way.
        EXPECT_TRUE(finished.empty());
    }
}

// A passed deadline gives one life, plus one for each full 600 seconds since, up to the maximum.
// With -601s that is 1 + 601 / 600 = 2 lives, and the 1 second left over makes the next countdown
// 600 - 1 = 599. With -400ms no whole second has passed, so the full 600 remain.
constexpr StartCase Starts[] = {
    {"FullLivesIgnoreAnOldDeadline", 5, -100'000s, 5, false, 0},
    // What a refill leaves stored: full lives and the deadline of the countdown it stopped.
    {"FullLivesIgnoreADeadlineAhead", 5, 300s, 5, false, 0},
    {"FullLivesIgnoreADeadlineLessThanASecondAhead", 5, 400ms, 5, false, 0},
    {"ExtraLivesAboveTheMaximumAreKept", 7, -700s, 7, false, 0},
    {"NoDeadlineNoCountdown", 2, std::nullopt, 2, false, 0},
    {"DeadlineAheadResumesTheRest", 2, 125s, 2, true, 125},
    {"DeadlineLessThanASecondAheadResumesAtZero", 2, 400ms, 2, true, 0},
    {"DeadlineExactlyNowGivesOneLife", 2, 0s, 3, true, 600},
    {"DeadlineJustPassedGivesOneLife", 2, -1s, 3, true, 599},
    {"DeadlineLessThanASecondPassedGivesOneLife", 2, -400ms, 3, true, 600},
    {"OneLifeAndABitGivesTwo", 2, -601s, 4, true, 599},
    {"EarnedUpToTheMaximumStops", 3, -1200s, 5, false, 0},
    {"NoLivesAfterHalfAnHour", 0, -1800s, 4, true, 600},
    {"LastLifeDueJustBeforeTheNext", 4, -599s, 5, false, 0},
    {"FarPastFillsUpAtOnce", 1, -3 * 86'400s, 5, false, 0},
};

// Fifteen cases on two stores make thirty tests. The suffix keeps the two runs of one case apart,
// since GoogleTest requires unique names of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lives, StartCases,
                         ::testing::Combine(::testing::ValuesIn(Starts), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Bound" : "_Unbound");
                         });

// 1200 seconds past the deadline earn 1 + 2 = 3 lives, of which 3 + 3 is cut to 5. The listener
// hears the final count once, not once per life.
TEST_F(LivesTest, ReachingTheMaximumAtStartTellsTheFinishListeners) {
    PlayerProgress::SetInt(PuzzleMatchManager::LivesKey, 3);
    StoreDeadline(seconds(-1200));
    std::vector<int> finished;
    Manager().livesSystem->Subscribe(nullptr, [&](int n) { finished.push_back(n); });
    finished.clear();
    engine->Step();
    EXPECT_EQ(finished, std::vector<int>{5});
}

TEST_F(LivesTest, CountdownTicksOncePerSecondOfFrameTimeAndGivesTheLife) {
    LivesSystem& lives = StartedLives();
    std::vector<long long> shown;
    std::vector<int> finished;
    lives.Subscribe([&](seconds left, int) { shown.push_back(left.count()); },
                    [&](int n) { finished.push_back(n); });
    // Taking a life from the full five starts the countdown and reports it at once, so both
    // recordings are cleared again before time runs.
    lives.RemoveLife();
    ASSERT_EQ(Lives(), 4);
    ASSERT_TRUE(lives.runningCountdown);
    shown.clear();
    finished.clear();

    // Quarter seconds are exact in binary, so twelve frames add up to exactly 3 seconds and no
    // tick is lost to rounding.
    engine->RunFor(3.0, 0.25f);
    EXPECT_EQ(shown, (std::vector<long long>{599, 598, 597}));

    engine->RunFor(SecondsPerLife - 3.0, 0.25f);
    EXPECT_EQ(shown.back(), 0);
    // The ticks run from 599 down to 0, which makes 600 of them; the starting value of 600 was
    // cleared above.
    EXPECT_EQ(shown.size(), static_cast<size_t>(SecondsPerLife));
    EXPECT_EQ(Lives(), 5);
    EXPECT_FALSE(lives.runningCountdown);
    // The countdown ends (still 4 lives), then the new life reaches the maximum.
    EXPECT_EQ(finished, (std::vector<int>{4, 5}));
}

// Two lives are missing, so the one gained after 600 seconds leaves the count at 4 and a full new
// countdown begins within the same run.
TEST_F(LivesTest, CountdownRestartsForTheNextLifeWhileBelowTheMaximum) {
    LivesSystem& lives = StartedLives();
    lives.RemoveLife();
    lives.RemoveLife();
    ASSERT_EQ(Lives(), 3);
    engine->RunFor(SecondsPerLife, 0.5f);
    EXPECT_EQ(Lives(), 4);
    EXPECT_TRUE(lives.runningCountdown);
    EXPECT_EQ(lives.timeSpan.count(), SecondsPerLife);
}

TEST_F(LivesTest, LivesRegenerateAcrossALongAbsence) {
    LivesSystem& lives = StartedLives();
    for (int i = 0; i < 4; ++i) {
        lives.RemoveLife();
    }
    ASSERT_EQ(Lives(), 1);
    ASSERT_EQ(StoredDeadlineFromNow(), SecondsPerLife);

    // Away for 25 minutes: the first life came after 10, the second after 20, 5 more to the third.
    Restart();
    // The clock moves before the new component's first frame, which is when absence is turned into
    // lives. The deadline was 10 minutes after the start, so 15 minutes have passed since: 1 + 900
    // / 600 = 2 lives, and 300 seconds are left to the next. The old reference died with the
    // engine, hence a new one.
    now += std::chrono::minutes(25);
    LivesSystem& later = StartedLives();
    EXPECT_EQ(Lives(), 3);
    EXPECT_TRUE(later.runningCountdown);
    EXPECT_EQ(later.timeSpan.count(), 300);

    // Away over two days: full, and nothing counts down.
    Restart();
    now += hours(50);
    LivesSystem& muchLater = StartedLives();
    EXPECT_EQ(Lives(), MaxLives);
    EXPECT_FALSE(muchLater.runningCountdown);
}

// The 400 ms are not timed exactly: the countdown resumes at 0 and the life arrives with the first
// one-second tick, after which a full countdown starts.
TEST_F(LivesTest, ADeadlineLessThanASecondAheadGivesTheLifeOnTheNextTick) {
    PlayerProgress::SetInt(PuzzleMatchManager::LivesKey, 2);
    StoreDeadline(std::chrono::milliseconds(400));
    LivesSystem& lives = StartedLives();
    EXPECT_TRUE(lives.runningCountdown);
    EXPECT_EQ(lives.timeSpan.count(), 0);
    engine->RunFor(1.0, 0.25f);
    EXPECT_EQ(Lives(), 3);
    EXPECT_TRUE(lives.runningCountdown);
    EXPECT_EQ(lives.timeSpan.count(), SecondsPerLife);
}

TEST_F(LivesTest, ResumingFromPauseRederivesTheCountdownFromTheWallClock) {
    LivesSystem& lives = StartedLives();
    lives.RemoveLife();
    lives.RemoveLife();
    engine->GetEngine().NotifyPause(true);
    // No frame runs during the pause, so only the wall clock can account for it. The 720 seconds
    // are 120 past the deadline: one life, and 600 - 120 = 480 left. The resume notification alone
    // does this, without a further step.
    now += std::chrono::minutes(12);
    engine->GetEngine().NotifyPause(false);
    EXPECT_EQ(Lives(), 4);
    EXPECT_TRUE(lives.runningCountdown);
    EXPECT_EQ(lives.timeSpan.count(), 480);
}

// Even though the count cannot drop, the call starts a countdown, which the start itself does not
// do when no deadline is stored.
TEST_F(LivesTest, RemoveLifeAtZeroStaysAtZero) {
    PlayerProgress::SetInt(PuzzleMatchManager::LivesKey, 0);
    LivesSystem& lives = StartedLives();
    lives.RemoveLife();
    EXPECT_EQ(Lives(), 0);
    EXPECT_TRUE(lives.runningCountdown);
}

TEST_F(LivesTest, AddLifeAtTheMaximumGoesAboveItAndStopsTheCountdown) {
    LivesSystem& lives = StartedLives();
    // At full lives nothing counts down, so one is started by hand to show that AddLife() stops
    // it.
    lives.StartCountdown(30);
    std::vector<int> finished;
    lives.Subscribe(nullptr, [&](int n) { finished.push_back(n); });
    finished.clear();
    lives.AddLife();
    EXPECT_EQ(Lives(), MaxLives + 1);
    EXPECT_FALSE(lives.runningCountdown);
    EXPECT_EQ(finished, std::vector<int>{MaxLives + 1});
}

TEST_F(LivesTest, AddLifeBelowTheMaximumStartsACountdownOnlyIfNoneRuns) {
    PlayerProgress::SetInt(PuzzleMatchManager::LivesKey, 1);
    LivesSystem& lives = StartedLives();
    lives.AddLife();
    EXPECT_EQ(Lives(), 2);
    EXPECT_TRUE(lives.runningCountdown);
    EXPECT_EQ(lives.timeSpan.count(), SecondsPerLife);
    engine->RunFor(10.0, 0.5f);
    // The second life must not restart the wait: the 10 seconds already counted stay counted,
    // leaving 590.
    lives.AddLife();
    EXPECT_EQ(lives.timeSpan.count(), SecondsPerLife - 10);
}

TEST_F(LivesTest, RefillFillsUpSpendsTheCostAndStopsTheCountdown) {
    LivesSystem& lives = StartedLives();
    lives.RemoveLife();
    lives.RemoveLife();
    lives.RefillLives();
    EXPECT_EQ(Lives(), MaxLives);
    // One charge of 50 covers both missing lives: 200 - 50 = 150.
    EXPECT_EQ(Coins(), InitialCoins - RefillCost);
    EXPECT_FALSE(lives.runningCountdown);
}

TEST_F(LivesTest, SubscribeAnswersAtOnceWithTheCountdownOrTheFinish) {
    LivesSystem& lives = StartedLives();
    int updates = 0;
    std::vector<int> finished;
    // With full lives the immediate answer goes to the finish callback and the update callback
    // stays silent; during a countdown it is the other way round, as the second subscriber shows.
    // Either callback may be null.
    const auto id = lives.Subscribe([&](seconds, int) { ++updates; }, [&](int n) { finished.push_back(n); });
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(finished, std::vector<int>{MaxLives});

    lives.RemoveLife();
    EXPECT_EQ(updates, 1);
    std::vector<std::pair<long long, int>> seen;
    lives.Subscribe([&](seconds left, int n) { seen.emplace_back(left.count(), n); }, nullptr);
    EXPECT_EQ(seen, (std::vector<std::pair<long long, int>>{{SecondsPerLife, MaxLives - 1}}));

    lives.Unsubscribe(id);
    engine->RunFor(2.0, 0.25f);
    EXPECT_EQ(updates, 1);
    // One immediate answer plus two ticks for the subscriber that stayed.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(LivesTest, QuittingDuringALevelCostsALifeAndSettlesProgress) {
    FakeServices services;
    AccountServices::Attach(&services);
    const std::vector<bool>& flushes = services.flushes;
    StartedLives();
    // An object of this name is what marks a level as being in play when the quit notification
    // arrives.
    Lumo::Object::Create(LivesSystem::GameSceneObjectName);
    Restart();
    EXPECT_EQ(Lives(), MaxLives - 1);
    EXPECT_EQ(flushes, std::vector<bool>{true});
    // The lost life and its deadline survived the restart in the settings store.
    LivesSystem& lives = StartedLives();
    EXPECT_TRUE(lives.runningCountdown);
    EXPECT_EQ(lives.timeSpan.count(), SecondsPerLife);
}

// The same quit with a differently named object: neither a life nor a flush.
TEST_F(LivesTest, QuittingOutsideALevelCostsNothing) {
    FakeServices services;
    AccountServices::Attach(&services);
    const std::vector<bool>& flushes = services.flushes;
    StartedLives();
    Lumo::Object::Create("HomeScene");
    Restart();
    EXPECT_EQ(Lives(), MaxLives);
    EXPECT_TRUE(flushes.empty());
}

TEST_F(LivesTest, AnUnreadableStoredDeadlineStartsAFreshCountdown) {
    PlayerProgress::SetInt(PuzzleMatchManager::LivesKey, 2);
    // The text goes straight into the settings store, which is where an unbound progress store
    // reads it. Unlike a missing deadline, an unreadable one starts a countdown, so the player
    // still gets the next life.
    Lumo::Settings::SetString(LivesSystem::NextLifeTimeKey, "soon");
    Lumo::LogCapture log;
    LivesSystem& lives = StartedLives();
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Warning, "life refill deadline"));
    EXPECT_EQ(Lives(), 2);
    EXPECT_TRUE(lives.runningCountdown);
    EXPECT_EQ(StoredDeadlineFromNow(), SecondsPerLife);
}

TEST_F(LivesTest, TheDeadlineIsStoredAsALocalDateTimeCode) {
    LivesSystem& lives = StartedLives();
    lives.SetTimeToNextLife(90);
    const auto code = DateTimeCode::ParseDecimal(*PlayerProgress::GetString(LivesSystem::NextLifeTimeKey));
    ASSERT_TRUE(code);
    EXPECT_EQ(DateTimeCode::KindOf(*code), DateTimeCode::Kind::Local);
    // Reading the code back must give the same local moment, since a shift would lengthen or
    // shorten the wait after a restart.
    EXPECT_EQ(DateTimeCode::ToTimePoint(*code), now + seconds(90));
}

}  // namespace
}  // namespace Fondant::Game::Common::Testing
