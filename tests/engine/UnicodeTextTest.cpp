#include <gtest/gtest.h>

#include <string>

#include "engine/UnicodeText.h"

namespace {

TEST(UnicodeText, BlankMeansOnlyUnicodeWhiteSpace) {
    struct Case {
        std::string text;
        bool blank;
    };
    const Case cases[] = {
        {"", true},
        {" \t\r\n\v\f", true},
        {"\xc2\xa0\xe2\x80\x83\xe3\x80\x80", true},  // no-break, em and ideographic spaces
        {"\xe2\x80\xa8\xc2\x85", true},              // line separator, next line
        {" x ", false},
        {"\xe2\x80\x8b", false},  // a zero-width space is not white space
        {"\xc0\xa0", false},      // an overlong space is damage, not a space
        {"\xc2", false},          // a sequence cut short
        {"\xa0", false},          // a continuation byte on its own
        {"\xed\xa0\x80", false},  // a surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lumo::UnicodeText::IsBlank(c.text), c.blank) << c.text;
    }
}

TEST(UnicodeText, Utf8MeansEveryByteInAWellFormedSequence) {
    struct Case {
        std::string text;
        bool utf8;
    };
    const Case cases[] = {
        {"", true},
        {"Ann", true},
        {"caf\xc3\xa9 \xe3\x80\x80 \xf0\x9f\x8d\xac", true},  // two, three and four bytes
        {"caf\xe9", false},                                      // Latin-1, not UTF-8
        {"\xc0\xa0", false},                                     // overlong
        {"\xe2\x80", false},                                     // cut short
        {"\xed\xa0\x80", false},                                 // a surrogate
        {"\xf4\x90\x80\x80", false},                             // past U+10FFFF
        {"\xff", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lumo::UnicodeText::IsUtf8(c.text), c.utf8) << c.text;
    }
}

}  // namespace
