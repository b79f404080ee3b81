/*
 * Keeps one immutable copy of a level behind a mutex and hands out shared ownership, so a reader's
 * level stays valid through a later Set or Clear.
 */
#include "common/PlayTestLevel.h"

#include <mutex>

#include "common/Level.h"

namespace Fondant::Game::Common {

namespace {
std::mutex gLock;
std::shared_ptr<const Level> gLevel;
}  // namespace

void PlayTestLevel::Set(const Level& level) {
    // Copied before the lock is taken, so readers do not wait while a whole level is duplicated.
    auto copy = std::make_shared<const Level>(level);
    const std::lock_guard<std::mutex> hold(gLock);
    gLevel = std::move(copy);
}

void PlayTestLevel::Clear() {
    const std::lock_guard<std::mutex> hold(gLock);
    gLevel.reset();
}

std::shared_ptr<const Level> PlayTestLevel::Get() {
    const std::lock_guard<std::mutex> hold(gLock);
    return gLevel;
}

}  // namespace Fondant::Game::Common
