#include <gtest/gtest.h>

#include "sdk/GiftCodes.h"

using OstrelSDK::GiftCodes;

// What a player may type for a code, and the one form it is stored and looked up in.
TEST(GiftCodesTest, CodesFoldToOneFormWhateverCaseOrWidthTheyAreTypedIn) {
    const std::pair<const char*, const char*> cases[] = {
        {"sweet", "SWEET"},
        {"  Sweet\t", "SWEET"},
        {"SWEET", "SWEET"},  // the stored ASCII codes keep their form
        {"caf\xc3\xa9", "CAF\xc3\x89"},                    // café -> CAFÉ
        {"cafe\xcc\x81", "CAF\xc3\x89"},                   // e + combining acute, composed
        {"\xc3\xbc" "ber-\xc3\xa7ode", "\xc3\x9c" "BER-\xc3\x87ODE"},  // über-çode -> ÜBER-ÇODE
        {"stra\xc3\x9f" "e", "STRASSE"},                   // ß -> SS
        {"STRA\xe1\xba\x9e" "E", "STRASSE"},               // capital ẞ -> SS
        {"\xcf\x83\xce\xbf\xcf\x82", "\xce\xa3\xce\x9f\xce\xa3"},  // σος (final sigma) -> ΣΟΣ
        {"\xce\xa3\xce\x9f\xce\xa3", "\xce\xa3\xce\x9f\xce\xa3"},
        {"\xc4\xb1stanbul", "ISTANBUL"},                   // dotless ı is I
        {"istanbul", "ISTANBUL"},
        {"\xc4\xb0stanbul", "\xc4\xb0STANBUL"},            // dotted İ stays itself
        {"i\xcc\x87stanbul", "\xc4\xb0STANBUL"},           // i + combining dot above is İ
        {"\xef\xbd\x93\xef\xbd\x97\xef\xbd\x85\xef\xbd\x85\xef\xbd\x94", "SWEET"},  // full-width ｓｗｅｅｔ
        {"\xef\xbc\xa1\xef\xbc\x91", "A1"},                // full-width Ａ１
        {"\xe3\x80\x80gift\xc2\xa0", "GIFT"},              // ideographic space, no-break space
        {"", ""},
        {" \xe3\x80\x80 ", ""},
    };
    for (const auto& [typed, stored] : cases) {
        const std::optional<std::string> folded = GiftCodes::Fold(typed);
        ASSERT_TRUE(folded) << typed;
        EXPECT_EQ(*folded, stored) << typed;
        EXPECT_EQ(GiftCodes::Fold(*folded), folded) << "folding twice changes nothing: " << typed;
    }
    // Letters that only look alike stay apart.
    EXPECT_NE(GiftCodes::Fold("\xc4\xb0"), GiftCodes::Fold("I"));
    EXPECT_NE(GiftCodes::Fold("\xce\x91"), GiftCodes::Fold("A"));  // Greek Alpha, Latin A
}

TEST(GiftCodesTest, TextThatIsNotUtf8HasNoForm) {
    for (const char* bad : {"caf\xe9", "\xff\xfe", "ab\xc3", "\xed\xa0\x80"}) {
        EXPECT_FALSE(GiftCodes::Fold(bad)) << bad;
    }
}
