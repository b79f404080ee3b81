#include "BotRunner.h"

#include <algorithm>
#include <exception>
#include <random>

#include "BoardInvariants.h"
#include "BoardView.h"
#include "Strategy.h"
#include "common/GameBoard.h"
#include "common/Goal.h"
#include "common/PuzzleMatchManager.h"
#include "core/FxPool.h"
#include "core/ObjectPool.h"
#include "core/TilePool.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Testing.h"
#include "engine/Time.h"
#include "popups/LevelGoalsPopup.h"
#include "scenes/GameScene.h"
#include "scenes/Launch.h"

namespace Fondant::Bot {

using Fondant::Game::Common::GameBoard;
using Fondant::Game::Common::LimitType;
using Fondant::Game::Scenes::GameScene;

namespace {

constexpr int ScreenWidth = 1080;
constexpr int ScreenHeight = 1920;
constexpr double PopupSeconds = 10;      // for the goals popup to go once tapped
constexpr double EndPopupSeconds = 180;  // the award of a long level takes a while
constexpr double StuckSeconds = 30;      // a hint and a reshuffle fit well inside this
constexpr int MaxMoves = 1000;
constexpr int MaxRefusals = 3;  // the same board refusing swaps in a row
constexpr const char* WinPopupName = "Popups/WinPopup";

// Screens that come and go on their own during play; any other popup ends the level.
bool IsPassingPopup(const std::string& name) {
    return name == Game::Popups::LevelGoalsPopup::Name || name == "Popups/SpecialCandiesAwardPopup" ||
           name == "Popups/RegenLevelPopup";
}

// One level run, from the scene load to the end popup.
class Play {
public:
    Play(Lumo::HeadlessEngine& host, const RunRequest& request, const Strategy& strategy, RunResult& result,
         ObjectViews& objectViews)
        : host(host),
          objectViews(objectViews),
          request(request),
          strategy(strategy),
          result(result),
          rng(request.seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}

    void Run() {
        if (!Load() || !CloseGoalsPopup()) {
            return;
        }
        PlayMoves();
        Finish();
    }

private:
    void Fail(std::string what) {
        if (std::find(result.failures.begin(), result.failures.end(), what) == result.failures.end()) {
            result.failures.push_back(std::move(what));
        }
    }

    // One failure per kind of check and run: the first problem found, with the move after
    // which it showed and how many more there were; later ones are mostly its consequences.
    void FailOnce(bool& reported, const std::vector<std::string>& problems) {
        if (problems.empty() || reported) {
            return;
        }
        reported = true;
        std::string what = problems.front() + " (after " + AfterMove() + ")";
        if (problems.size() > 1) {
            what += " and " + std::to_string(problems.size() - 1) + " more";
        }
        Fail(std::move(what));
    }

