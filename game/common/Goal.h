/*
 * Declares the level goals as a small class hierarchy used through the Goal base: each type holds
 * its own target, judges itself against a GameState, describes itself as text and can copy itself.
 * The static Fields templates list the members to a visitor for each concrete type. Judging is
 * const throughout, so asking a goal whether it is complete never changes it.
 */
#pragma once

#include <memory>
#include <span>
#include <string>

#include "common/Enumerations.h"
#include "common/GameState.h"
#include "core/PolymorphicType.h"

namespace Fondant::Game::Common {

// One goal of a level; all must be complete to win.
class Goal {
public:
    // Virtual because goals are owned and deleted through unique_ptr<Goal>, as the result of Clone
    // is.
    virtual ~Goal() = default;
    virtual bool IsComplete(const GameState& state) const = 0;
    // The text shown in the goals popup and the HUD.
    virtual std::string ToString() const = 0;
    // Copies a goal whose concrete type the caller does not know. Each concrete class must
    // override it with its own type; inheriting it from another concrete goal would slice the
    // copy.
    virtual std::unique_ptr<Goal> Clone() const = 0;

    // The base has no members to list. A template cannot be virtual, so derived classes hide this
    // one, and the visitor must be given the concrete type to see its fields.
    template <class V, class Self>
    static void Fields(V&, Self&) {}

protected:
    // Protected, so outside code cannot assign one goal to another through base references and mix
    // their types, while derived classes can still be copied, which Clone relies on.
    Goal() = default;
    Goal(const Goal&) = default;
    Goal& operator=(const Goal&) = default;
};

class ReachScoreGoal : public Goal {
public:
    // Left at 0, the goal is met from the start, since a reset score of 0 already satisfies it.
    int score = 0;

    bool IsComplete(const GameState& state) const override;
    std::string ToString() const override;
    std::unique_ptr<Goal> Clone() const override { return std::make_unique<ReachScoreGoal>(*this); }
    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        // Passed without Presence::Optional, unlike the flag of the chocolate goal.
        v.Field("score", self.score);
    }
};

class CollectCandyGoal : public Goal {
public:
    CandyColor candyType = CandyColor::Blue;
    // Compared with the count for `candyType` alone; candies of other colours do not add to it.
    int amount = 0;

    bool IsComplete(const GameState& state) const override;
    std::string ToString() const override;
    std::unique_ptr<Goal> Clone() const override { return std::make_unique<CollectCandyGoal>(*this); }
    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        v.Field("candyType", self.candyType);
        v.Field("amount", self.amount);
    }
};

class CollectElementGoal : public Goal {
public:
    ElementType elementType = ElementType::None;
    int amount = 0;

    bool IsComplete(const GameState& state) const override;
    std::string ToString() const override;
    std::unique_ptr<Goal> Clone() const override { return std::make_unique<CollectElementGoal>(*this); }
    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        v.Field("elementType", self.elementType);
        v.Field("amount", self.amount);
    }
};

class CollectSpecialBlockGoal : public Goal {
public:
    SpecialBlockType specialBlockType = SpecialBlockType::Marshmallow;
    int amount = 0;

    bool IsComplete(const GameState& state) const override;
    std::string ToString() const override;
    std::unique_ptr<Goal> Clone() const override { return std::make_unique<CollectSpecialBlockGoal>(*this); }
    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        v.Field("specialBlockType", self.specialBlockType);
        v.Field("amount", self.amount);
    }
};

class CollectCollectableGoal : public Goal {
public:
    CollectableType collectableType = CollectableType::Cherry;
    int amount = 0;

    bool IsComplete(const GameState& state) const override;
    std::string ToString() const override;
    std::unique_ptr<Goal> Clone() const override { return std::make_unique<CollectCollectableGoal>(*this); }
    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        v.Field("collectableType", self.collectableType);
        v.Field("amount", self.amount);
    }
};

// Not judged from the state: the goal display copies GameState::destroyedAllChocolates into
// `completed` when it refreshes, and that refresh is what plays the tick.
class DestroyAllChocolateGoal : public Goal {
public:
    // The only thing IsComplete looks at, so a copy made by Clone carries over the current answer
    // too.
    bool completed = false;

    bool IsComplete(const GameState& state) const override;
    std::string ToString() const override;
    std::unique_ptr<Goal> Clone() const override { return std::make_unique<DestroyAllChocolateGoal>(*this); }
    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        // Optional because this is progress rather than a target; when left out, the goal starts
        // as not completed.
        v.Field("completed", self.completed, Core::Presence::Optional);
    }
};

// The pointer parameter serves to select the overload for Goal by its type. The returned span does
// not own its entries, so the table behind it must outlive every use.
std::span<const Core::PolymorphicType<Goal>> PolymorphicTypes(const Goal*);

}  // namespace Fondant::Game::Common
