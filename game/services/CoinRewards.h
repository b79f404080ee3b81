#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

// Reads the reward descriptions that come with verified purchases and gift codes.
class CoinRewards {
public:
    // The coins in a reward description (0 when none): a map of item id to amount, an array of
    // {"item_id","item_count"} entries, either wrapped in "rewards", "item_map", "itemMap" or
    // "items", or any of these as JSON text. Only whole positive 32-bit amounts of the coin item
    // count; every other entry logs a warning and adds nothing. `token` may be none.
    static std::int64_t Read(const nlohmann::ordered_json* token);
};