    bool Load() {
        firstFrame = Lumo::Time::FrameCount();
        Game::Scenes::RegisterScenes({request.level});
        // The gameplay scene opens the level last picked, as the level map would pick it.
        try {
            Game::Common::PuzzleMatchManager::EnsureExists()->lastSelectedLevel = request.level;
        } catch (const std::exception& error) {
            Fail(std::string("the game manager cannot start: ") + error.what());
            return false;
        }
        // Seeded last: whatever the first run of a process sets up once draws nothing from it.
        Lumo::Random::Seed(request.seed);
        if (!Lumo::SceneManager::LoadSceneNow("GameScene")) {
            Fail("the scene GameScene is not registered");
            return false;
        }
        host.Step();  // starts the scene: pools, level, goals popup
        // The scene just built is among the newest objects, after thousands of kept pooled
        // ones, and the old one is gone: looked for from the newest end.
        const std::vector<Lumo::Object*>& objects = Lumo::Detail::AllObjects();
        for (auto it = objects.rbegin(); it != objects.rend() && !scene; ++it) {
            if (!(*it)->IsDestroyed() && (*it)->ActiveInHierarchy()) {
                scene = (*it)->GetComponent<GameScene>();
            }
        }
        board = scene ? scene->gameBoard : nullptr;
        if (!scene || !board) {
            Fail("the scene has no board");
            return false;
        }
        if (!scene->loadError.empty()) {
            Fail("the level cannot start: " + scene->loadError);
            return false;
        }
        if (board->level.id != request.level) {
            Fail("the scene opened level " + std::to_string(board->level.id) + " instead");
            return false;
        }
        result.timed = board->level.limitType == LimitType::Time;
        // From here on every object the level needs is in its pool.
        missesAfterLoad = Core::ObjectPool::TotalMisses();
        for (const auto& list :
             {board->tilePool ? board->tilePool->AllPools() : std::vector<Core::ObjectPool*>{},
              board->fxPool ? board->fxPool->AllPools() : std::vector<Core::ObjectPool*>{}}) {
            for (Core::ObjectPool* pool : list) {
                if (pool) {
                    pools.emplace_back(pool, pool->Misses());
                }
            }
        }
        startSeconds = Lumo::Time::RealtimeSinceStartup();
        return true;
    }

    bool CloseGoalsPopup() {
        const Lumo::Vec2 centre{ScreenWidth / 2.0f, ScreenHeight / 2.0f};
        host.PointerDown(centre);
        host.Step();
        host.PointerUp(centre);
        host.Step();
        if (!host.FastForwardUntil([this] { return scene->gameStarted; }, PopupSeconds)) {
            Fail("a tap does not close the level goals popup");
            return false;
        }
        return true;
    }

    bool Finished() const { return scene->gameFinished; }

    bool Idle() const {
        return scene->gameStarted && !scene->gameFinished && !scene->HasOpenPopup() && !board->inputLocked &&
               !board->currentlySwapping && !board->currentlyAwarding;
    }

    // What keeps the board from taking input, for the failure text.
    std::string BusyFlags() const {
        std::string flags;
        const auto add = [&flags](bool on, const std::string& name) {
            if (on) {
                flags += (flags.empty() ? "" : ", ") + name;
            }
        };
        add(board->inputLocked, "inputLocked");
        add(board->currentlySwapping, "currentlySwapping");
        add(board->currentlyAwarding, "currentlyAwarding");
        add(scene->HasOpenPopup(), "popup " + scene->LastPopupName());
        add(scene->boosterMode, "boosterMode");
        return flags.empty() ? "no flag set" : flags;
    }

    bool GoalsComplete() const {
        return std::all_of(board->level.goals.begin(), board->level.goals.end(),
                           [this](const auto& goal) { return goal->IsComplete(board->gameState); });
    }

    void CheckMisses() {
        const int64_t misses = Core::ObjectPool::TotalMisses() - missesAfterLoad;
        if (misses > 0 && !missReported) {
            missReported = true;
            std::string which;
            for (const auto& [pool, before] : pools) {
                if (pool->Misses() > before) {
                    which += (which.empty() ? "" : ", ") + pool->templateName + " +" +
                             std::to_string(pool->Misses() - before);
                }
            }
            Fail("pool miss after the first load: " + std::to_string(misses) + " copies made by " +
                 AfterMove() + (which.empty() ? "" : " (" + which + ")"));
        }
    }

    // Lets game time pass on a time-limited level, as a player looking at the board would.
    void Think() {
        if (!result.timed || request.thinkSeconds <= 0) {
            return;
        }
        const double until = Lumo::Time::RealtimeSinceStartup() + request.thinkSeconds;
        while (!Finished() && Lumo::Time::RealtimeSinceStartup() < until - 1e-6) {
            host.FastForward(until - Lumo::Time::RealtimeSinceStartup());
        }
    }

