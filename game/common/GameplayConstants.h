#pragma once

namespace Fondant::Game::Common {

// Timings of the board, in seconds.
struct GameplayConstants {
    static constexpr float TimeBetweenRandomMatchSuggestions = 5.0f;
    static constexpr float TimeBetweenRewardedCandiesCreation = 0.5f;
    static constexpr float TimeBetweenRewardedCandiesExplosion = 1.0f;
    static constexpr float EndGamePopupDelay = 0.75f;
};

}  // namespace Fondant::Game::Common
