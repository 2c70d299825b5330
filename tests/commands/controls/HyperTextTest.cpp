#include "commands/controls/HyperText.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Every character 6 pixels wide, 8 in bold; a space 3.
class TFixedHyperMeasure final : public IHyperMeasure {
public:
    int32_t CharWidth(char16_t c, bool bold) override { return c == u' ' ? 3 : bold ? 8 : 6; }
};

std::u16string Code(char16_t c)
{
    return std::u16string(1, c);
}

std::vector<std::u16string> HyperTextLineTexts(std::u16string_view text, const std::vector<THBLine>& lines)
{
    std::vector<std::u16string> out;
    for (const THBLine& line : lines)
        out.emplace_back(text.substr(size_t(line.first), size_t(line.count)));
    return out;
}

class HyperTextTest : public testing::Test {
protected:
    std::vector<THBLine> Layout(std::u16string_view text, int32_t width)
    {
        return LayoutHyperText(text, width, metrics, measure, THBState {});
    }
    THyperMetrics metrics;
    TFixedHyperMeasure measure;
};

TEST_F(HyperTextTest, ALinkCarriesItsIdParameterAndHint)
{
    // 1, 2, "7:3", 3, "Open", 1: one link, id 7, parameter 3, the visible text "Open".
    const std::u16string text
        = Code(hb::kLink) + Code(hb::kIdStart) + u"7:3" + Code(hb::kIdEnd) + u"Open" + Code(hb::kLink);
    EXPECT_EQ(text, MakeHyperBoxLinkParam(7, 3, u"Open"));
    const auto links = CollectHyperLinks(text);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].id, 7);
    EXPECT_EQ(links[0].param, 3);
    EXPECT_FALSE(links[0].doubleClick);
    EXPECT_EQ(links[0].start, 0);
    EXPECT_EQ(links[0].end, int32_t(text.size()) - 1);
    // Only "Open" takes room: 4 x 6 pixels.
    const auto lines = Layout(text, 500);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].width, 24);

    const std::u16string hinted = Code(hb::kDoubleLink) + Code(hb::kIdStart) + u"12" + Code(hb::kIdEnd)
        + Code(hb::kHidden) + u"Opens it" + Code(hb::kHidden) + u"x" + Code(hb::kDoubleLink);
    const auto second = CollectHyperLinks(hinted);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_TRUE(second[0].doubleClick);
    EXPECT_EQ(second[0].id, 12);
    EXPECT_EQ(second[0].param, 0);
    EXPECT_EQ(second[0].hint, "Opens it");
    EXPECT_EQ(Layout(hinted, 500)[0].width, 6) << "the hint is hidden";
}

TEST_F(HyperTextTest, IdsBeyond32BitsMakeNoLink)
{
    const std::u16string text = MakeHyperBoxLink(5, u"a") + Code(hb::kLink) + Code(hb::kIdStart)
        + u"4294967301" + Code(hb::kIdEnd) + u"b" + Code(hb::kLink) + MakeHyperBoxLink(-6, u"c");
    const auto links = CollectHyperLinks(text);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].id, 5);
    EXPECT_EQ(links[1].id, -6) << "the tree's toggles are negative";
    int32_t value = 0;
    EXPECT_FALSE(ReadHyperNumber(u"2147483648", value));
    EXPECT_TRUE(ReadHyperNumber(u"-2147483648", value));
    EXPECT_EQ(value, INT32_MIN);
}

TEST_F(HyperTextTest, ColourCodesSetAndRestore)
{
    THBState initial;
    initial.text = 0x123456;
    const std::u16string text = Code(hb::kTextColor) + u"255" + Code(hb::kTextColor) + u"a" + Code(hb::kBreak)
        + Code(hb::kTextColor) + Code(hb::kTextColor) + u"b" + Code(hb::kBreak) + Code(hb::kTextColor)
        + u"99999999999" + Code(hb::kTextColor) + u"c";
    const auto lines = LayoutHyperText(text, 500, metrics, measure, initial);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].start.text, 255u);
    // 14 14 with no digits restores the box's colour; a colour beyond 32 bits leaves it as it is.
    EXPECT_EQ(lines[2].start.text, 0x123456u);
    const auto last
        = LayoutHyperText(text.substr(size_t(lines[2].first)) + u"\r", 500, metrics, measure, initial);
    EXPECT_EQ(last.back().start.text, 0x123456u);
}

TEST_F(HyperTextTest, LineBackgroundAtTheStartOfALine)
{
    const std::u16string text = Code(hb::kBackColor) + u"65280" + Code(hb::kBackColor) + u"green"
        + Code(hb::kBreak) + u"x" + Code(hb::kBackColor) + u"255" + Code(hb::kBackColor) + u"y";
    const auto lines = Layout(text, 500);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].background, 65280u);
    EXPECT_EQ(lines[1].background, 65280u) << "a colour change after content leaves the line's background";
}

