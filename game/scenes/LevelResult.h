#pragma once

namespace Fondant::Game::Common {
class Level;
}

namespace Fondant::Game::Scenes {

// What a won level leaves in the progress store: the highest unlocked level, the best stars
// and the best score of each level.
class LevelResult {
public:
    static constexpr const char* NextLevelKey = "next_level";
    static constexpr const char* StarsKeyPrefix = "level_stars_";
    static constexpr const char* ScoreKeyPrefix = "level_score_";

    // 0 to 3 by the level's three score thresholds.
    static int Stars(const Common::Level& level, int score);
    // Winning the highest unlocked level (1 when nothing is stored) unlocks the one after it;
    // true when it did.
    static bool UnlockNextLevel(int levelId);
    // Keeps the better stars (three are always written, none never) and the better score.
    static void RecordWin(int levelId, int stars, int score);
};

}  // namespace Fondant::Game::Scenes
