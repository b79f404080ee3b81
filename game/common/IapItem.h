#pragma once

#include <string>

#include "common/Enumerations.h"

namespace Fondant::Game::Common {

// One coin pack offered in the coin shop.
class IapItem {
public:
    std::string storeId;
    int numCoins = 0;
    int usdPriceCents = 0;
    int discount = 0;
    bool mostPopular = false;
    bool bestValue = false;
    CoinIcon coinIcon = CoinIcon::VerySmall;
    // The store catalog's label for the pack ("Best value"), or none. Filled by the catalog only:
    // the configuration's own offers carry the flags above instead.
    std::string tag;

    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        v.Field("storeId", self.storeId);
        v.Field("numCoins", self.numCoins);
        v.Field("usdPriceCents", self.usdPriceCents);
        v.Field("discount", self.discount);
        v.Field("mostPopular", self.mostPopular);
        v.Field("bestValue", self.bestValue);
        v.Field("coinIcon", self.coinIcon);
    }
};

}  // namespace Fondant::Game::Common
