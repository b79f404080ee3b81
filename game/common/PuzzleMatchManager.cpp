/*
 * Creates the single manager and gives a new player starting values. EnsureExists adds the
 * component and relies on Awake to publish the instance; Awake loads the configuration, claims the
 * instance, finds or adds the lives and coins components, and then fills in missing counters and
 * switches. OnDestroy gives up the claim, so a later EnsureExists can build a new manager.
 */
#include "common/PuzzleMatchManager.h"

#include "common/CoinsSystem.h"
#include "common/AccountServices.h"
#include "common/LivesSystem.h"
#include "core/FileUtils.h"
#include "core/ObjectSerializer.h"
#include "engine/Object.h"
#include "engine/Settings.h"
#include "services/PlayerProgress.h"

namespace Fondant::Game::Common {

PuzzleMatchManager* PuzzleMatchManager::EnsureExists() {
    if (instance != nullptr) {
        return instance;
    }
    Lumo::Object* object = Lumo::Object::Create(ObjectName);
    // A configuration error thrown during the add arrives here; without the Destroy, an object
    // without a working manager would be left behind.
    try {
        object->AddComponent<PuzzleMatchManager>();
    } catch (...) {
        Lumo::Object::Destroy(object);
        throw;
    }
    return instance;
}

void PuzzleMatchManager::SaveUnboundProgress() {
    if (!PlayerProgress::Owner()) {
        Lumo::Settings::Save();
    }
}

ICoinPurchaseBackend* PuzzleMatchManager::CoinPurchaseBackend() const {
    return purchaseBackendOverride != nullptr ? purchaseBackendOverride
                                              : AccountServices::Current();
}

void PuzzleMatchManager::Awake() {
    // A second manager leaves before loading or storing anything, so its component pointers stay
    // null and the player's counters are untouched.
    if (instance != nullptr && instance != this) {
        Lumo::Object::Destroy(GetObject());
        return;
    }
    // Loaded before anything is claimed, so a broken configuration leaves no half-made manager.
    gameConfig =
        Core::FileUtils::LoadJsonFile<GameConfiguration>(Core::ObjectSerializer{}, ConfigurationResource);
    instance = this;
    Lumo::Object::DontDestroyOnLoad(GetObject());

    livesSystem = GetComponent<LivesSystem>();
    if (livesSystem == nullptr) {
        livesSystem = GetObject()->AddComponent<LivesSystem>();
    }
    coinsSystem = GetComponent<CoinsSystem>();
    if (coinsSystem == nullptr) {
        coinsSystem = GetObject()->AddComponent<CoinsSystem>();
    }

    // Only a missing key is filled. A stored 0 counts as present, so restarting with no lives left
    // does not hand out a refill.
    if (!PlayerProgress::HasKey(LivesKey)) {
        PlayerProgress::SetInt(LivesKey, gameConfig.maxLives);
    }
    if (!PlayerProgress::HasKey(CoinsKey)) {
        PlayerProgress::SetInt(CoinsKey, gameConfig.initialCoins);
    }
    // One Save covers both switches, and a start that finds both keys already stored skips it.
    bool settingsChanged = false;
    if (!Lumo::Settings::HasKey(SoundEnabledKey)) {
        Lumo::Settings::SetInt(SoundEnabledKey, 1);
        settingsChanged = true;
    }
    if (!Lumo::Settings::HasKey(MusicEnabledKey)) {
        Lumo::Settings::SetInt(MusicEnabledKey, 1);
        settingsChanged = true;
    }
    if (settingsChanged) {
        Lumo::Settings::Save();
    }
}

void PuzzleMatchManager::OnDestroy() {
    // Without this check, the end of a duplicate would clear the live manager's claim.
    if (instance == this) {
        instance = nullptr;
    }
}

}  // namespace Fondant::Game::Common
