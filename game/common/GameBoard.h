#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combos/ComboDetector.h"
#include "common/Enumerations.h"
#include "common/GameConfiguration.h"
#include "common/GameState.h"
#include "common/Level.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "matches/MatchDetector.h"

namespace Lumo {
class Object;
class Camera;
namespace UI {
class RectTransform;
}
}  // namespace Lumo

namespace Fondant::Core {
class TilePool;
class FxPool;
class ObjectPool;
}  // namespace Fondant::Core

namespace Fondant::Game::Scenes {
class GameScene;
}

namespace Fondant::Game::UI {
class GameUi;
class BoosterBar;
class BuyBoosterButton;
}  // namespace Fondant::Game::UI

namespace Fondant::Game::Common {

class Tile;
class LevelTile;
class BoardEffects;
namespace MatchesLocal {
class BoardSnapshot;
}

// The board of the level being played: its cells, the tile objects in them (borrowed from the
// pools and given back), the swap input, and the resolution of a move. Tile objects are pooled
// and live as long as the scene, so the board lists hold plain pointers to them.
//
// Cells: column x (0 at the left), row y (0 at the top), index x + y * width.
class GameBoard : public Lumo::Component {
public:
    struct Swap {
        Lumo::Object* tileA = nullptr;  // the left or upper tile of the pair
        Lumo::Object* tileB = nullptr;  // its right or lower neighbour
        bool operator==(const Swap&) const = default;
    };
    enum class SwapDirection : int32_t { Horizontal = 0, Vertical = 1 };

    GameBoard();
    ~GameBoard() override;

    // ---- Scene wiring and level state (declaration order is the board's field order) ----
    Scenes::GameScene* gameScene = nullptr;
    UI::GameUi* gameUi = nullptr;
    UI::BoosterBar* boosterBar = nullptr;
    Core::TilePool* tilePool = nullptr;
    Core::FxPool* fxPool = nullptr;
    BoardEffects* effects = nullptr;                   // optional: what the player sees of a move
    Lumo::Object* boardCenter = nullptr;               // its world y is the board's vertical centre
    Lumo::UI::RectTransform* boardViewport = nullptr;  // optional: the screen region to fill
    std::vector<std::string> gameSounds;               // registered while the board exists
    Level level;
    GameState gameState;
    int currentLimit = 0;  // moves or seconds left
    std::vector<Lumo::Object*> tiles;
    std::vector<Lumo::Object*> honeys;
    std::vector<Lumo::Object*> ices;
    std::vector<Lumo::Object*> syrups1;
    std::vector<Lumo::Object*> syrups2;
    std::vector<Lumo::Vec3> tilePositions;  // world centre of each cell
    bool drag = false;
    Lumo::Object* selectedTile = nullptr;
    std::vector<Swap> possibleSwaps;
    float tileW = 0;
    float tileH = 0;
    Lumo::Vec2 boardSize;
    float boardCenterWidth = 0;
    Lumo::Rect previousBoardViewport;
    Lumo::Rect previousCameraViewport;
    Lumo::UI::RectTransform* viewportCanvas = nullptr;
    Lumo::Camera* gameCamera = nullptr;
    Lumo::Object* lastSelectedTile = nullptr;
    int lastSelectedTileX = 0;
    int lastSelectedTileY = 0;
    CandyColor lastSelectedCandyColor = CandyColor::Blue;
    Lumo::Object* lastOtherSelectedTile = nullptr;
    int lastOtherSelectedTileX = 0;
    int lastOtherSelectedTileY = 0;
    CandyColor lastOtherSelectedCandyColor = CandyColor::Blue;
    GameConfiguration gameConfig;
    // The combo and match detectors are made by CreateMatchDetectors (GameBoard_Matches.cpp).
    std::unique_ptr<ComboDetector> comboDetector;
    // While HandleMatches runs its detectors, the board as they all read it.
    const MatchesLocal::BoardSnapshot* sharedSnapshot = nullptr;
    std::vector<Lumo::Object*> suggestedMatch;
    Lumo::RoutineHandle suggestedMatchRoutine;  // zero: none running
    Lumo::RoutineHandle countdownRoutine;
    bool currentlyAwarding = false;
    bool inputLocked = false;
    std::vector<CollectableType> eligibleCollectables;
    bool explodedChocolate = false;
    SwapDirection swapDirection = SwapDirection::Horizontal;
    bool currentlySwapping = false;
    std::unique_ptr<MatchDetector> horizontalMatchDetector;
    std::unique_ptr<MatchDetector> verticalMatchDetector;
    std::unique_ptr<MatchDetector> tShapedMatchDetector;
    std::unique_ptr<MatchDetector> lShapedMatchDetector;
    int consecutiveCascades = 0;

