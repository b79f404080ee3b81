#pragma once

#include <cstdint>
#include <string>

namespace Fondant::Game::Common {

// Numbers as the player reads them.
class NumberText {
public:
    // Whole number with digit grouping and no decimals: 1234567 -> "1,234,567", -1500 -> "-1,500".
    static std::string Grouped(std::int64_t value);
};

}  // namespace Fondant::Game::Common
