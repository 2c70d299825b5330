/*
 * Checks how marked-up text is prepared, broken into lines and cut into styled runs, with a fake
 * measure whose widths can be worked out by hand. PrepareRichText adds the glue where a test needs
 * it, LayoutRichText gives lines as a start and count into the string it was handed, and
 * RichLineRuns turns one such line into pieces of text with a style and an x. The string used to
 * read the lines must therefore be the one that was laid out.
 */
#include "commands/controls/RichText.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Every character is 10 pixels wide (12 in bold), every line 16 pixels tall.
class TFixedMeasure final : public IRichTextMeasure {
public:
    // Bold has its own width so that a run measured with the wrong style shows up as a wrong
    // number.
    int Width(std::u16string_view text, const TRichStyle& style) override
    {
        return int(text.size()) * (style.bold ? 12 : 10);
    }
    int Height(const TRichStyle&) override { return 16; }
};

// The slices keep tags and trailing spaces, because start and count index the source text and not
// what is drawn.
std::vector<std::u16string> LineTexts(std::u16string_view text, const TRichLayout& layout)
{
    std::vector<std::u16string> lines;
    for (const TRichLine& line : layout.lines)
        lines.emplace_back(text.substr(line.start, line.count));
    return lines;
}

TEST(RichTextTest, TagsChangeTheStyleAndTakeNoRoom)
{
    TFixedMeasure measure;
    const std::u16string text = PrepareRichText(u"^bBold^b rest", false);
    const TRichLayout layout = LayoutRichText(text, 500, measure);
    ASSERT_EQ(layout.lines.size(), 1u);
    // Four bold letters give 48 and five plain characters 50, so 98 in all; the carets and their
    // letters add nothing.
    EXPECT_EQ(layout.lines[0].width, 4 * 12 + 5 * 10);
    const auto runs = RichLineRuns(text, layout.lines[0], measure);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, u"Bold");
    EXPECT_TRUE(runs[0].style.bold);
    EXPECT_EQ(runs[1].text, u" rest");
    EXPECT_FALSE(runs[1].style.bold);
    EXPECT_EQ(runs[1].x, 48);
    EXPECT_EQ(layout.lineHeight, 16);
}

TEST(RichTextTest, ParagraphTagEndsTheLineAndUnknownTagsAreDropped)
{
    TFixedMeasure measure;
    const std::u16string two = u"a^pb";
    EXPECT_EQ(
        LineTexts(two, LayoutRichText(two, 500, measure)), (std::vector<std::u16string> { u"a^p", u"b" }));

    const std::u16string dropped = u"x^qy";
    const TRichLayout layout = LayoutRichText(dropped, 500, measure);
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto runs = RichLineRuns(dropped, layout.lines[0], measure);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text + runs[1].text, u"xy");
    EXPECT_EQ(runs[1].x, 10) << "the dropped caret and letter take no room";
}

TEST(RichTextTest, ColoursHoldUntilDefaultOrAutomatic)
{
    TFixedMeasure measure;
    const std::u16string text = u"a^Rb^dc^Rd^Ae";
    const auto runs = RichLineRuns(text, LayoutRichText(text, 500, measure).lines.at(0), measure);
    std::vector<int> colors;
    for (const TRichRun& run : runs)
        colors.push_back(run.style.color);
    // Both ^d and ^A bring the colour back to automatic, so b and d are the red ones.
    EXPECT_EQ(colors, (std::vector<int> { rtAutoColor, rtRed, rtAutoColor, rtRed, rtAutoColor }));
    EXPECT_EQ(RichTagColor(rtRed), 0xFF0000u);
    EXPECT_EQ(RichTagColor(rtCrimson), 0xDC143Cu);
}

TEST(RichTextTest, GlueKeepsArticlesAndPunctuationWithTheirNeighbours)
{
    EXPECT_EQ(PrepareRichText(u"Take A look !", true), u"Take A\u00A0look\u00A0!");
    EXPECT_EQ(PrepareRichText(u"Take A look", false), u"Take A look") << "articles are glued in English only";
    EXPECT_EQ(PrepareRichText(u"word ^bbold", false), u"word\u00A0^bbold") << "a space before a tag is glued";

    // "Press A key" at a width that would otherwise part "A" from "key".
    TFixedMeasure measure;
    const std::u16string text = PrepareRichText(u"Press A key", true);
    // At 80 pixels "Press A" would fit with 70, but the glued "A key" needs 50 after the 60 of
    // "Press ", so it moves down whole.
    const TRichLayout layout = LayoutRichText(text, 80, measure);
    EXPECT_EQ(LineTexts(text, layout), (std::vector<std::u16string> { u"Press ", u"A\u00A0key" }));
}

TEST(RichTextTest, WrapsAtSpacesAndKeepsAnOverlongWordOnItsOwnLine)
{
    TFixedMeasure measure;
    const std::u16string text = u"one two three";
    // With its trailing space the first line would be 80 pixels, over the 75 allowed; it fits as
    // 70 because that space is left out.
    EXPECT_EQ(LineTexts(text, LayoutRichText(text, 75, measure)),
        (std::vector<std::u16string> { u"one two ", u"three" }));
    const TRichLayout lines = LayoutRichText(text, 75, measure);
    EXPECT_EQ(lines.lines[0].width, 70) << "the trailing space is not counted";

    const std::u16string longWord = u"unbreakable";
    const TRichLayout layout = LayoutRichText(longWord, 30, measure);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].width, 110);
}

TEST(RichTextTest, IdeographsBreakAnywhere)
{
    TFixedMeasure measure;
    // Each ideograph is a chunk of its own; the next one's width is kept free as for any word.
    const std::u16string text = u"\u4E00\u4E8C\u4E09\u56DB";
    // Three ideographs would measure exactly 30, yet the break comes after two.
    EXPECT_EQ(LineTexts(text, LayoutRichText(text, 30, measure)),
        (std::vector<std::u16string> { u"\u4E00\u4E8C", u"\u4E09\u56DB" }));
}

TEST(RichTextTest, ShrinkFindsTheNarrowestWidthWithoutMoreLines)
{
    TFixedMeasure measure;
    const std::u16string text = u"aaa bbb ccc";
    EXPECT_EQ(ShrinkRichTextWidth(text, 10, 1000, measure), 110);
    // Two lines at 75: the narrowest width that still needs only two.
    EXPECT_EQ(LayoutRichText(text, 75, measure).lines.size(), 2u);
    const int two = ShrinkRichTextWidth(text, 10, 75, measure);
    // The result is pinned from both sides: still two lines at this width, and more at one pixel
    // less.
    EXPECT_EQ(LayoutRichText(text, two, measure).lines.size(), 2u);
    EXPECT_GT(LayoutRichText(text, two - 1, measure).lines.size(), 2u);
}

} // namespace
} // namespace vel