    bool CurrentlyAwarding() const { return currentlyAwarding; }

    // ---- Setup and level loading ----
    void InitializeObjectPools();
    // Hands every pooled object out on the board or playing an effect back to its pool.
    void ReturnPooledObjects();
    // Reads the configuration, then ResetLevelData. Throws (Core::DataError and kin) when the
    // configuration or the level cannot be read; the board then stays empty.
    void LoadLevel();
    // Loads the selected level and lays it out; also the replay.
    void ResetLevelData();
    // Lays out a level that is already in memory (ResetLevelData after reading the file;
    // tests and tools call it directly).
    void ResetLevelData(Level newLevel);
    Lumo::Object* CreateTileFromLevel(const LevelTile* levelTile, int x, int y);
    Lumo::Object* GetTile(int x, int y) const;
    void SetTile(Lumo::Object* tile, int x, int y);
    void FitCameraToViewport();
    void UpdateScore(int score);
    // The level number ResetLevelData reads ("Levels/<n>"): the game manager's last selection.
    static int SelectedLevel();

    // ---- Player input and swapping ----
    void HandleInput();
    void PerformMove();
    // A tile the player may pick up: a tile that is not a special block and not on ice.
    bool Pickable(const Lumo::Object* tile) const;
    // Swaps the selected tile with `target` if they are neighbours and the target can take
    // it: a combo, a valid or an invalid swap. False when nothing started.
    bool TrySwap(Lumo::Object* selected, Lumo::Object* target);
    // `keep`: the selection outlives the release (a tap, a key), shown pressed until used.
    void Select(Lumo::Object* tile, bool keep);
    void Deselect();
    static void FireTrigger(Lumo::Object* object, const char* trigger);

    // ---- Tap to swap and keyboard play ----
    bool tapSelection = false;               // selectedTile was picked by a tap or a key and stays picked
    bool pressOnSelection = false;           // this press began on that picked tile (a release lets go)
    int cursorCell = -1;                     // the keyboard cursor's cell; -1 until a key is used
    int barFocus = -1;                       // the booster button the keyboard is on; -1: the board
    Lumo::Object* keyboardCursor = nullptr;  // drawn over the cursor's cell
    // One frame of keys: arrows move the cursor (or swap a picked candy), Space or Enter
    // picks (again: lets go); below the board the arrows reach the booster bar. `booster` is
    // the booster being placed, or null in normal play.
    void HandleKeyboardInput(UI::BuyBoosterButton* booster);
    // Puts the cursor look on its cell and marks the focused booster button.
    void ShowKeyboardFocus();

    // ---- Boosters (the bar and its actions are not built yet) ----
    void OnBoosterModeEnabled();
    void OnBoosterModeDisabled();
    void HandleBoosterInput(UI::BuyBoosterButton* button);
    void HandleSwitchBoosterInput(UI::BuyBoosterButton* button);
    void ConsumeBooster(UI::BuyBoosterButton* button);
    // A booster other than the switch used on `hit` (a press or a key); off the board it
    // leaves booster mode.
    void PlaceBooster(Lumo::Object* hit, UI::BuyBoosterButton* button);
    // The switch between two neighbours; false when they cannot be switched now.
    bool SwitchTiles(Lumo::Object* selected, Lumo::Object* other, UI::BuyBoosterButton* button);

    // ---- Turn flow and level end ----
    void StartGame();
    void EndGame();
    void Continue();
    Lumo::Routine StartCountdown();
    void UpdateLimitText();
    void AwardSpecialCandies();
    Lumo::Routine AwardSpecialCandiesAsync();