    void PlayMoves() {
        while (true) {
            if (!host.FastForwardUntil([this] { return Idle() || Finished(); },
                                       BotRunner::LockedLimitSeconds)) {
                Fail("input still locked " + std::to_string(static_cast<int>(BotRunner::LockedLimitSeconds)) +
                     " s after " + AfterMove() + " (" + BusyFlags() + ")");
                return;
            }
            FailOnce(countersReported, BoardInvariants::CheckCounters(*board));
            CheckMisses();
            if (Finished()) {
                return;
            }
            FailOnce(boardReported, BoardInvariants::CheckStableBoard(*board));
            if (GoalsComplete() || board->currentLimit <= 0) {
                // The board is at rest with the level decided, yet the level goes on.
                Fail(std::string(GoalsComplete() ? "the goals are complete but the level did not end"
                                                 : "no moves or time left but the level did not end") +
                     " (after " + AfterMove() + ")");
                ownVerdict = true;
                return;
            }
            Think();
            if (Finished()) {
                return;
            }
            if (!Idle()) {
                continue;  // the board moved while the bot was thinking
            }
            BoardView view = BoardView::Of(*board, &objectViews);
            if (view.moves.empty()) {
                // The hint finds no move after a while and reshuffles the board.
                const bool moved = host.FastForwardUntil(
                    [this, &view] {
                        if (Finished()) {
                            return true;
                        }
                        if (!Idle()) {
                            return false;
                        }
                        view = BoardView::Of(*board, &objectViews);
                        return !view.moves.empty();
                    },
                    StuckSeconds);
                if (!moved) {
                    Fail("no usable swap and no reshuffle within " +
                         std::to_string(static_cast<int>(StuckSeconds)) + " s after " + AfterMove());
                    ownVerdict = true;
                    return;
                }
                if (Finished() || !Idle()) {
                    continue;
                }
            }
            if (result.movesMade >= MaxMoves) {
                Fail("the level is still running after " + std::to_string(MaxMoves) + " moves");
                ownVerdict = true;
                return;
            }
            if (MakeMove(view.moves[strategy.Choose(view, rng)]) == Outcome::Failed) {
                return;
            }
        }
    }

    enum class Outcome { Taken, Refused, Failed };

    std::string Describe(const BotMove& move) const {
        const int width = board->Width();
        return "(" + std::to_string(move.from % width) + "," + std::to_string(move.from / width) + ")->(" +
               std::to_string(move.to % width) + "," + std::to_string(move.to / width) + ")" +
               (move.combo ? " combo" : "");
    }

    // "move 7 (3,4)->(3,5)": where a failure showed, so a replay knows where to look.
    std::string AfterMove() const {
        return "move " + std::to_string(result.movesMade) + (lastMove.empty() ? "" : " " + lastMove);
    }

    // Press on one tile, drag onto the other, let go: one frame each.
    Outcome MakeMove(const BotMove& move) {
        const Lumo::Object* from = board->tiles[static_cast<size_t>(move.from)];
        const Lumo::Object* to = board->tiles[static_cast<size_t>(move.to)];
        const int limitBefore = board->currentLimit;
        host.PointerDownAtWorld(from->Position());
        host.Step();
        host.PointerMoveToWorld(to->Position());
        host.Step();
        if (board->currentlySwapping || board->currentLimit != limitBefore) {
            lastMove = Describe(move);
            // The release rides on the first frame of the wait that follows.
            host.PointerUpAtWorld(to->Position());
            ++result.movesMade;
            refusals = 0;
            return Outcome::Taken;
        }
        // The board locked itself between the press and the drag (a fall started by the level,
        // for one). The board keeps a press it saw while the release is lost, so let go off the
        // board: the kept press then has nothing to swap with.
        const Lumo::Vec2 away{1, 1};
        host.PointerMove(away);
        host.PointerUp(away);
        host.Step();
        if (++refusals < MaxRefusals) {
            return Outcome::Refused;
        }
        Fail("the board did not take the swap " + Describe(move) + " " + std::to_string(MaxRefusals) +
             " times after " + AfterMove());
        ownVerdict = true;
        return Outcome::Failed;
    }

