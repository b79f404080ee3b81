#pragma once

// The name that ties rewards and catalog rows to the coin balance (PlayerProgress::CoinsKey).
class GameItemCatalog {
public:
    // Item id of coins in every reward description and catalog row.
    static constexpr const char* CoinsId = "1";
};
