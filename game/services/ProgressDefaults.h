#pragma once

#include <cstdint>

// The two numbers of the game configuration that an account's first document starts from.
// Read straight from the configuration resource, so the store does not pull in the board's model.
struct ProgressDefaults {
    std::int32_t initialCoins = 0;
    std::int32_t maxLives = 0;

    // Reads the resource "game_configuration". A missing resource is an I/O error; text that is not
    // a JSON object, or one of the two fields present but not a non-negative 32-bit integer, is a
    // JSON error. An absent field keeps its default of 0.
    static ProgressDefaults Load();
};
