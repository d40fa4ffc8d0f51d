/*
 * Pins down how text is measured, broken into lines and cut, first through TextMetrics and then
 * through Label, whose visible lines must agree with it. A zero width or height in a box stands
 * for no limit on that side, and a line count of 0 for no limit on lines. Line positions are
 * counted in UTF-8 bytes, while replacement ranges are counted in UTF-16 units, so the two must
 * not be mixed. Widths of real text are compared with each other or with loose bounds, since exact
 * values depend on the font.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/view/Label.h"
#include "platform/geometry/TextMetrics.h"

using namespace platform;

TEST(TextMetrics, LongerTextWrapsToMoreLinesWithinTheWidth) {
    Font f = Font::system(15);
    std::string shortText = "Bus 12";
    std::string longText = "The number 12 bus runs from the railway station to the university every ten minutes";
    Size s1 = TextMetrics::measure(shortText, f, {200, 0});
    Size s2 = TextMetrics::measure(longText, f, {200, 0});
    EXPECT_GT(s1.width, 0);
    EXPECT_LE(s2.width, 200);
    // More than twice the height of the one-line text means at least three lines, which the line
    // count below confirms.
    EXPECT_GT(s2.height, s1.height * 2);
    auto lay = TextMetrics::layout(longText, f, {200, 0});
    EXPECT_GT(lay.lines.size(), 2u);
    EXPECT_FALSE(lay.truncated);
    // the lines cover the text in order
    EXPECT_EQ(lay.lines.front().byteStart, 0u);
    // The last line must end at the text's byte length, or its tail was lost.
    EXPECT_EQ(lay.lines.back().byteStart + lay.lines.back().byteLength, longText.size());

    // a line limit or a box height keeps only what fits
    auto two = TextMetrics::layout(longText, f, {200, 0}, LineBreakMode::WordWrap, 2);
    EXPECT_EQ(two.lines.size(), 2u);
    EXPECT_TRUE(two.truncated);
    // One extra point keeps rounding from losing the third line and is far too little for a
    // fourth.
    auto boxed = TextMetrics::layout(longText, f, {200, TextMetrics::lineHeight(f) * 3 + 1});
    EXPECT_EQ(boxed.lines.size(), 3u);

    // bold is wider than regular; larger is taller
    EXPECT_GT(TextMetrics::measure(shortText, Font::boldSystem(15), {}).width, s1.width);
    EXPECT_GT(TextMetrics::measure(shortText, Font::system(30), {}).height, s1.height);
}

TEST(TextMetrics, ChineseTextHasSizeAndWrapsByCharacter) {
    Font f = Font::system(14);
    std::string cjk = "通讯中，请稍候...";
    Size s = TextMetrics::measure(cjk, f, {});
    // Seven full-width characters at about 14 points each come to about 98, so 70 is a loose lower
    // bound.
    EXPECT_GT(s.width, 14 * 5);
    EXPECT_GT(s.height, 0);
    // a name without spaces still breaks inside a narrow box
    std::string station = "火车站北广场公交枢纽站东侧";
    auto lay = TextMetrics::layout(station, f, {60, 0}, LineBreakMode::CharWrap);
    // About four 14 point characters fit into 60 points, so 13 of them need four lines; three
    // leaves slack.
    EXPECT_GE(lay.lines.size(), 3u);
    for (auto& l : lay.lines) EXPECT_LE(l.width, 60.5);
    EXPECT_EQ(TextMetrics::measure("", f, {100, 0}), (Size{0, 0}));
}

TEST(TextMetrics, Utf16CountsAndReplacement) {
    EXPECT_EQ(TextMetrics::utf16Length("abc"), 3u);
    EXPECT_EQ(TextMetrics::utf16Length("公交"), 2u);
    // Outside the basic plane, so one character takes a surrogate pair.
    EXPECT_EQ(TextMetrics::utf16Length("😀"), 2u);
    // The range is start and length in UTF-16 units: unit 1 is the second character, although it
    // begins at byte 3.
    EXPECT_EQ(TextMetrics::replaceUtf16("公交车", {1, 1}, "X"), "公X车");
    EXPECT_EQ(TextMetrics::replaceUtf16("ab", {5, 3}, "c"), "abc");  // clamped to the end
    // The length is clamped as well: only two units follow position 1, and both go.
    EXPECT_EQ(TextMetrics::replaceUtf16("abc", {1, 99}, ""), "a");
}

TEST(TextMetrics, LabelsFitTheirTextAndShowTheLinesThatFit) {
    Font f = Font::boldSystem(15);
    // Two and a half lines high: the half line must not count as room for a third.
    auto label = make<Label>(Rect(0, 0, 100, TextMetrics::lineHeight(f) * 2.5));
    label->setText("一二三四五六七八九十一二三四五六七八九十");
    label->setFont(f);
    label->setNumberOfLines(2);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    auto lines = label->visibleLines();
    EXPECT_EQ(lines.size(), 2u);
    label->setNumberOfLines(0);  // as many as the height holds
    EXPECT_EQ(label->visibleLines().size(), 2u);
    label->setFrame(Rect(0, 0, 100, TextMetrics::lineHeight(f) * 10));
    EXPECT_GT(label->visibleLines().size(), 2u);
    EXPECT_EQ(label->dumpText(), label->text());
    label->setNumberOfLines(1);
    label->sizeToFit();
    EXPECT_GT(label->frame().width(), 100);  // one line as long as the text
}

// Neighbouring cases differ in as little as the weight, size or box height, so a result remembered
// under too few properties would answer for the wrong case.
TEST(TextMetrics, RememberedMeasurementsAreTheMeasuredOnesForEachFontAndBox) {
    struct Case {
        std::string text;
        Font font;
        Size box;
        LineBreakMode mode;
        int lines;
    } cases[] = {
        {"火车站", Font::system(14), {}, LineBreakMode::Clip, 1},
        {"火车站", Font::boldSystem(14), {}, LineBreakMode::Clip, 1},
        {"火车站", Font::system(20), {}, LineBreakMode::Clip, 1},
        {"晴屿大学（南门）到火车站 42 路", Font::system(14), {60, 0}, LineBreakMode::WordWrap, 0},
        {"晴屿大学（南门）到火车站 42 路", Font::system(14), {60, 40}, LineBreakMode::WordWrap, 0},
        {"晴屿大学（南门）到火车站 42 路", Font::system(14), {60, 0}, LineBreakMode::TruncateTail, 1},
    };
    for (int round = 0; round < 2; ++round)  // the second round answers from memory
        for (const auto& c : cases) {
            const auto fresh = TextMetrics::layoutUncached(c.text, c.font, c.box, c.mode, c.lines, TextAlignment::Left, {});
            const auto kept = TextMetrics::layout(c.text, c.font, c.box, c.mode, c.lines);
            EXPECT_EQ(kept.size, fresh.size) << c.text << " " << c.font.size << " round " << round;
            EXPECT_EQ(kept.lines.size(), fresh.lines.size()) << c.text;
            EXPECT_EQ(kept.truncated, fresh.truncated) << c.text;
        }
    // Without a real difference between the sizes, the equal results above would prove little.
    EXPECT_NE(TextMetrics::measure("火车站", Font::system(14), {}), TextMetrics::measure("火车站", Font::system(20), {}));
    EXPECT_DOUBLE_EQ(TextMetrics::lineHeight(Font::system(14)), TextMetrics::lineHeightUncached(Font::system(14)));
}

// A label that may take any number of lines, made as tall as drawnHeight says, draws every line
// whatever its break mode: the measurement is the renderer's layout, not a single line.
TEST(TextMetrics, ALabelAsTallAsItsDrawnHeightDrawsItsWholeText) {
    const std::string text = "从\"市民广场\"到\"晴屿国际会展中心北广场公交枢纽\"共有0种换乘方案";
    const Font font = Font::boldSystem(15);
    const LineBreakMode modes[] = {LineBreakMode::TruncateTail, LineBreakMode::TruncateHead,
                                   LineBreakMode::TruncateMiddle, LineBreakMode::WordWrap,
                                   LineBreakMode::CharWrap, LineBreakMode::Clip};
    for (LineBreakMode mode : modes) {
        SCOPED_TRACE(int(mode));
        // any number of lines in an open box: nothing is cut
        const auto open = TextMetrics::layout(text, font, {200, 0}, mode, 0);
        EXPECT_FALSE(open.truncated);
        EXPECT_GT(open.lines.size(), 1u);
        ASSERT_FALSE(open.lines.empty());
        EXPECT_EQ(open.lines.back().byteStart + open.lines.back().byteLength, text.size());

        auto label = make<Label>(Rect(0, 0, 200, 20));
        label->setFont(font);
        label->setText(text);
        label->setNumberOfLines(0);
        label->setLineBreakMode(mode);
        EXPECT_FALSE(label->drawsWholeText()) << "one line of 20 points cannot hold it";
        // Rounded up, because a fraction lost from the height would cut the last line. The width
        // is the one used for the open layout, so the line counts can be compared.
        label->setFrame(Rect(0, 0, 200, std::ceil(label->drawnHeight(200))));
        EXPECT_TRUE(label->drawsWholeText()) << label->frame().height();
        EXPECT_EQ(label->visibleLines().size(), open.lines.size());
    }
    // a line count still cuts, the last line ellipsized where the mode says so
    const auto two = TextMetrics::layout(text, font, {200, 0}, LineBreakMode::TruncateTail, 2);
    EXPECT_EQ(two.lines.size(), 2u);
    EXPECT_TRUE(two.truncated);
    auto label = make<Label>(Rect(0, 0, 200, 200));
    label->setFont(font);
    label->setText(text);
    label->setNumberOfLines(2);
    EXPECT_FALSE(label->drawsWholeText());
    label->setNumberOfLines(1);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(4);
    // 28 Chinese characters need about 420 points at size 15 but about 112 at size 4, so some size
    // between them fits into 200.
    EXPECT_TRUE(label->drawsWholeText()) << "drawn small enough to fit the width";
}