    // ---- Matches and explosions ----
    // GameBoard_Matches.cpp and GameBoard_Explosions.cpp.
    void CreateMatchDetectors();  // called once by the constructor
    bool HasMatch(int x, int y);
    bool HasHorizontalMatch(int x, int y);
    bool HasVerticalMatch(int x, int y);
    bool HandleMatches(bool isPlayerMatch);
    void ExplodeTile(Lumo::Object* tile, bool didAnySpecialCandyExplode);
    void ExplodeTileRecursive(Lumo::Object* tile, std::vector<Lumo::Object*>& explodedTiles);
    void ExplodeTileViaBooster(Lumo::Object* tile);
    // ExplodeTile and ExplodeTileViaBooster: the chain, then its removal with or without the goals.
    void ExplodeAndRemove(Lumo::Object* tile, bool countGoals, bool didAnySpecialCandyExplode);
    void ExplodeTileNonRecursive(Lumo::Object* tile);
    Lumo::Object* CreateHorizontalStripedTile(int x, int y, CandyColor color);
    Lumo::Object* CreateVerticalStripedTile(int x, int y, CandyColor color);
    Lumo::Object* CreateWrappedTile(int x, int y, CandyColor color);
    Lumo::Object* CreateColorBomb(int x, int y);
    void CreateSpawnParticles(Lumo::Vec2 position);
    void ExplodeGeneratedTiles(std::vector<Lumo::Object*> genTiles);
    Lumo::Routine ExplodeGeneratedTilesAsync(std::vector<Lumo::Object*> genTiles);
    // ---- end of matches and explosions ----

    // ---- Gravity and refill ----
    void ApplyGravity();
    Lumo::Routine ApplyGravityAsync(float delay);
    void ApplyGravityInternal();
    Lumo::Object* CreateTile(int x, int y, bool runtime);
    CandyColor GetRandomCandyColor() const;
    static bool IsNormalCandy(const Lumo::Object* tile);
    static bool IsSpecialCandy(const Lumo::Object* tile);

    // ---- Blockers, elements and collectables ----
    void DestroyElements(Lumo::Object* tile);
    void DestroySpecialBlocks(Lumo::Object* tile, bool didAnySpecialCandyExplode);
    void DestroySpecialBlocksInternal(Lumo::Object* tile);
    void ExpandChocolate();
    Lumo::Object* CreateChocolate(int x, int y);
    bool CheckCollectables();

    // ---- Move availability and hints ----
    std::vector<Swap> DetectPossibleSwaps();
    // The same into `result`, whose memory is kept from one search to the next.
    void DetectPossibleSwapsInto(std::vector<Swap>& result);
    // The same search on a grid of colours, for a board of any size: DetectPossibleSwaps takes
    // it for boards too large for its bit sets.
    std::vector<Swap> DetectPossibleSwapsByGrid();
    Lumo::Routine HighlightRandomMatchAsync();
    void HighlightRandomMatch();
    std::vector<Lumo::Object*> GetTilesToHighlight(Lumo::Object* tile, int x, int y);
    void ClearSuggestedMatch();
    Lumo::Routine RegenerateLevel();
    // Replaces every plain candy with a new random one at its cell (one deal of the reshuffle).
    void DealPlainCandies();
    // The possible swaps the player may make (none off ice or a special block).
    std::vector<Swap> UsableSwaps() const;
    // Two neighbouring tiles the player may move that make a special-candy combo (with or
    // without colour bombs among them); false when there are none.
    bool FindComboSwap(Lumo::Object*& first, Lumo::Object*& second, bool withColourBombs) const;
    // Whether the player has any move on this board: a usable swap or a combo.
    bool HasMoveLeft() const;

    // ---- Helpers shared by the board files ----
    int Width() const { return level.width; }
    int Height() const { return level.height; }
    // The cell index at which `tile` stands in `tiles` (by identity), or -1.
    int IndexOf(const Lumo::Object* tile) const;
    // No swap animates and no move resolves: the only board the hint and the end-of-level
    // check may judge.
    bool IsSettled() const { return !inputLocked && !currentlySwapping; }
    // IsSettled as a condition for a routine to wait on (built outside the co_await).
    std::function<bool()> SettledBoard() const {
        return [this] { return IsSettled(); };
    }
    // Ends the hint and its timer; the next settled board starts them again.
    void StopHint();
    // Whether cells `a` and `b` are side by side in a row or a column (or the same cell).
    bool CellsTouch(int a, int b) const;
    // The level cell of an index, or null (an empty cell or outside the board).
    LevelTile* LevelCellAt(int index) const;
    bool IsHole(int x, int y) const;
    // Hands a pooled object back to the pool that made it.
    static void ReturnToPool(Lumo::Object* object);
    // Takes a copy from `pool` and makes it a tile of this board at (x, y) (not stored).
    Lumo::Object* TakeTile(Core::ObjectPool* pool, int x, int y);
    static Tile* TileOf(const Lumo::Object* object);

