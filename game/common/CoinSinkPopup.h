#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

namespace Fondant::Game::Common {

// How a press on a coin-spending button ended.
enum class CoinSinkResult {
    Bought,      // coins spent, goods delivered
    NeedsCoins,  // balance too low: the coin shop was offered
    Skipped,     // nothing to sell here (booster popup outside the game scene, or not on offer)
};

// What a popup that spends coins lends to the purchase rules: its own look and navigation.
// Each step is optional; an empty one is skipped, so the rules run headless and in tests.
struct CoinSinkPopup {
    using OpenPopup = std::function<void(std::string_view path, std::function<void()> onClosed)>;

    static constexpr std::string_view CoinShopPath = "Popups/BuyCoinsPopup";
    static constexpr std::string_view BuyLivesPath = "Popups/BuyLivesPopup";
    static constexpr std::string_view BuyBoostersPath = "Popups/BuyBoostersPopup";

    std::function<void()> close;
    std::function<void()> playParticles;
    // Opens a popup by resource path and calls onClosed (when set) once it has closed.
    OpenPopup openPopup;

    void Close() const {
        if (close) {
            close();
        }
    }
    void PlayParticles() const {
        if (playParticles) {
            playParticles();
        }
    }
    void Open(std::string_view path, std::function<void()> onClosed = nullptr) const {
        if (openPopup) {
            openPopup(path, std::move(onClosed));
        }
    }
};

}  // namespace Fondant::Game::Common
