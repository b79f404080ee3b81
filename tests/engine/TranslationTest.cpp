// The one lookup for the player's texts and the numbers as each language writes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/NumberFormat.h"
#include "engine/Translation.h"

using Lumo::Language;
using Lumo::NumberFormat;
using Lumo::Translation;

namespace {

// Leaves every later test in English, as the game starts without a choice.
class TranslationTest : public ::testing::Test {
protected:
    // The language is static state, and TearDown also runs when a test stops early at an ASSERT.
    void TearDown() override { Translation::Use(Language::English); }
};

TEST_F(TranslationTest, LooksTextsUpInTheCompiledCataloguesAndKeepsEnglishAsTheSource) {
    EXPECT_STREQ(_("Settings"), "Settings");
    // The English text is itself the key, so the same call gives another language after the
    // switch, with no reload or new lookup object.
    Translation::Use(Language::German);
    EXPECT_STREQ(_("Settings"), "Optionen");
    EXPECT_STREQ(_("Sugar storm!"), "Zuckersturm!");
    Translation::Use(Language::Spanish);
    EXPECT_STREQ(_("Settings"), "Ajustes");
    // A text no catalogue knows (a catalog's own tag) and the empty text pass through.
    EXPECT_STREQ(_("Autumn deal"), "Autumn deal");
    EXPECT_STREQ(_(""), "");
    Translation::Use(Language::English);
    EXPECT_STREQ(_("Settings"), "Settings");
}

// The form goes by the size of the count, without its sign: -1 takes the singular in English. The
// lowest 64-bit value has no positive counterpart in its type, so it checks that the choice
// survives a count that cannot simply be negated.
TEST_F(TranslationTest, PluralFormsFollowTheCount) {
    const struct {
        Language language;
        std::int64_t count;
        const char* form;
    } cases[] = {
        {Language::English, 1, "{0} coin"},
        {Language::English, 0, "{0} coins"},
        {Language::English, -1, "{0} coin"},
        {Language::German, 1, "{0} Münze"},
        {Language::German, 2, "{0} Münzen"},
        {Language::German, std::numeric_limits<std::int64_t>::min(), "{0} Münzen"},
        {Language::Spanish, 1, "{0} moneda"},
        {Language::Spanish, 5000000001, "{0} monedas"},
    };
    for (const auto& c : cases) {
        Translation::Use(c.language);
        // The chosen form still contains {0}; putting the number in is a separate step.
        EXPECT_STREQ(_n("{0} coin", "{0} coins", c.count), c.form)
            << Translation::Code(c.language) << " " << c.count;
    }
}

TEST(Translation, FormatFillsNumberedPlacesAndLeavesTheRest) {
    // Places count from 0 and may come in any order: {1} takes "100" and {0} takes "3".
    EXPECT_EQ(Translation::Format("{1} for {0}", {"3", "100"}), "100 for 3");
    EXPECT_EQ(Translation::Format("{0}{0}", {"ab"}), "abab");
    // There is no argument for {2}, {x} and {} hold no number, and {0 is never closed, so all four
    // are copied as they stand.
    EXPECT_EQ(Translation::Format("{2} {x} {} {0", {"a"}), "{2} {x} {} {0");
}

TEST(Translation, LanguageComesFromTheDesktopInGettextsOrder) {
    // The language list is tried first, entry by entry. If it names no shipped language, the first
    // non-empty value of lcAll, lcMessages and lang decides alone: fr_FR in lcAll ends in English,
    // although lang asks for German. Region, encoding and letter case do not matter, as es_MX and
    // DE show.
    const struct {
        const char *languageList, *lcAll, *lcMessages, *lang;
        Language expected;
    } cases[] = {
        {"", "", "", "de_DE.UTF-8", Language::German},
        {"", "", "es_MX.UTF-8", "de_DE.UTF-8", Language::Spanish},
        {"", "en_GB.UTF-8", "es_ES.UTF-8", "de_DE.UTF-8", Language::English},
        {"fr:es:de", "", "", "de_DE.UTF-8", Language::Spanish},     // the first the game ships
        {"fr_FR:pt", "", "", "de_DE@euro", Language::German},       // none shipped: the locale
        {"", "fr_FR.UTF-8", "", "de_DE.UTF-8", Language::English},  // the first set one counts
        {"", "", "", "C.UTF-8", Language::English},
        {"", "", "", "", Language::English},
        {"DE", "", "", "", Language::German},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Translation::FromVariables(c.languageList, c.lcAll, c.lcMessages, c.lang), c.expected)
            << c.languageList << " | " << c.lcAll << " | " << c.lcMessages << " | " << c.lang;
    }
    // These tags name no language, so the tag lookup gives nothing; the fallback to English
    // belongs to FromVariables.
    EXPECT_FALSE(Translation::FromTag("POSIX").has_value());
    EXPECT_FALSE(Translation::FromTag("C").has_value());
}

// A minus sign is not a digit: -1500 has four digits and stays ungrouped in Spanish. The lowest
// 64-bit value must come out whole, although its positive counterpart does not fit the type.
TEST(NumberFormat, GroupsDigitsAsEachLanguageDoes) {
    const struct {
        std::int64_t value;
        const char *english, *german, *spanish;
    } cases[] = {
        {0, "0", "0", "0"},
        {999, "999", "999", "999"},
        {1200, "1,200", "1.200", "1200"},  // Spanish groups from five digits on
        {12345, "12,345", "12.345", "12.345"},
        {-1500, "-1,500", "-1.500", "-1500"},
        {1234567, "1,234,567", "1.234.567", "1.234.567"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808", "-9.223.372.036.854.775.808",
         "-9.223.372.036.854.775.808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberFormat::Grouped(c.value, Language::English), c.english);
        EXPECT_EQ(NumberFormat::Grouped(c.value, Language::German), c.german);
        EXPECT_EQ(NumberFormat::Grouped(c.value, Language::Spanish), c.spanish);
    }
}

TEST(NumberFormat, MoneyKeepsTheCatalogsCurrencyInTheLanguagesPlace) {
    // The no-break space keeps an amount and its currency on one line.
    const std::string nbsp = "\u00A0";
    // Amounts are whole hundredths, so 123456 is 1,234.56. The Spanish five-digit rule looks at
    // the whole part alone: 1234,56 stays ungrouped, while 19.999,99 is grouped. The sign for USD
    // also depends on the language, with US$ in Spanish, whereas CHF keeps its code in all three.
    const struct {
        std::int64_t hundredths;
        const char* currency;
        std::string english, german, spanish;
    } cases[] = {
        {99, "USD", "$0.99", "0,99" + nbsp + "$", "0,99" + nbsp + "US$"},
        {123456, "USD", "$1,234.56", "1.234,56" + nbsp + "$", "1234,56" + nbsp + "US$"},
        {1999999, "USD", "$19,999.99", "19.999,99" + nbsp + "$", "19.999,99" + nbsp + "US$"},
        {100, "CHF", "CHF 1.00", "1,00" + nbsp + "CHF", "1,00" + nbsp + "CHF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberFormat::Money(c.hundredths, c.currency, Language::English), c.english);
        EXPECT_EQ(NumberFormat::Money(c.hundredths, c.currency, Language::German), c.german);
        EXPECT_EQ(NumberFormat::Money(c.hundredths, c.currency, Language::Spanish), c.spanish);
    }
}

}  // namespace
