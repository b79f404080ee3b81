#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Testing.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace Lumo;
using namespace Lumo::UI;

namespace {

TEST(FontMetricsTest, TableHoldsTheFontsOwnProportions) {
    // DejaVu Sans: 2048 units per em, line skip 2384.
    EXPECT_FLOAT_EQ(FontMetrics::LineHeight(2048), 2384);
    EXPECT_FLOAT_EQ(FontMetrics::Ascent(2048) + FontMetrics::Descent(2048), 2384);
    EXPECT_GT(FontMetrics::Advance('W', 32), 2 * FontMetrics::Advance('i', 32));
    EXPECT_FLOAT_EQ(FontMetrics::Advance('0', 32), FontMetrics::Advance('9', 32));  // tabular digits
    EXPECT_FLOAT_EQ(FontMetrics::Width("ab", 32),
                    FontMetrics::Advance('a', 32) + FontMetrics::Advance('b', 32));
    // Multi-byte characters count once; a cut-off sequence reads as one replacement character.
    EXPECT_FLOAT_EQ(FontMetrics::Width("\xC3\xA9", 32), FontMetrics::Advance(0xE9, 32));
    size_t pos = 0;
    EXPECT_EQ(FontMetrics::NextCodepoint("\xE2\x82", pos), 0xFFFDu);
    EXPECT_EQ(pos, 2u);
    // Text is drawn by the same decoder every other reader uses: what is not UTF-8 there (an
    // overlong space, a surrogate) is a replacement character here, never a look-alike.
    for (const char* broken : {"\xC0\xA0", "\xED\xA0\x80"}) {
        pos = 0;
        EXPECT_EQ(FontMetrics::NextCodepoint(broken, pos), 0xFFFDu) << broken;
        EXPECT_EQ(pos, std::string_view(broken).size());
    }
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(540, 960);
        canvas = Controls::CreateCanvas("Canvas", 0);
        text = Controls::CreateText("Text", canvas->GetObject(), "", 32);
        text->GetRectTransform()->sizeDelta = {300, 400};
    }
    HeadlessEngine engine;
    Canvas* canvas = nullptr;
    Text* text = nullptr;
};

TEST_F(TextTest, WrappedLinesStayInsideTheWidthAndKeepEveryWord) {
    text->text = "Not enough coins to buy this booster right now, try the shop";
    const std::vector<std::string> lines = text->WrapLines(300);
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(FontMetrics::Width(line, 32), 300.001f) << line;
        EXPECT_FALSE(line.empty());
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, text->text);
}

TEST_F(TextTest, PreferredHeightGrowsWithWrappedLines) {
    text->text = "coin +500";
    const float one = text->PreferredHeight();
    EXPECT_FLOAT_EQ(one, text->LineHeight());
    text->text = "Payment successful, thank you for supporting the bakery and enjoy your coins";
    const float many = text->PreferredHeight();
    EXPECT_FLOAT_EQ(many, text->LineHeight() * static_cast<float>(text->WrapLines(300).size()));
    EXPECT_GE(many, 3 * one);
    // A narrower rectangle wraps into more lines.
    text->GetRectTransform()->sizeDelta = {150, 400};
    EXPECT_GT(text->PreferredHeight(), many);
    text->text.clear();
    EXPECT_EQ(text->PreferredHeight(), 0);
}

TEST_F(TextTest, LineBreaksLongWordsAndOverflowMode) {
    text->text = "first\nsecond";
    EXPECT_EQ(text->WrapLines(300), (std::vector<std::string>{"first", "second"}));
    text->text = std::string(40, 'm');  // wider than the line: broken between characters
    const auto broken = text->WrapLines(300);
    ASSERT_GT(broken.size(), 1u);
    for (const auto& line : broken) {
        EXPECT_LE(FontMetrics::Width(line, 32), 300.001f);
    }
    text->horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(text->WrapLines(300).size(), 1u);
    EXPECT_GT(text->PreferredWidth(), 300);
}

