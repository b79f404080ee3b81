#pragma once

#include <string>
#include <vector>

#include "common/CoinSinkPopup.h"
#include "common/Enumerations.h"
#include "popups/Popup.h"

namespace Fondant::Game::Popups {

// The level ran out of moves or time with goals still open: pay coins to go on, or give up.
class NoMovesOrTimePopup : public Popup {
public:
    static constexpr const char* Name = "Popups/NoMovesOrTimePopup";

    // Reads the level's limit and the price from the scene and the configuration.
    void Setup();
    Common::LimitType LimitKind() const { return limitType; }
    int Cost() const { return cost; }
    // One line per goal still open ("Honey: 3 more"), shown under the offer.
    const std::vector<std::string>& MissingLines() const { return missingLines; }

    // The pay button: continues for coins, or offers the coin shop when they are short.
    Common::CoinSinkResult BuyMore();
    // The exit button: the level is lost.
    void GiveUp();

    static void Build(Lumo::Object& object);

protected:
    void Start() override;

private:
    Common::LimitType limitType = Common::LimitType::Moves;
    int cost = 0;
    bool setUp = false;
    std::vector<std::string> missingLines;
};

}  // namespace Fondant::Game::Popups
