#include "common/GameBoard.h"

namespace Fondant::Game::Common {

void GameBoard::ExplodeTile(Lumo::Object* /*tile*/, bool /*didAnySpecialCandyExplode*/) {}

void GameBoard::ExplodeTileRecursive(Lumo::Object* /*tile*/, std::vector<Lumo::Object*>& /*explodedTiles*/) {}

void GameBoard::ExplodeTileViaBooster(Lumo::Object* /*tile*/) {}

void GameBoard::ExplodeTileNonRecursive(Lumo::Object* /*tile*/) {}

Lumo::Object* GameBoard::CreateHorizontalStripedTile(int /*x*/, int /*y*/, CandyColor /*color*/) {
    return nullptr;
}

Lumo::Object* GameBoard::CreateVerticalStripedTile(int /*x*/, int /*y*/, CandyColor /*color*/) {
    return nullptr;
}

Lumo::Object* GameBoard::CreateWrappedTile(int /*x*/, int /*y*/, CandyColor /*color*/) {
    return nullptr;
}

Lumo::Object* GameBoard::CreateColorBomb(int /*x*/, int /*y*/) {
    return nullptr;
}

void GameBoard::CreateSpawnParticles(Lumo::Vec2 /*position*/) {}

void GameBoard::ExplodeGeneratedTiles(std::vector<Lumo::Object*> /*genTiles*/) {}

Lumo::Routine GameBoard::ExplodeGeneratedTilesAsync(std::vector<Lumo::Object*> /*genTiles*/) {
    co_return;
}

}  // namespace Fondant::Game::Common