TEST_F(TextTest, AlignmentPlacesLinesAndTruncateDropsWholeLines) {
    text->text = "coin +";
    text->alignment = TextAnchor::MiddleCenter;
    auto lines = text->Layout();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].x, (300 - lines[0].width) / 2, 1e-3f);
    EXPECT_NEAR(lines[0].y, (400 - text->LineHeight()) / 2, 1e-3f);

    text->alignment = TextAnchor::LowerRight;
    lines = text->Layout();
    EXPECT_NEAR(lines[0].x + lines[0].width, 300, 1e-3f);
    EXPECT_NEAR(lines[0].y, 0, 1e-3f);

    text->text = "one\ntwo\nthree\nfour";
    text->GetRectTransform()->sizeDelta = {300, text->LineHeight() * 2.5f};
    EXPECT_EQ(text->Layout().size(), 2u);
    text->verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(text->Layout().size(), 4u);
}

// The player's text size and the smallest legible size: both global, so each case puts them back.
class TextSizeTest : public TextTest {
protected:
    void TearDown() override {
        Text::SetSizeScale(1);
        Text::SetMinimumPoints(0);
        Screen::SetPixelDensity(1);
    }
};

TEST_F(TextSizeTest, TextGrowsWithTheTextSizeAndShrinksBackOnlyAsFarAsItsBoxNeeds) {
    text->text = "Sound: On";
    text->horizontalOverflow = HorizontalWrapMode::Overflow;
    Text::SetSizeScale(1.5f);
    EXPECT_FLOAT_EQ(text->DrawnSize(), 48);  // room to spare: the full size

    text->GetRectTransform()->sizeDelta = {220, 400};
    const float fitted = text->DrawnSize();
    EXPECT_GT(fitted, 40);
    EXPECT_LT(fitted, 48);
    EXPECT_LE(FontMetrics::Width(text->text, fitted), 220.5f);
    EXPECT_FLOAT_EQ(text->WantedSize(), 48);  // what a growing box asks for

    // Wrapped text shrinks until its lines fit the height, and keeps every word whole.
    text->horizontalOverflow = HorizontalWrapMode::Wrap;
    text->text = "Your coin balance is full. These coins arrive after you spend some.";
    text->GetRectTransform()->sizeDelta = {400, 160};
    const float wrapped = text->DrawnSize();
    EXPECT_LT(wrapped, 48);
    EXPECT_EQ(text->Layout().size(), text->WrapLines(400).size());

    // A label on one line at its own size keeps to one line as it grows, though two would fit.
    text->text = "Sound: On";
    text->GetRectTransform()->sizeDelta = {200, 120};
    EXPECT_GT(text->DrawnSize(), 32);
    EXPECT_EQ(text->Layout().size(), 1u);

    // Without a floor, no text goes under its own size, even in a box too small for it.
    text->text = "Sound: On";
    text->horizontalOverflow = HorizontalWrapMode::Overflow;
    text->GetRectTransform()->sizeDelta = {50, 400};
    EXPECT_FLOAT_EQ(text->DrawnSize(), 32);
}

TEST_F(TextSizeTest, NoTextGoesUnderTheSmallestSizeInPointsOfTheScreen) {
    // A canvas made for 1080 x 1920 on a 540 x 960 screen: half a pixel per unit.
    Canvas* scaled = Controls::CreateCanvas("Scaled", 1, {1080, 1920});
    Text* small = Controls::CreateText("Small", scaled->GetObject(), "Next life 4:59", 20);
    small->horizontalOverflow = HorizontalWrapMode::Overflow;
    small->GetRectTransform()->sizeDelta = {600, 100};
    EXPECT_FLOAT_EQ(small->DrawnSize(), 20);
    Text::SetMinimumPoints(14);
    EXPECT_FLOAT_EQ(small->DrawnSize(), 28);  // 14 pixels
    Screen::SetPixelDensity(2);
    EXPECT_FLOAT_EQ(small->DrawnSize(), 56);  // 14 points of two pixels
    // A box too small shrinks it to the floor, never under it.
    small->GetRectTransform()->sizeDelta = {60, 100};
    EXPECT_FLOAT_EQ(small->DrawnSize(), 56);
}

}  // namespace
