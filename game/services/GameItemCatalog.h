#pragma once

// The two names that tie rewards and catalog rows to the coin balance.
class GameItemCatalog {
public:
    // Item id of coins in every reward description and catalog row.
    static constexpr const char* CoinsId = "1";
    // Key of the coin balance in the progress document.
    static constexpr const char* CoinsBalanceKey = "num_coins";
};
