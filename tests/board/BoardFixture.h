#pragma once

// A board on the headless engine, built from rows of cell tokens, for the board's tests.
//
// One token per cell, separated by spaces, as common/BoardText.h describes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/BoardText.h"
#include "common/GameBoard.h"
#include "common/Goal.h"
#include "common/Level.h"
#include "common/LevelTile.h"
#include "common/ScoreOverride.h"
#include "core/FxPool.h"
#include "core/ObjectPool.h"
#include "core/TilePool.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/SpriteRenderer.h"
#include "engine/Testing.h"
#include "engine/Tween.h"
#include "scenes/BoardRig.h"
#include "tiles/Candy.h"
#include "tiles/Chocolate.h"
#include "tiles/Collectable.h"
#include "tiles/ColorBomb.h"
#include "tiles/Marshmallow.h"
#include "tiles/StripedCandy.h"
#include "tiles/Unbreakable.h"
#include "tiles/WrappedCandy.h"

namespace BoardTesting {

using namespace Fondant::Game::Common;

using Fondant::Game::Common::BoardText::ColorIndex;
using Fondant::Game::Common::BoardText::ColorLetter;

inline std::vector<std::string> Tokens(const std::string& row) {
    std::istringstream in(row);
    std::vector<std::string> out;
    for (std::string token; in >> token;) {
        out.push_back(token);
    }
    return out;
}

// One level cell from a token; null for "." without an element. Unknown tokens fail the test.
inline std::unique_ptr<LevelTile> CellFromToken(const std::string& token) {
    try {
        return Fondant::Game::Common::BoardText::CellFromToken(token);
    } catch (const std::invalid_argument& error) {
        ADD_FAILURE() << error.what();
        return nullptr;
    }
}

// A moves-limited level from rows of tokens, with all four boosters and the colours given.
inline Level LevelFromRows(const std::vector<std::string>& rows, const std::string& colors = "BGORY") {
    Level level;
    level.id = 1;
    level.height = static_cast<int>(rows.size());
    level.width = rows.empty() ? 0 : static_cast<int>(Tokens(rows[0]).size());
    for (const std::string& row : rows) {
        const auto tokens = Tokens(row);
        EXPECT_EQ(static_cast<int>(tokens.size()), level.width) << "ragged row: " << row;
        for (const std::string& token : tokens) {
            level.tiles.push_back(CellFromToken(token));
        }
    }
    level.limitType = LimitType::Moves;
    level.limit = 20;
    for (char letter : colors) {
        level.availableColors.push_back(static_cast<CandyColor>(ColorIndex(letter)));
    }
    level.score1 = 1000;
    level.score2 = 2000;
    level.score3 = 3000;
    for (auto type :
         {BoosterType::Lollipop, BoosterType::Bomb, BoosterType::Switch, BoosterType::ColorBomb}) {
        level.availableBoosters[type] = true;
    }
    return level;
}

// The token of what stands in a cell now ("." for nothing, "#" for a hole), without elements.
inline std::string TokenOf(const GameBoard& board, int x, int y) {
    return Fondant::Game::Common::BoardText::TokenOf(board, x, y);
}

inline std::vector<std::string> RowsOf(const GameBoard& board) {
    std::vector<std::string> rows;
    for (int y = 0; y < board.level.height; ++y) {
        std::string row;
        for (int x = 0; x < board.level.width; ++x) {
            row += (x ? " " : "") + TokenOf(board, x, y);
        }
        rows.push_back(row);
    }
    return rows;
}

// Hands the pointer to the board every frame, as the scene controller does while play runs.
class BoardInputDriver : public Lumo::Component {
public:
    GameBoard* board = nullptr;
    bool enabledInput = true;

protected:
    void Update() override {
        if (board && enabledInput) {
            board->HandleInput();
        }
    }
};

}  // namespace BoardTesting

// A headless engine with the real board, pools and templates of the gameplay scene, but no HUD
// or scene controller (gameUi and gameScene stay null unless a test sets them).
class BoardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::temp_directory_path() /
                  (std::string("fondant-board-") + info->test_suite_name() + "-" + info->name() + "-" +
                   std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        host = std::make_unique<Lumo::HeadlessEngine>(dataDir);
        Lumo::Screen::SetSize(1080, 1920);
        Lumo::Random::Seed(12345);
    }

    void TearDown() override {
        host.reset();
        std::filesystem::remove_all(dataDir);
    }

    // Lays out the rows as a fresh level on a new board. Scores: every tile and element 10.
    Fondant::Game::Common::GameBoard& Build(const std::vector<std::string>& rows,
                                            const std::string& colors = "BGORY") {
        return Build(BoardTesting::LevelFromRows(rows, colors));
    }

    Fondant::Game::Common::GameBoard& Build(Fondant::Game::Common::Level level) {
        rig = Fondant::Game::Scenes::BuildBoardRig(level.width * level.height);
        board = rig.board;
        board->gameConfig.defaultTileScore = 10;
        board->InitializeObjectPools();
        host->Step();  // the board starts: its sounds are registered
        board->ResetLevelData(std::move(level));
        driver = rig.root->AddComponent<BoardTesting::BoardInputDriver>();
        driver->board = board;
        Lumo::Audio::ClearHistory();
        return *board;
    }

    std::vector<std::string> Rows() const { return BoardTesting::RowsOf(*board); }
    Lumo::Object* At(int x, int y) const { return board->GetTile(x, y); }
    Lumo::Vec3 Centre(int x, int y) const {
        return board->tilePositions[static_cast<size_t>(x + y * board->level.width)];
    }

    void Frames(int count = 1) { host->Step(count); }

    // The pointer presses on one cell, moves onto another and lets go, one frame each.
    void Drag(int fromX, int fromY, int toX, int toY) {
        host->PointerDownAtWorld(Centre(fromX, fromY));
        Frames();
        host->PointerMoveToWorld(Centre(toX, toY));
        Frames();
        host->PointerUpAtWorld(Centre(toX, toY));
        Frames();
    }

    // Runs (skipping idle time) until no swap animation and no settle routine are running.
    bool Settle(double maxSeconds = 60) {
        return host->FastForwardUntil(
            [this] {
                return !board->currentlySwapping && !board->inputLocked && Lumo::Tween::RunningCount() == 0;
            },
            maxSeconds);
    }

    std::filesystem::path dataDir;
    std::unique_ptr<Lumo::HeadlessEngine> host;
    Fondant::Game::Scenes::BoardRig rig;
    Fondant::Game::Common::GameBoard* board = nullptr;
    BoardTesting::BoardInputDriver* driver = nullptr;
};
