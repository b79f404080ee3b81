#pragma once

#include <cstdint>
#include <string_view>

// The two numbers of the game configuration that an account's first document starts from.
// Read from the configuration resource with the data files' own parser, so the store does not
// pull in the board's model; the game configuration's loader applies the same rule to the two
// members (StartValueProblem), so the two readers accept the same files.
struct ProgressDefaults {
    std::int32_t initialCoins = 0;
    std::int32_t maxLives = 0;

    // Reads the resource "game_configuration". A missing resource is an I/O error; text that is not
    // a JSON object, or one of the two fields present but not a start value, is a JSON error. An
    // absent field keeps its default of 0.
    static ProgressDefaults Load();
    // The same for the text of the configuration.
    static ProgressDefaults Read(std::string_view text);

    // Why `value` cannot start a counter, or nullptr when it can: the first document holds it, and
    // the store refuses to read a negative counter back.
    static const char* StartValueProblem(std::int64_t value);
};
