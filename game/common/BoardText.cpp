/*
 * Writes a board as one line of text and builds a level from such a line. The line holds the
 * level's number, its colour letters and its size, then one token per cell with "/" between rows,
 * as in "7 BGR 2x2 B G / R* #". TokenOf and CellFromToken are the two directions for a single cell
 * and must agree on the letters; BoardLine and LevelFromBoardLine use them for the whole grid.
 * Text that can't be read ends in std::invalid_argument.
 */
#include "common/BoardText.h"

#include <sstream>
#include <stdexcept>
#include <vector>

#include "common/GameBoard.h"
#include "tiles/Candy.h"
#include "tiles/Collectable.h"
#include "tiles/ColorBomb.h"
#include "tiles/SpecialBlock.h"
#include "tiles/StripedCandy.h"
#include "tiles/WrappedCandy.h"

namespace Fondant::Game::Common::BoardText {

namespace {

// A letter's place is its colour's number, B = 0 to Y = 5, and the code casts it straight to
// CandyColor, CandyType and SpecialCandyType. The order must therefore match those enumerations.
constexpr const char* Letters = "BGOPRY";

}  // namespace

// Gives -1 for a character that is no colour letter. Case counts: "b" is not found.
int ColorIndex(char letter) {
    const std::string letters = Letters;
    const auto at = letters.find(letter);
    return letter == '\0' || at == std::string::npos ? -1 : static_cast<int>(at);
}

// The colour must be one of the six, as the index is not checked.
char ColorLetter(CandyColor color) {
    return Letters[static_cast<int>(color)];
}

// Splits off an optional element after the colon, then picks the cell's type by the rest. In
// "R*:i" the body "R*" becomes a special candy with number 12 + 4 = 16 and the element is ice. The
// caller owns the result; null is the valid answer for ".", not an error.
std::unique_ptr<LevelTile> CellFromToken(const std::string& token) {
    std::string body = token;
    ElementType element = ElementType::None;
    if (const auto colon = token.find(':'); colon != std::string::npos) {
        body = token.substr(0, colon);
        const std::string e = token.substr(colon + 1);
        element = e == "h"   ? ElementType::Honey
                  : e == "i" ? ElementType::Ice
                  : e == "s" ? ElementType::Syrup1
                  : e == "S" ? ElementType::Syrup2
                             : ElementType::None;
        // A colon promises an element, so "R:" and "R:x" are both refused instead of being read as
        // a plain R.
        if (element == ElementType::None) {
            throw std::invalid_argument("unknown element in cell token " + token);
        }
    }
    std::unique_ptr<LevelTile> cell;
    const int color = body.empty() ? -1 : ColorIndex(body[0]);
    if (body == ".") {
        if (element != ElementType::None) {
            throw std::invalid_argument("a cell without a tile holds no element: " + token);
        }
        return nullptr;
    } else if (body == "#") {
        if (element != ElementType::None) {
            throw std::invalid_argument("a hole holds no element: " + token);
        }
        cell = std::make_unique<HoleTile>();
    } else if (body == "?") {
        auto candy = std::make_unique<CandyTile>();
        candy->type = CandyType::RandomCandy;
        cell = std::move(candy);
    } else if (body == "@") {
        auto special = std::make_unique<SpecialCandyTile>();
        special->type = SpecialCandyType::ColorBomb;
        cell = std::move(special);
    } else if (body == "M" || body == "C" || body == "U") {
        auto block = std::make_unique<SpecialBlockTile>();
        block->type = body == "M"   ? SpecialBlockType::Marshmallow
                      : body == "C" ? SpecialBlockType::Chocolate
                                    : SpecialBlockType::Unbreakable;
        cell = std::move(block);
    } else if (body == "c" || body == "w") {
        auto collectable = std::make_unique<CollectableTile>();
        collectable->type = body == "c" ? CollectableType::Cherry : CollectableType::Watermelon;
        cell = std::move(collectable);
    } else if (color >= 0 && body.size() == 1) {
        auto candy = std::make_unique<CandyTile>();
        candy->type = static_cast<CandyType>(color);
        cell = std::move(candy);
    } else if (color >= 0 && body.size() == 2 && (body[1] == '-' || body[1] == '|' || body[1] == '*')) {
        auto special = std::make_unique<SpecialCandyTile>();
        // Special candies are numbered in blocks of six colours: horizontal stripes from 0,
        // vertical from 6, wrapped from 12. "P|" is 6 + 3 = 9.
        const int block = body[1] == '-' ? 0 : body[1] == '|' ? 6 : 12;
        special->type = static_cast<SpecialCandyType>(block + color);
        cell = std::move(special);
    } else {
        throw std::invalid_argument("unknown cell token " + token);
    }
    // The cell is never null here: "." has already returned and an unknown body has thrown.
    cell->elementType = element;
    return cell;
}

// Names a cell by the first component that fits. The striped and wrapped kinds are asked for
// before the plain Candy, so a special that also answers as a Candy keeps its mark. A tile with
// none of these components gives "?", which CellFromToken reads as a random candy.
std::string TokenOf(const GameBoard& board, int x, int y, bool withElement) {
    const Lumo::Object* tile = board.GetTile(x, y);
    std::string token;
    if (!tile) {
        token = board.IsHole(x, y) ? "#" : ".";
    } else if (tile->GetComponent<ColorBomb>()) {
        token = "@";
    } else if (const auto* block = tile->GetComponent<SpecialBlock>()) {
        token = block->type == SpecialBlockType::Marshmallow ? "M"
                : block->type == SpecialBlockType::Chocolate ? "C"
                                                             : "U";
    } else if (const auto* collectable = tile->GetComponent<Collectable>()) {
        token = collectable->type == CollectableType::Cherry ? "c" : "w";
    } else if (const auto* striped = tile->GetComponent<StripedCandy>()) {
        token = std::string(1, ColorLetter(striped->color)) +
                (striped->direction == StripeDirection::Horizontal ? "-" : "|");
    } else if (const auto* wrapped = tile->GetComponent<WrappedCandy>()) {
        token = std::string(1, ColorLetter(wrapped->color)) + "*";
    } else if (const auto* candy = tile->GetComponent<Candy>()) {
        token = std::string(1, ColorLetter(candy->color));
    } else {
        token = "?";
    }
    // The element comes from the level's data, not from the tile object. Empty cells and holes get
    // no suffix, because CellFromToken refuses one there.
    if (withElement && token != "." && token != "#") {
        const LevelTile* cell = board.level.TileAt(x, y);
        const ElementType element = cell ? cell->elementType : ElementType::None;
        static constexpr const char* Suffixes[] = {"", ":h", ":i", ":s", ":S"};
        const int e = static_cast<int>(element);
        // The table is indexed by the element's number, so its order must follow ElementType;
        // numbers outside 1 to 4 add nothing.
        if (e > 0 && e < 5) {
            token += Suffixes[e];
        }
    }
    return token;
}

std::string BoardLine(const GameBoard& board) {
    std::string colours;
    for (const CandyColor color : board.level.availableColors) {
        colours += ColorLetter(color);
    }
    std::string line = std::to_string(board.level.id) + " " + colours + " " + std::to_string(board.Width()) +
                       "x" + std::to_string(board.Height());
    for (int y = 0; y < board.Height(); ++y) {
        // The slash stands between rows only. LevelFromBoardLine counts on that, and on spaces
        // around each token.
        line += y ? " /" : "";
        for (int x = 0; x < board.Width(); ++x) {
            line += " " + TokenOf(board, x, y, true);
        }
    }
    return line;
}

// Reads the header first and then the cells, checking the width at each slash and the height at
// the end, so a level is returned only if its grid is complete.
Level LevelFromBoardLine(const std::string& line) {
    std::istringstream in(line);
    std::string colours;
    std::string size;
    Level level;
    if (!(in >> level.id >> colours >> size)) {
        throw std::invalid_argument("a board line starts with the level, its colours and the size");
    }
    const size_t cross = size.find('x');
    try {
        level.width = cross == std::string::npos ? 0 : std::stoi(size.substr(0, cross));
        level.height = cross == std::string::npos ? 0 : std::stoi(size.substr(cross + 1));
    } catch (const std::exception&) {
        // A size that is no pair of numbers becomes 0 by 0, so it fails the range check below with
        // the same message as a size out of range.
        level.width = level.height = 0;
    }
    if (level.width < 1 || level.height < 1 || level.width > 1000 || level.height > 1000) {
        throw std::invalid_argument("bad board size " + size);
    }
    for (const char letter : colours) {
        const int color = ColorIndex(letter);
        if (color < 0) {
            throw std::invalid_argument("bad colour letter in " + colours);
        }
        level.availableColors.push_back(static_cast<CandyColor>(color));
    }
    int column = 0;
    int row = 0;
    for (std::string token; in >> token;) {
        if (token == "/") {
            if (column != level.width) {
                throw std::invalid_argument("row " + std::to_string(row) + " is not " + size + " wide");
            }
            column = 0;
            ++row;
            continue;
        }
        // A null cell is stored too, so that the tiles stay in row order with one entry per cell.
        level.tiles.push_back(CellFromToken(token));
        ++column;
    }
    // The last row has no slash after it, hence row + 1: two rows hold one slash and end with row
    // = 1. A slash at the very end fails as well, since it sets column back to 0.
    if (column != level.width || row + 1 != level.height) {
        throw std::invalid_argument("the rows do not make a board of " + size);
    }
    // The line carries neither a limit nor boosters, so the level gets fixed ones: 20 moves and
    // these four boosters.
    level.limitType = LimitType::Moves;
    level.limit = 20;
    for (auto type : {BoosterType::Lollipop, BoosterType::Bomb, BoosterType::Switch, BoosterType::ColorBomb}) {
        level.availableBoosters[type] = true;
    }
    return level;
}

}  // namespace Fondant::Game::Common::BoardText