    void Finish() {
        result.limitLeft = board->currentLimit;
        if (!ownVerdict && Finished()) {
            const bool ended = host.FastForwardUntil(
                [this] { return scene->HasOpenPopup() && !IsPassingPopup(scene->LastPopupName()); },
                EndPopupSeconds);
            if (!ended) {
                Fail("no end-of-level screen within " + std::to_string(static_cast<int>(EndPopupSeconds)) +
                     " s after the level ended");
            }
        }
        FailOnce(countersReported, BoardInvariants::CheckCounters(*board));
        CheckMisses();
        result.score = board->gameState.score;
        result.won = GoalsComplete();
        for (const auto& goal : board->level.goals) {
            if (!goal->IsComplete(board->gameState)) {
                result.openGoals.push_back(goal->ToString());
            }
        }
        if (!ownVerdict && scene->HasOpenPopup()) {
            // The end screen is the verdict the player sees. Goals are judged on the settled
            // board, so a loss screen over complete goals is a fault as much as a false win.
            const std::string& popup = scene->LastPopupName();
            const bool gameSaysWon = popup == WinPopupName;
            if (gameSaysWon && !result.won) {
                Fail("the game shows a win (" + popup + ") but the goals are not complete");
            } else if (!gameSaysWon && result.won) {
                Fail("the game shows " + popup + " but the goals are complete");
            }
            result.won = gameSaysWon;
        }
        if (result.won) {
            const auto& level = board->level;
            result.stars = result.score >= level.score3   ? 3
                           : result.score >= level.score2 ? 2
                           : result.score >= level.score1 ? 1
                                                          : 0;
        }
        result.gameSeconds = Lumo::Time::RealtimeSinceStartup() - startSeconds;
        result.frames = Lumo::Time::FrameCount() - firstFrame;
    }

    Lumo::HeadlessEngine& host;
    ObjectViews& objectViews;
    const RunRequest& request;
    const Strategy& strategy;
    RunResult& result;
    std::mt19937_64 rng;
    GameScene* scene = nullptr;
    GameBoard* board = nullptr;
    int64_t missesAfterLoad = 0;
    bool missReported = false;
    bool countersReported = false;
    bool boardReported = false;
    int refusals = 0;
    std::string lastMove;
    bool ownVerdict = false;  // the bot judged the end itself
    double startSeconds = 0;
    int64_t firstFrame = 0;
    std::vector<std::pair<Core::ObjectPool*, int64_t>> pools;  // misses of each after the load
};

}  // namespace

BotRunner::BotRunner(const std::filesystem::path& dataDir)
    : host(std::make_unique<Lumo::HeadlessEngine>(dataDir)) {
    Lumo::Screen::SetSize(ScreenWidth, ScreenHeight);
    // Nobody sees the bursts of a bot's run; the rules play the same without them.
    Core::FxPool::SetShown(false);
}

BotRunner::~BotRunner() = default;

RunResult BotRunner::Run(const RunRequest& request) {
    RunResult result;
    result.level = request.level;
    result.seed = request.seed;
    const std::unique_ptr<Strategy> strategy = Strategy::Make(request.strategy);
    if (!strategy) {
        result.failures.push_back("unknown strategy '" + request.strategy + "'");
        return result;
    }
    const Lumo::LogCapture log;
    Play play(*host, request, *strategy, result, objectViews);
    play.Run();
    // An error the game logs during play is a fault even when the board looks right.
    for (const Lumo::LogEntry& entry : log.Entries()) {
        if (entry.level == Lumo::LogLevel::Error && entry.message.rfind("The level cannot start", 0) != 0) {
            result.failures.push_back("the game logged an error: " + entry.message);
            break;
        }
    }
    totalMoves += result.movesMade;
    return result;
}

}  // namespace Fondant::Bot