struct TBreakCase {
    const char* name;
    std::u16string text;
    int32_t width;
    std::vector<std::u16string> lines;
};

class HyperTextBreaks : public HyperTextTest, public testing::WithParamInterface<TBreakCase> { };

TEST_P(HyperTextBreaks, BreaksWhereTheTextAllows)
{
    const TBreakCase& c = GetParam();
    EXPECT_EQ(HyperTextLineTexts(c.text, Layout(c.text, c.width)), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Texts, HyperTextBreaks,
    testing::Values(
        // "one two" at 6 + 3 per char: "one " is 21 pixels, "two" 18; 30 holds one word.
        TBreakCase { "AtSpaces", u"one two", 30, { u"one ", u"two" } },
        // A long word is cut where it no longer fits: 5 characters of 6 pixels in 30.
        TBreakCase { "LongWordCut", u"abcdefgh", 30, { u"abcde", u"fgh" } },
        // After an ideograph a line may break without a space.
        TBreakCase { "AfterIdeograph", u"ab\u4E00cd", 24, { u"ab\u4E00", u"cd" } },
        // The no-break space is measured as a space but offers no break.
        TBreakCase { "NoBreakSpace", u"ab\u00A0cd ef", 30, { u"ab\u00A0cd ", u"ef" } },
        // A rule in the middle of a line moves to its own line.
        TBreakCase { "RuleOwnLine", u"ab\u0011cd", 500, { u"ab", u"\u0011", u"cd" } },
        TBreakCase { "BreakCode", u"ab\rcd", 500, { u"ab\r", u"cd" } },
        // Wider than the whole width: every line still takes one character, so layout ends.
        TBreakCase { "NarrowerThanAChar", u"abc", 2, { u"a", u"b", u"c" } },
        // Spaces are always taken: they end a line rather than start one.
        TBreakCase { "ZeroWidth", u"a b", 0, { u"a ", u"b" } }),
    [](const testing::TestParamInfo<TBreakCase>& info) { return std::string(info.param.name); });

TEST_F(HyperTextTest, IconsAndPicturesTakeTheirWidth)
{
    metrics.pictureWidth = 16;
    const std::u16string text = Code(hb::kCollapse) + Code(hb::kChecked) + Code(hb::kImage) + u"3"
        + Code(hb::kImage) + Code(hb::kColorBox) + u"255" + Code(hb::kColorBox) + u"a";
    const auto lines = Layout(text, 500);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].width,
        (metrics.iconWidth + metrics.spacing) + (metrics.checkWidth + metrics.spacing) + metrics.pictureWidth
            + (metrics.colorBoxSize + metrics.spacing) + 6);
}

TEST_F(HyperTextTest, HitTestFindsTheCharacterAndItsLink)
{
    const std::u16string text
        = u"go " + MakeHyperBoxLink(42, u"here") + Code(hb::kBreak) + Code(hb::kCenter) + u"mid";
    const auto lines = Layout(text, 200);
    const auto links = CollectHyperLinks(text);
    ASSERT_EQ(lines.size(), 2u);
    const int32_t y0 = metrics.topMargin + 2;
    // "go " is 15 pixels from the margin; the link's "h" starts there.
    const int32_t index = HyperIndexAtPoint(lines, 200, metrics, metrics.textMargin + 16, y0, 0, 10, 0);
    ASSERT_GE(index, 0);
    EXPECT_EQ(text[size_t(index)], u'h');
    ASSERT_NE(HyperLinkAt(links, index), nullptr);
    EXPECT_EQ(HyperLinkAt(links, index)->id, 42);
    EXPECT_EQ(
        HyperLinkAt(links, HyperIndexAtPoint(lines, 200, metrics, metrics.textMargin + 1, y0, 0, 10, 0)),
        nullptr);
    // The centred line starts half its free width in: (200 - 18) / 2 = 91.
    const int32_t y1 = y0 + metrics.lineHeight;
    EXPECT_EQ(HyperIndexAtPoint(lines, 200, metrics, metrics.textMargin + 90, y1, 0, 10, 0), -1);
    EXPECT_EQ(
        text[size_t(HyperIndexAtPoint(lines, 200, metrics, metrics.textMargin + 92, y1, 0, 10, 0))], u'm');
    // Scrolled by one line, the first row shows the second line; rows past the visible ones hit nothing.
    EXPECT_EQ(
        text[size_t(HyperIndexAtPoint(lines, 200, metrics, metrics.textMargin + 92, y0, 1, 10, 0))], u'm');
    EXPECT_EQ(HyperIndexAtPoint(lines, 200, metrics, metrics.textMargin + 92, y1, 0, 1, 0), -1);
}

} // namespace
} // namespace vel
