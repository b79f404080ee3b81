#pragma once

#include <memory>
#include <span>

#include "common/Enumerations.h"
#include "core/PolymorphicType.h"

namespace Fondant::Game::Common {

// One cell of a level as written in its file. A null entry in Level::tiles is a cell with a
// background and no tile.
class LevelTile {
public:
    virtual ~LevelTile() = default;
    virtual std::unique_ptr<LevelTile> Clone() const = 0;
    // A hole: never holds a tile; the fall passes through it (asked for every empty cell).
    virtual bool IsHole() const { return false; }

    // At load the element at level start; during play the element still on the cell.
    ElementType elementType = ElementType::None;

    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        v.Field("elementType", self.elementType);
    }

protected:
    LevelTile() = default;
    LevelTile(const LevelTile&) = default;
    LevelTile& operator=(const LevelTile&) = default;
};

// A plain candy; RandomCandy is drawn so that the level starts without a line of three.
class CandyTile : public LevelTile {
public:
    CandyType type = CandyType::RandomCandy;

    std::unique_ptr<LevelTile> Clone() const override { return std::make_unique<CandyTile>(*this); }
    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        LevelTile::Fields(v, self);
        v.Field("type", self.type);
    }
};

// A striped candy (direction and colour), a wrapped candy (colour) or a colour bomb.
class SpecialCandyTile : public LevelTile {
public:
    SpecialCandyType type = SpecialCandyType::BlueCandyHorizontalStriped;

    std::unique_ptr<LevelTile> Clone() const override { return std::make_unique<SpecialCandyTile>(*this); }
    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        LevelTile::Fields(v, self);
        v.Field("type", self.type);
    }
};

// A marshmallow, chocolate or unbreakable block.
class SpecialBlockTile : public LevelTile {
public:
    SpecialBlockType type = SpecialBlockType::Marshmallow;

    std::unique_ptr<LevelTile> Clone() const override { return std::make_unique<SpecialBlockTile>(*this); }
    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        LevelTile::Fields(v, self);
        v.Field("type", self.type);
    }
};

// A cherry or watermelon that has to be brought to the bottom.
class CollectableTile : public LevelTile {
public:
    CollectableType type = CollectableType::Cherry;

    std::unique_ptr<LevelTile> Clone() const override { return std::make_unique<CollectableTile>(*this); }
    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        LevelTile::Fields(v, self);
        v.Field("type", self.type);
    }
};

// Not a cell at all: nothing is placed and no background is drawn.
class HoleTile : public LevelTile {
public:
    std::unique_ptr<LevelTile> Clone() const override { return std::make_unique<HoleTile>(*this); }
    bool IsHole() const override { return true; }
    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        LevelTile::Fields(v, self);
    }
};

std::span<const Core::PolymorphicType<LevelTile>> PolymorphicTypes(const LevelTile*);

}  // namespace Fondant::Game::Common
