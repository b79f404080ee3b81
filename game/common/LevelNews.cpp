/*
 * Works out what a level shows the player for the first time. Holds turns the tiles, limit and
 * goals of a level into a sorted list without duplicates, Note folds such lists into a map from
 * each thing to its lowest level number, and NewIn compares a level with that map. For the shipped
 * levels the map is built by FirstShippedLevels, which keeps it until the resource folder changes.
 * Levels are compared by id, so the id has to be the level's place in the set.
 */
#include "common/LevelNews.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <string>

#include "common/Level.h"
#include "core/FileUtils.h"
#include "core/ObjectSerializer.h"
#include "engine/Paths.h"
#include "engine/Resources.h"

namespace Fondant::Game::Common {

namespace {

// None has no Novelty of its own and would come out as Syrup2, so callers filter it out first.
Novelty Of(ElementType element) {
    switch (element) {
        case ElementType::Honey:
            return Novelty::Honey;
        case ElementType::Ice:
            return Novelty::Ice;
        case ElementType::Syrup1:
            return Novelty::Syrup1;
        case ElementType::Syrup2:
        case ElementType::None:
            break;
    }
    return Novelty::Syrup2;
}

Novelty Of(SpecialBlockType block) {
    switch (block) {
        case SpecialBlockType::Marshmallow:
            return Novelty::Marshmallow;
        case SpecialBlockType::Chocolate:
            return Novelty::Chocolate;
        case SpecialBlockType::Unbreakable:
            break;
    }
    return Novelty::Unbreakable;
}

Novelty Of(CollectableType fruit) { return fruit == CollectableType::Cherry ? Novelty::Cherry : Novelty::Watermelon; }

Novelty Of(SpecialCandyType special) {
    // The colour bomb has to be tested before the comparison below, which would label it striped
    // or wrapped. That comparison needs SpecialCandyType to keep its wrapped values, starting with
    // BlueCandyWrapped, after the striped ones.
    if (special == SpecialCandyType::ColorBomb) {
        return Novelty::ColorBomb;
    }
    return special >= SpecialCandyType::BlueCandyWrapped ? Novelty::Wrapped : Novelty::Striped;
}

// The kind of a goal, and the things it asks about (none for the score).
Novelty KindOf(const Goal& goal) {
    // The score goal is what remains when no test matches, so a new Goal class counts as one until
    // it gets a test here.
    if (dynamic_cast<const CollectCandyGoal*>(&goal)) {
        return Novelty::CandyGoal;
    }
    if (dynamic_cast<const CollectElementGoal*>(&goal)) {
        return Novelty::ElementGoal;
    }
    if (dynamic_cast<const CollectSpecialBlockGoal*>(&goal)) {
        return Novelty::BlockGoal;
    }
    if (dynamic_cast<const CollectCollectableGoal*>(&goal)) {
        return Novelty::FruitGoal;
    }
    if (dynamic_cast<const DestroyAllChocolateGoal*>(&goal)) {
        return Novelty::NoChocolateGoal;
    }
    return Novelty::ScoreGoal;
}

// Candy goals give an empty list like score goals, because candy colours are not a Novelty. An
// element goal for None does too, which keeps None away from Of.
std::vector<Novelty> TargetsOf(const Goal& goal) {
    if (const auto* g = dynamic_cast<const CollectElementGoal*>(&goal); g && g->elementType != ElementType::None) {
        return {Of(g->elementType)};
    }
    if (const auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(&goal)) {
        return {Of(g->specialBlockType)};
    }
    if (const auto* g = dynamic_cast<const CollectCollectableGoal*>(&goal)) {
        return {Of(g->collectableType)};
    }
    if (dynamic_cast<const DestroyAllChocolateGoal*>(&goal)) {
        return {Novelty::Chocolate};
    }
    return {};
}

// Depends on the order of the enum: a Novelty that is not a kind of goal has to be declared before
// ScoreGoal.
bool IsGoalKind(Novelty n) { return n >= Novelty::ScoreGoal; }

bool Met(Novelty n, int levelId, const std::map<Novelty, int>& firstLevel) {
    const auto it = firstLevel.find(n);
    // Strictly below: a thing first seen on level 4 is still new on level 4 and met from level 5
    // on. Because of this, the level's own entry in the map does not make its things old.
    return it != firstLevel.end() && it->second < levelId;
}

}  // namespace

std::vector<Novelty> LevelNews::Holds(const Level& level) {
    std::vector<Novelty> held;
    const auto add = [&held](Novelty n) {
        if (std::find(held.begin(), held.end(), n) == held.end()) {
            held.push_back(n);
        }
    };
    for (const auto& tile : level.tiles) {
        if (!tile) {
            continue;
        }
        // The element is looked at apart from the tile's class, so a chocolate block with an
        // element adds two things.
        if (tile->elementType != ElementType::None) {
            add(Of(tile->elementType));
        }
        if (const auto* special = dynamic_cast<const SpecialCandyTile*>(tile.get())) {
            add(Of(special->type));
        } else if (const auto* block = dynamic_cast<const SpecialBlockTile*>(tile.get())) {
            add(Of(block->type));
        } else if (const auto* fruit = dynamic_cast<const CollectableTile*>(tile.get())) {
            add(Of(fruit->type));
        }
    }
    if (level.limitType == LimitType::Time) {
        add(Novelty::Clock);
    }
    for (const auto& goal : level.goals) {
        // Goals are dereferenced without a null test, so the level must hold none; Level::Validate
        // reports null goals.
        add(KindOf(*goal));
        // A goal may ask for fruit the board only brings in later: the player meets it all the same.
        for (Novelty target : TargetsOf(*goal)) {
            if (target == Novelty::Cherry || target == Novelty::Watermelon) {
                add(target);
            }
        }
    }
    // Things were added in board order, then from the limit and goals; the sort puts them in the
    // order of Novelty.
    std::sort(held.begin(), held.end());
    return held;
}

void LevelNews::Note(const Level& level, std::map<Novelty, int>& firstLevel) {
    for (Novelty n : Holds(level)) {
        auto [it, added] = firstLevel.emplace(n, level.id);
        // emplace leaves an existing entry alone, so the lower number is set by hand. Levels can
        // thus be noted in any order: 7 and then 3 ends at 3, as does 3 and then 7.
        if (!added) {
            it->second = std::min(it->second, level.id);
        }
    }
}

std::vector<Novelty> LevelNews::NewIn(const Level& level, const std::map<Novelty, int>& firstLevel) {
    const std::vector<Novelty> held = Holds(level);
    std::vector<Novelty> news;
    for (Novelty n : held) {
        // Goal kinds are held back here and decided below, where the list of new things is needed
        // to tell whether they are covered.
        if (!Met(n, level.id, firstLevel) && !IsGoalKind(n)) {
            news.push_back(n);
        }
    }
    // A new kind of goal on a later level, unless what it asks for is announced already.
    const bool first = std::none_of(firstLevel.begin(), firstLevel.end(),
                                    [&level](const auto& entry) { return entry.second < level.id; });
    // True for the lowest noted level and also for an empty map. If level 1 could not be loaded,
    // level 2 takes this place.
    if (first) {
        return news;
    }
    for (const auto& goal : level.goals) {
        const Novelty kind = KindOf(*goal);
        // The second test keeps two goals of the same new kind from adding it twice.
        if (Met(kind, level.id, firstLevel) || std::find(news.begin(), news.end(), kind) != news.end()) {
            continue;
        }
        // Its target, or that of another goal of its kind, may be announced already.
        const bool covered = std::any_of(level.goals.begin(), level.goals.end(), [&](const auto& other) {
            if (KindOf(*other) != kind) {
                return false;
            }
            // Say element goals are new, and the level asks for honey, met earlier, and for ice,
            // new on this board. The ice goal covers the kind, so only Ice is announced, even
            // while the honey goal is being looked at.
            const std::vector<Novelty> targets = TargetsOf(*other);
            return std::any_of(targets.begin(), targets.end(),
                               [&news](Novelty t) { return std::find(news.begin(), news.end(), t) != news.end(); });
        });
        if (!covered) {
            // Score and candy goals have no targets, so nothing covers them and they are added
            // whenever their kind is new. Kinds follow the sorted things, in the order of the
            // goals.
            news.push_back(kind);
        }
    }
    return news;
}

const std::map<Novelty, int>& LevelNews::FirstShippedLevels() {
    static std::mutex lock;
    static std::string folder;
    static std::map<Novelty, int> first;
    static bool read = false;
    const std::lock_guard<std::mutex> hold(lock);
    const std::string now = Lumo::Paths::ResourcesPath().string();
    // Callers share one static map. A later call under another resource folder clears and refills
    // it, so a reference kept from before then shows the new contents.
    if (read && folder == now) {
        return first;
    }
    first.clear();
    const Core::ObjectSerializer serializer;
    // Numbering has to be unbroken: with files 1, 2 and 4, the loop stops at 3 and level 4 is not
    // read.
    for (int n = 1; Lumo::Resources::Exists("Levels/" + std::to_string(n)); ++n) {
        try {
            Level level = Core::FileUtils::LoadJsonFile<Level>(serializer, "Levels/" + std::to_string(n));
            level.id = n;  // the place in the set is what the player goes by
            Note(level, first);
        } catch (const std::exception&) {
            // Its start popup names the problem; it teaches nothing.
        }
    }
    folder = now;
    read = true;
    return first;
}

std::vector<Novelty> LevelNews::NewIn(const Level& level) { return NewIn(level, FirstShippedLevels()); }

}  // namespace Fondant::Game::Common
