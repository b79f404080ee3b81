#pragma once

#include <cstdint>
#include <string>

namespace Fondant::Game::UI {

// Coins that reach the player (bought, gifted, delivered later) are celebrated the same way
// wherever they come from: one toast, a sound, and coins flying into the coins counter on
// screen. With reduced motion nothing flies; the toast and the sound stay.
class CoinsArrival {
public:
    static constexpr const char* Sound = "CoinsArrive";
    static constexpr int FlyingCoins = 8;
    static constexpr float FlySeconds = 0.7f;
    static constexpr float Stagger = 0.06f;  // seconds between two coins

    // Main thread only. `message` says how many and where from ("500 coins from your gift
    // code"); empty: "coin +" with the amount, after a toast that has said where from.
    static void Celebrate(std::int64_t amount, const std::string& message = "");
    // The toast of an amount: "coin +1,200".
    static std::string AmountText(std::int64_t amount);
    // Coins in the air now (tests).
    static int InFlight();
};

}  // namespace Fondant::Game::UI
