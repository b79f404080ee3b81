#pragma once

#include <cstdint>

#include "common/GameConfiguration.h"
#include "engine/Component.h"
#include "services/PlayerProgress.h"

namespace Fondant::Game::Common {

class CoinsSystem;
class ICoinPurchaseBackend;
class LivesSystem;

// The kit's persistent game manager: one per process, kept across scene loads. It owns the game
// configuration and, on the same object, the lives and coins components. Scenes call
// EnsureExists(); an extra manager that a scene builds anyway removes itself.
class PuzzleMatchManager : public Lumo::Component {
public:
    static constexpr const char* ObjectName = "PuzzleMatchManager";
    static constexpr const char* ConfigurationResource = "game_configuration";
    static constexpr const char* LivesKey = PlayerProgress::LivesKey;
    static constexpr const char* CoinsKey = PlayerProgress::CoinsKey;
    static constexpr const char* SoundEnabledKey = "sound_enabled";
    static constexpr const char* MusicEnabledKey = "music_enabled";

    // The single live manager, or null.
    static inline PuzzleMatchManager* instance = nullptr;

    // The live manager, made on a new persistent object when there is none. A configuration
    // that cannot be loaded throws (the loader's error) and leaves no manager behind.
    static PuzzleMatchManager* EnsureExists();

    // Without a bound account the counters live in the engine's settings store, which is only
    // written when asked; this writes it then, and does nothing once an account is bound.
    static void SaveUnboundProgress();

    GameConfiguration gameConfig;
    LivesSystem* livesSystem = nullptr;
    CoinsSystem* coinsSystem = nullptr;
    std::int32_t lastSelectedLevel = 0;
    bool unlockedNextLevel = false;

    // The account services' purchase starter, or null while no services component lives.
    ICoinPurchaseBackend* CoinPurchaseBackend() const;
    // Tests and tools: a backend used instead of the services component's; null clears it.
    void SetCoinPurchaseBackend(ICoinPurchaseBackend* backend) { purchaseBackendOverride = backend; }

    // False for a second manager that is on its way out.
    bool IsLive() const { return instance == this; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    ICoinPurchaseBackend* purchaseBackendOverride = nullptr;
};

}  // namespace Fondant::Game::Common
