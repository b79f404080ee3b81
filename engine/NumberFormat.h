#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Translation.h"

namespace Lumo {

// Numbers as a player of each language writes them, after CLDR's habits for the language:
// "1,234,567" in English, "1.234.567" in German; Spanish groups from five digits on ("1234",
// "12.345"). Without an argument, in the current language.
class NumberFormat {
public:
    // A whole number with digit grouping and no decimals.
    static std::string Grouped(std::int64_t value);
    static std::string Grouped(std::int64_t value, Language language);
    // An amount of money in the currency's hundredths, with its ISO code ("USD"): "$1,234.56",
    // "1.234,56 $", "1234,56 US$". Another code is written out ("CHF 1.00").
    static std::string Money(std::int64_t hundredths, std::string_view currency);
    static std::string Money(std::int64_t hundredths, std::string_view currency, Language language);
};

}  // namespace Lumo
