#pragma once

// A board as text: one token per cell, for the tests, the benchmarks and the boards they keep
// from play.
//   B G O P R Y      plain candy (blue, green, orange, purple, red, yellow)
//   R- R|            red striped candy, horizontal / vertical stripes (any colour letter)
//   R*               red wrapped candy
//   @                colour bomb
//   M C U            marshmallow, chocolate, unbreakable block
//   c w              cherry, watermelon
//   ?                random candy (drawn with no line of three)
//   .                a cell without a tile (null level cell)
//   #                a hole
// An element follows a colon: ":h" honey, ":i" ice, ":s" one-layer syrup, ":S" two-layer syrup
// (e.g. "R:i" a red candy on ice, "#" and "." take none).

#include <memory>
#include <string>

#include "common/Level.h"
#include "common/LevelTile.h"

namespace Fondant::Game::Common {

class GameBoard;

namespace BoardText {

int ColorIndex(char letter);  // -1 for a letter that is no colour
char ColorLetter(CandyColor color);

// The level cell a token stands for; null for ".". Throws std::invalid_argument for a token that
// is none of the above, or an element on "." or "#".
std::unique_ptr<LevelTile> CellFromToken(const std::string& token);

// The token of what stands in a cell of the board now ("." for nothing, "#" for a hole), with
// the element of its level cell when `withElement`.
std::string TokenOf(const GameBoard& board, int x, int y, bool withElement = false);

// A whole board on one line: "<level> <colours> <width>x<height> <row> / <row> / ...", each row
// its tokens with elements, the colours those the level refills with ("BGORY"). Kept boards
// are files of such lines.
std::string BoardLine(const GameBoard& board);
// The board of a line as a moves-limited level with every booster, to lay out with
// GameBoard::ResetLevelData. Throws std::invalid_argument for a line that is not one.
Level LevelFromBoardLine(const std::string& line);

}  // namespace BoardText

}  // namespace Fondant::Game::Common
