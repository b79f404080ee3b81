#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Component.h"

namespace Fondant::Game::Common {

class GameConfiguration;
class PuzzleMatchManager;

// Lives ("num_lives") and their regeneration. The deadline of the next life is stored as a local
// date-time code under "next_life_time", so the countdown is re-derived from the wall clock
// (LocalClock) whenever the component starts or the application resumes: nothing else of the
// timer is saved. Lives on the PuzzleMatchManager object and reads its configuration.
class LivesSystem : public Lumo::Component {
public:
    static constexpr const char* NextLifeTimeKey = "next_life_time";
    static constexpr const char* GameSceneObjectName = "GameScene";

    using CountdownUpdated = std::function<void(std::chrono::seconds remaining, std::int32_t lives)>;
    using CountdownFinished = std::function<void(std::int32_t lives)>;
    using SubscriptionId = std::uint32_t;

    // Adds both listeners and answers at once: the countdown while lives are below the maximum,
    // otherwise the finish. Unsubscribe removes both.
    SubscriptionId Subscribe(CountdownUpdated updateCallback, CountdownFinished finishCallback);
    void Unsubscribe(SubscriptionId id);

    std::int32_t Lives() const;

    // One more life, with no cap (a refill may already have gone past the maximum); reaching the
    // maximum ends the countdown, otherwise a countdown starts if none runs.
    void AddLife();
    // One life less, never below 0; starts the countdown if none runs.
    void RemoveLife();
    // Full lives for livesRefillCost coins. The caller checks the balance first.
    void RefillLives();
    void StartCountdown(std::int64_t seconds);
    void StopCountdown();
    // Stores the deadline `seconds` from now.
    void SetTimeToNextLife(std::int64_t seconds);
    // Credits the lives earned while away and resumes the countdown from the stored deadline.
    void CheckLives();
    void RestoreCountdown() { CheckLives(); }

    // Asked when the application quits while a level's scene exists: whether quitting gives the
    // level up (a life). The game scene answers; a level already won or already paid for by its
    // lose popup is not given up. Unset: quitting in a level costs a life.
    std::function<bool()> quitGivesUpLevel;

    std::chrono::seconds timeSpan{0};
    bool runningCountdown = false;
    float accTime = 0;

protected:
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    PuzzleMatchManager& Manager() const;
    const GameConfiguration& Config() const;
    bool OnLiveManager() const;
    void NotifyUpdated() const;
    void NotifyFinished(std::int32_t lives) const;

    struct Listener {
        SubscriptionId id;
        CountdownUpdated update;
        CountdownFinished finish;
    };
    std::vector<Listener> listeners;
    SubscriptionId nextId = 1;
};

}  // namespace Fondant::Game::Common
