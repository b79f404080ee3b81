/*
 * Writes whole numbers and money by the separators and symbol position of a language. The
 * overloads without a language ask Translation for the current one and pass it on. Both kinds
 * split the value into sign and unsigned magnitude, group the magnitude's digits and put the minus
 * back last. Money works in integers throughout, so no cent is lost to rounding.
 */
#include "engine/NumberFormat.h"

namespace Lumo {

namespace {
constexpr std::string_view NoBreakSpace = "\u00A0";

struct Habit {
    char group;
    char decimal;
    int minimumGroupingDigits;  // how many digits above the first group a number needs before it is grouped
    bool symbolFirst;           // "$1.00" rather than "1,00 $"
};

Habit HabitOf(Language language) {
    switch (language) {
        case Language::German:
            return {'.', ',', 1, false};
        case Language::Spanish:
            return {'.', ',', 2, false};
        case Language::English:
            break;
    }
    return {',', '.', 1, true};
}

// For -5 the complement is 4, and adding 1 gives 5; the smallest int64 becomes 2^63, which a
// signed negation could not hold.
std::uint64_t Magnitude(std::int64_t value) {
    // Unsigned, so that the smallest value has a magnitude too.
    return value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
}

std::string GroupedMagnitude(std::uint64_t magnitude, const Habit& habit) {
    std::string digits = std::to_string(magnitude);
    // With a minimum of 1, four digits are enough to group (1,234); with 2 it takes five, so 1234
    // stays whole and 12345 becomes 12.345.
    if (digits.size() < static_cast<size_t>(3 + habit.minimumGroupingDigits)) {
        return digits;
    }
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come: in 1234567 a separator goes in with 6 and with 3 left,
        // never before the first digit.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += habit.group;
        }
        out += digits[i];
    }
    return out;
}

std::string Symbol(std::string_view currency, Language language) {
    if (currency == "USD") {
        // Spanish readers meet pesos written "$" too, so the dollar says whose it is.
        return language == Language::Spanish ? "US$" : "$";
    }
    return std::string(currency);
}
}  // namespace

std::string NumberFormat::Grouped(std::int64_t value) {
    return Grouped(value, Translation::Current());
}

std::string NumberFormat::Grouped(std::int64_t value, Language language) {
    const std::string digits = GroupedMagnitude(Magnitude(value), HabitOf(language));
    return value < 0 ? "-" + digits : digits;
}

std::string NumberFormat::Money(std::int64_t hundredths, std::string_view currency) {
    return Money(hundredths, currency, Translation::Current());
}

std::string NumberFormat::Money(std::int64_t hundredths, std::string_view currency, Language language) {
    const Habit habit = HabitOf(language);
    const std::uint64_t magnitude = Magnitude(hundredths);
    const std::uint64_t cents = magnitude % 100;
    std::string amount = GroupedMagnitude(magnitude / 100, habit);
    amount += habit.decimal;
    // Both cent digits are written even when zero: 1205 hundredths give 12 and then "05".
    amount += static_cast<char>('0' + cents / 10);
    amount += static_cast<char>('0' + cents % 10);
    const std::string symbol = Symbol(currency, language);
    // Comparing with the code tells "CHF" from "US$", which also has three characters but is a
    // symbol.
    const bool spelled = symbol.size() == 3 && symbol == currency;  // "CHF 1.00", "1,00 CHF"
    std::string text = habit.symbolFirst ? symbol + (spelled ? " " : "") + amount
                                         : amount + std::string(NoBreakSpace) + symbol;
    // The minus goes before the symbol as well: -1205 in USD is "-$12.05" in English.
    return hundredths < 0 ? "-" + text : text;
}

}  // namespace Lumo
