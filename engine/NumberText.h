#pragma once

#include <cstdint>
#include <string>

namespace Lumo {

// Numbers as the player reads them: the game's counters and the host's pack names alike.
class NumberText {
public:
    // Whole number with digit grouping and no decimals in the player's language (NumberFormat's
    // rule): 1234567 -> "1,234,567" in English, "1.234.567" in German, -1500 -> "-1,500".
    static std::string Grouped(std::int64_t value);
};

}  // namespace Lumo