    // What a tile object is, remembered by object serial: a pooled tile keeps its kind and
    // colour for life, so the loops over every cell ask each object's components only once.
    struct TileKind {
        static constexpr uint8_t Seen = 1, Block = 2, Chocolate = 4, Unbreakable = 8, Collectable = 16,
                                 StripedOrWrapped = 32;
        int8_t color = -1;  // the candy colour, -1 when not a candy (plain, striped or wrapped)
        uint8_t flags = 0;
        bool IsCandy() const { return color >= 0; }
        bool Is(uint8_t flag) const { return (flags & flag) != 0; }
    };
    // The kind of `tile`; an empty kind (no candy, no flags) for null. Inline for the tiles
    // already seen, since the searches over every cell ask it for each of them.
    TileKind KindOf(const Lumo::Object* tile) {
        if (tile) {
            const uint64_t slot = tile->Serial() - kindSerialBase;  // wraps for older serials
            if (slot < kindBySerial.size() && kindBySerial[slot].Is(TileKind::Seen)) {
                return kindBySerial[slot];
            }
        }
        return LearnKind(tile);
    }
    // Whether any cell holds a chocolate.
    bool AnyChocolateLeft();

    // What every cell holds, as the searches over the whole board read it: one bit set per slot,
    // bit x + y * (width + 2) for cell (x, y), the two bits after each row always clear. Slots
    // 0-5 are the candy colours, NoCandySlot a tile object that is no candy, NoTileSlot an empty
    // cell; `present` has every cell that holds a tile object. Kept up to date by tile object:
    // only cells whose object changed since the last call are looked at again (pooled tiles
    // keep their kind for life). All clear on a board of more than CellBits::Capacity bits;
    // valid until the next call.
    static constexpr uint8_t NoCandySlot = 6, NoTileSlot = 7;
    struct CellBits {
        static constexpr int Words = 4;
        static constexpr int Capacity = Words * 64;
        uint64_t slot[8][Words] = {};
        uint64_t present[Words] = {};
    };
    const CellBits& CellMasks();

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    TileKind LearnKind(const Lumo::Object* tile);
    Lumo::Object* ObjectUnderPointer() const;
    void ExchangeTiles(Lumo::Object* selected, Lumo::Object* target);
    void RememberSwap(Lumo::Object* selected, Lumo::Object* other, int a, int b);
    void SwapInvalid(Lumo::Object* selected, Lumo::Object* target);
    // Indexed by serial minus the first serial seen: serials keep growing over a session's
    // scenes, the tiles of one board are a block of them.
    std::vector<TileKind> kindBySerial;
    // The resolution's working lists, kept so that a move allocates nothing once they have
    // grown: the tiles of the explosion being removed, what each level of its chain reached.
    std::vector<Lumo::Object*> explodedList;
    bool explodedInUse = false;
    std::vector<Lumo::Object*> reachedTiles;
    // The fall's blocks and holes, and a refill's colours to draw from.
    std::vector<uint8_t> gravityCells;
    // The match pass's lists: what each detector found, and the order they are resolved in.
    MatchList shapesTFound;
    MatchList shapesLFound;
    MatchList rowsFound;
    MatchList columnsFound;
    std::vector<const Match*> resolvedMatches;
    std::vector<CandyColor> refillColours;
    uint64_t kindSerialBase = 0;
    // CellMasks' memory: the layout it was kept for, the tile object each cell was read from,
    // the slot it went into and its bit.
    int maskedWidth = -1;
    int maskedHeight = -1;
    std::vector<Lumo::Object*> maskedTiles;
    std::vector<uint8_t> maskedSlots;
    std::vector<uint8_t> maskedBits;
    CellBits cellBits;
    bool soundsRegistered = false;
    int shownBarFocus = -1;  // the booster button drawn enlarged
};

}  // namespace Fondant::Game::Common
