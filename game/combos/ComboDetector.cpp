/*
 * Maps a pair of tiles to the combo object that will resolve it. GetCombo reads each tile's
 * components into a Kind, tests the colour bomb pairs from the most specific to the most general
 * and then the other pairs, and has Make build the match with both tiles stored in it. Each test
 * works whichever way round the pair is, yet tileA and tileB keep their places, since the combos
 * take tileB as the centre.
 */
#include "combos/ComboDetector.h"

#include "combos/ColorBombWithCandyCombo.h"
#include "combos/ColorBombWithStripedCandyCombo.h"
#include "combos/ColorBombWithWrappedCandyCombo.h"
#include "combos/TwoColorBombCombo.h"
#include "combos/TwoStripedCandyCombo.h"
#include "combos/TwoWrappedCandyCombo.h"
#include "combos/WrappedWithStripedCandyCombo.h"
#include "tiles/ColorBomb.h"
#include "tiles/StripedCandy.h"
#include "tiles/WrappedCandy.h"

namespace Fondant::Game::Common {

namespace {

// What a tile object is, judged by the components it carries (a special candy is a candy too).
struct Kind {
    bool colorBomb = false;
    bool wrapped = false;
    bool striped = false;
    bool candy = false;
};

// The flags are not exclusive: a wrapped candy sets both wrapped and candy.
Kind KindOf(const Tile& tile) {
    const Lumo::Object* object = tile.GetObject();
    Kind kind;
    kind.colorBomb = object->GetComponent<ColorBomb>() != nullptr;
    kind.wrapped = object->GetComponent<WrappedCandy>() != nullptr;
    kind.striped = object->GetComponent<StripedCandy>() != nullptr;
    kind.candy = object->GetComponent<Candy>() != nullptr;
    return kind;
}

template <class T>
std::unique_ptr<Combo> Make(Tile* tileA, Tile* tileB) {
    auto combo = std::make_unique<T>();
    combo->tileA = tileA;
    combo->tileB = tileB;
    return combo;
}

}  // namespace

std::unique_ptr<Combo> ComboDetector::GetCombo(Tile* tileA, Tile* tileB) const {
    if (tileA == nullptr || tileB == nullptr) {
        return nullptr;
    }
    const Kind a = KindOf(*tileA);
    const Kind b = KindOf(*tileB);
    if (a.colorBomb && b.colorBomb) {
        return Make<TwoColorBombCombo>(tileA, tileB);
    }
    // The wrapped and striped tests must precede the plain candy one: a colour bomb with a wrapped
    // candy has a.colorBomb and b.candy set too, so it would otherwise end as a
    // ColorBombWithCandyCombo.
    if ((a.colorBomb && b.wrapped) || (b.colorBomb && a.wrapped)) {
        return Make<ColorBombWithWrappedCandyCombo>(tileA, tileB);
    }
    if ((a.colorBomb && b.striped) || (b.colorBomb && a.striped)) {
        return Make<ColorBombWithStripedCandyCombo>(tileA, tileB);
    }
    if ((a.colorBomb && b.candy) || (b.colorBomb && a.candy)) {
        return Make<ColorBombWithCandyCombo>(tileA, tileB);
    }
    if (a.wrapped && b.wrapped) {
        return Make<TwoWrappedCandyCombo>(tileA, tileB);
    }
    if ((a.wrapped && b.striped) || (b.wrapped && a.striped)) {
        return Make<WrappedWithStripedCandyCombo>(tileA, tileB);
    }
    if (a.striped && b.striped) {
        return Make<TwoStripedCandyCombo>(tileA, tileB);
    }
    // Two plain candies end here, as does a striped candy with a plain one.
    return nullptr;
}

}  // namespace Fondant::Game::Common
