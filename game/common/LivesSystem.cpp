/*
 * Keeps the player's lives and gives one back whenever a countdown runs out. The count and the
 * wall-clock deadline of the next life are kept in PlayerProgress; timeSpan and runningCountdown
 * are the running view of them. Update takes that view down second by second, while Start and the
 * return from a pause use CheckLives to rebuild it from the stored deadline and credit the lives
 * earned meanwhile. Changes store the new count first and then start or stop the countdown, since
 * that is what tells the listeners.
 */
#include "common/LivesSystem.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "common/CoinsSystem.h"
#include "common/AccountServices.h"
#include "common/LocalClock.h"
#include "common/PuzzleMatchManager.h"
#include "core/Errors.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "services/DateTimeCode.h"
#include "services/PlayerProgress.h"

namespace Fondant::Game::Common {

namespace {
// Wall-clock ticks of the stored deadline, or nullopt when the stored text is not a date-time code.
std::optional<std::int64_t> StoredDeadlineTicks() {
    const std::optional<std::string> text = PlayerProgress::GetString(LivesSystem::NextLifeTimeKey);
    if (!text) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> code = DateTimeCode::ParseDecimal(*text);
    if (!code) {
        return std::nullopt;
    }
    try {
        // Text can parse as a number and still not be a valid code; that case ends as nullopt too,
        // so CheckLives has one failure to handle.
        return DateTimeCode::WallTicks(*code);
    } catch (const Core::ArgumentError&) {
        return std::nullopt;
    }
}

std::int64_t NowTicks() {
    return DateTimeCode::WallTicks(DateTimeCode::FromTimePoint(LocalClock::Now()));
}

void StoreLives(std::int64_t lives) {
    // Callers count in 64 bits, so one life more than the 32-bit maximum arrives here intact and
    // is cut back to the maximum instead of wrapping.
    const std::int64_t clamped = std::clamp<std::int64_t>(lives, 0, std::numeric_limits<std::int32_t>::max());
    PlayerProgress::SetInt(PuzzleMatchManager::LivesKey, static_cast<std::int32_t>(clamped));
}
}  // namespace

LivesSystem::SubscriptionId LivesSystem::Subscribe(CountdownUpdated updateCallback,
                                                   CountdownFinished finishCallback) {
    const SubscriptionId id = nextId++;
    listeners.push_back({id, updateCallback, finishCallback});
    // The new listener is told the current state at once, before it has its id. Below the maximum
    // it gets the remaining time, otherwise the finish call.
    const std::int32_t lives = Lives();
    if (lives < Config().maxLives) {
        if (updateCallback) {
            updateCallback(timeSpan, lives);
        }
    } else if (finishCallback) {
        finishCallback(lives);
    }
    return id;
}

void LivesSystem::Unsubscribe(SubscriptionId id) {
    std::erase_if(listeners, [id](const Listener& listener) { return listener.id == id; });
}

std::int32_t LivesSystem::Lives() const {
    return PlayerProgress::GetInt(PuzzleMatchManager::LivesKey);
}

void LivesSystem::AddLife() {
    const std::int64_t lives = std::int64_t{Lives()} + 1;
    StoreLives(lives);
    if (lives >= Config().maxLives) {
        StopCountdown();
    } else if (!runningCountdown) {
        StartCountdown(Config().timeToNextLife);
    }
}

void LivesSystem::RemoveLife() {
    const std::int64_t lives = std::max<std::int64_t>(std::int64_t{Lives()} - 1, 0);
    StoreLives(lives);
    // Only the loss that finds no countdown running starts one. With a maximum of 5, going from 5
    // to 4 starts it, 4 to 3 lets it run on, and 7 to 6 needs none.
    if (lives < Config().maxLives && !runningCountdown) {
        StartCountdown(Config().timeToNextLife);
    }
}

void LivesSystem::RefillLives() {
    StoreLives(Config().maxLives);
    if (CoinsSystem* coins = Manager().coinsSystem) {
        coins->SpendCoins(Config().livesRefillCost);
    }
    // Comes after the count is stored, because the finish listeners are given what Lives() reads
    // back.
    StopCountdown();
}

void LivesSystem::StartCountdown(std::int64_t seconds) {
    SetTimeToNextLife(seconds);
    // Set before NotifyUpdated, which passes timeSpan to the listeners.
    timeSpan = std::chrono::seconds(seconds);
    runningCountdown = true;
    NotifyUpdated();
}

void LivesSystem::StopCountdown() {
    // The stored deadline stays behind. CheckLives ignores it while lives are full, and the next
    // StartCountdown overwrites it.
    runningCountdown = false;
    NotifyFinished(Lives());
}

void LivesSystem::SetTimeToNextLife(std::int64_t seconds) {
    const std::int64_t code = DateTimeCode::FromTimePoint(LocalClock::Now() + std::chrono::seconds(seconds));
    PlayerProgress::SetString(NextLifeTimeKey, DateTimeCode::ToDecimal(code));
}

void LivesSystem::CheckLives() {
    // Cleared first, so that the early returns below leave no old countdown running.
    runningCountdown = false;
    const std::int64_t lives = Lives();
    const std::int64_t max = Config().maxLives;
    if (lives >= max || !PlayerProgress::HasKey(NextLifeTimeKey)) {
        return;
    }
    const std::int64_t perLife = Config().timeToNextLife;
    const std::optional<std::int64_t> next = StoredDeadlineTicks();
    if (!next) {
        // A deadline nobody can read would stop regeneration for good; start a fresh one instead.
        Lumo::Log::Warning("Unreadable life refill deadline; restarting the countdown");
        StartCountdown(perLife);
        return;
    }
    const std::int64_t now = NowTicks();
    if (*next > now) {
        // Still waiting: the countdown resumes with the whole seconds left, and StartCountdown
        // stores the deadline again from those.
        StartCountdown((*next - now) / DateTimeCode::TicksPerSecond);
        return;
    }
    const std::int64_t elapsed = (now - *next) / DateTimeCode::TicksPerSecond;
    // Counts the full periods after the deadline; the deadline itself is the extra 1 in the next
    // line. A period of 0 or less would break the division and earns nothing extra.
    const std::int64_t earned = perLife > 0 ? elapsed / perLife : 0;
    const std::int64_t gained = lives + earned + 1;
    const std::int64_t stored = std::min(gained, max);
    StoreLives(stored);
    // Tested on the uncapped gain. Once lives are full there is nothing to wait for, so no
    // countdown starts.
    if (gained >= max) {
        NotifyFinished(static_cast<std::int32_t>(stored));
        return;
    }
    // The part of a period already waited is kept. With 100 seconds per life, 2 lives, a maximum
    // of 6 and a deadline 250 seconds ago, earned is 2 and the count becomes 5, with 100 + (200 -
    // 250) = 50 seconds to the next life.
    StartCountdown(perLife + (earned * perLife - elapsed));
}

void LivesSystem::Start() {
    if (OnLiveManager()) {
        CheckLives();
    }
}

void LivesSystem::Update() {
    if (!runningCountdown) {
        return;
    }
    accTime += Lumo::Time::DeltaTime();
    if (accTime < 1.0f) {
        return;
    }
    accTime = 0;
    timeSpan -= std::chrono::seconds(1);
    NotifyUpdated();
    // A deadline already due when the countdown began leaves it at or below zero: the life is
    // due now either way.
    if (timeSpan.count() <= 0) {
        // The countdown has to stop first, because AddLife starts a new one only when none is
        // running. Finish listeners hear the old count here; AddLife then reports the new one,
        // through the update call or a second finish call.
        StopCountdown();
        AddLife();
    }
}

void LivesSystem::OnApplicationPause(bool paused) {
    if (!OnLiveManager()) {
        return;
    }
    if (paused) {
        PuzzleMatchManager::SaveUnboundProgress();
    } else {
        // Update counts only frame time, so the time spent paused is made up from the stored
        // deadline.
        CheckLives();
    }
}

void LivesSystem::OnApplicationQuit() {
    if (!OnLiveManager()) {
        return;
    }
    // Quitting in the middle of a level counts as giving it up; a won one is not given up.
    if (Lumo::Object::Find(GameSceneObjectName) != nullptr) {
        // Without a callback, quitting costs a life; with one, it does so only if the callback
        // returns true. The life is taken before the flush and the save below, so both come after
        // the change.
        if (!quitGivesUpLevel || quitGivesUpLevel()) {
            RemoveLife();
        }
        AccountServices::Flush(true);
    }
    PuzzleMatchManager::SaveUnboundProgress();
}

PuzzleMatchManager& LivesSystem::Manager() const {
    PuzzleMatchManager* manager = GetComponent<PuzzleMatchManager>();
    // Throws where OnLiveManager just answers false, so the engine callbacks that ask
    // OnLiveManager first do nothing on an object without a manager.
    if (manager == nullptr) {
        throw Core::InvalidOperationError("The lives component needs a PuzzleMatchManager on its object");
    }
    return *manager;
}

const GameConfiguration& LivesSystem::Config() const {
    return Manager().gameConfig;
}

bool LivesSystem::OnLiveManager() const {
    const PuzzleMatchManager* manager = GetComponent<PuzzleMatchManager>();
    return manager != nullptr && manager->IsLive();
}

void LivesSystem::NotifyUpdated() const {
    const std::int32_t lives = Lives();
    // Works on a copy, so a callback may subscribe or unsubscribe without disturbing the loop. A
    // listener removed during the round is still called in it.
    const std::vector<Listener> current = listeners;
    for (const Listener& listener : current) {
        if (listener.update) {
            listener.update(timeSpan, lives);
        }
    }
}

void LivesSystem::NotifyFinished(std::int32_t lives) const {
    const std::vector<Listener> current = listeners;
    for (const Listener& listener : current) {
        if (listener.finish) {
            listener.finish(lives);
        }
    }
}

}  // namespace Fondant::Game::Common
