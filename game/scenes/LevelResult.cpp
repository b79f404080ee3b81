/*
 * Rates a finished level and saves its outcome through PlayerProgress; the class keeps no state of
 * its own. Stars and scores are stored per level, under the prefix followed by the level id.
 */
#include "scenes/LevelResult.h"

#include <string>

#include "common/Level.h"
#include "services/PlayerProgress.h"

namespace Fondant::Game::Scenes {

int LevelResult::Stars(const Common::Level& level, int score) {
    // Tested from the highest threshold down, since a score that meets the third also meets the
    // lower ones.
    if (score >= level.score3) {
        return 3;
    }
    if (score >= level.score2) {
        return 2;
    }
    if (score >= level.score1) {
        return 1;
    }
    return 0;
}

bool LevelResult::UnlockNextLevel(int levelId) {
    int highest = PlayerProgress::GetInt(NextLevelKey);
    if (highest == 0) {
        highest = 1;
    }
    // With 5 stored, winning level 5 stores 6, while replaying level 3 changes nothing.
    if (levelId != highest) {
        return false;
    }
    PlayerProgress::SetInt(NextLevelKey, highest + 1);
    return true;
}

void LevelResult::RecordWin(int levelId, int stars, int score) {
    const std::string id = std::to_string(levelId);
    const std::string starsKey = StarsKeyPrefix + id;
    if (stars == 3 || (stars > 0 && PlayerProgress::GetInt(starsKey) <= stars)) {
        PlayerProgress::SetInt(starsKey, stars);
    }
    const std::string scoreKey = ScoreKeyPrefix + id;
    if (PlayerProgress::GetInt(scoreKey) < score) {
        PlayerProgress::SetInt(scoreKey, score);
    }
}

}  // namespace Fondant::Game::Scenes
