/*
 * Models a score assigned to one tile or element kind as a small class family that is copied,
 * printed and stored through its base. Each derived Fields visits the shared score and then its
 * own type, while PolymorphicTypes supplies the tags that connect stored entries to concrete
 * classes.
 */
#pragma once

#include <memory>
#include <span>
#include <string>

#include "common/Enumerations.h"
#include "core/PolymorphicType.h"

namespace Fondant::Game::Common {

// A per-kind score in the configuration, replacing defaultTileScore.
class ScoreOverride {
public:
    virtual ~ScoreOverride() = default;
    // Copies an override known only by a base pointer. Each concrete class must return its own
    // type, or the copy loses its kind.
    virtual std::unique_ptr<ScoreOverride> Clone() const = 0;
    // "<type name>: <score>"
    virtual std::string ToString() const = 0;

    int score = 0;

    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        v.Field("score", self.score);
    }

protected:
    // Protected, so outside code cannot assign through base references, which would copy the score
    // but leave the type behind.
    ScoreOverride() = default;
    ScoreOverride(const ScoreOverride&) = default;
    ScoreOverride& operator=(const ScoreOverride&) = default;
};

class TileScore : public ScoreOverride {
public:
    TileScoreType type = TileScoreType::NormalCandy;

    std::unique_ptr<ScoreOverride> Clone() const override { return std::make_unique<TileScore>(*this); }
    std::string ToString() const override;
    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        // A template cannot be virtual, so the base version is called explicitly; without this
        // call the score would not be visited.
        ScoreOverride::Fields(v, self);
        v.Field("type", self.type);
    }
};

class ElementScore : public ScoreOverride {
public:
    ElementType type = ElementType::None;

    std::unique_ptr<ScoreOverride> Clone() const override { return std::make_unique<ElementScore>(*this); }
    std::string ToString() const override;
    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        ScoreOverride::Fields(v, self);
        v.Field("type", self.type);
    }
};

std::span<const Core::PolymorphicType<ScoreOverride>> PolymorphicTypes(const ScoreOverride*);

}  // namespace Fondant::Game::Common
