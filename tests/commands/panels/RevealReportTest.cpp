// The Reveal formatting report without windows, made from documents read through the load method:
// what it says of the whole document and of a selection, the fragments its links stand for, their
// hints, and a link that removes direct formatting as one undo step.
#include "commands/panels/RevealReport.h"
#include "commands/LoadedDocCommandTest.h"
#include "commands/controls/ControlColors.h"
#include "commands/controls/HyperText.h"
#include "commands/panels/RevealHandlers.h"
#include "editing/selection/SelectionFormats.h"
#include "platform/TextConv.h"
#include "services/settings/ConfigMan.h"

namespace vel::test {
namespace {

// Two Normal paragraphs bold throughout, and a heading with two italic words.
const char* const kStyledRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0\\f0\\fs20 Normal;}{\\s1\\f0\\fs28 heading 1;}}"
      "\\pard\\plain\\s0\\f0\\fs20\\b Bold one\\par Bold two\\par"
      "\\pard\\plain\\s1\\f0\\fs28 Head {\\i slanted} text {\\i again}\\par}";

// The report as a reader sees it: markup, links' hidden ids, colours and pictures dropped, line breaks
// as new lines.
std::string Plain(const std::u16string& markup)
{
    std::u16string text;
    for (size_t i = 0; i < markup.size(); ++i) {
        const char16_t c = markup[i];
        if (c == hb::kIdStart || c == hb::kImage || c == hb::kTextColor || c == hb::kBackColor) {
            const char16_t end = c == hb::kIdStart ? hb::kIdEnd : c;
            const size_t close = markup.find(end, i + 1);
            i = close == std::u16string::npos ? markup.size() : close;
        } else if (c == 13) {
            text += u'\n';
        } else if (c >= 32) {
            text += c;
        }
    }
    return Utf16ToUtf8(text);
}

// The parameter of the first link `id` after `after` in the report (-1 when there is none).
int ParamOf(const TRevealReport& report, int id, const std::u16string& after = {})
{
    const size_t from = report.Text.find(after);
    if (from == std::u16string::npos)
        return -1;
    for (const THyperBoxHLink& link : CollectHyperLinks(report.Text))
        if (link.id == id && size_t(link.start) >= from)
            return link.param;
    return -1;
}

// Every character 7 pixels wide: wide boxes keep each report line on one line.
class TFixedWidths final : public IHyperMeasure {
public:
    int32_t CharWidth(char16_t, bool) override { return 7; }
};

// The background of each line of the report as the hyper box lays it out, with the line's text.
std::vector<std::pair<std::string, TColor>> LineBackgrounds(const std::u16string& markup)
{
    TFixedWidths widths;
    THBState initial;
    initial.back = CurrentControlColors().background;
    std::vector<std::pair<std::string, TColor>> out;
    for (const THBLine& line : LayoutHyperText(markup, 100000, THyperMetrics(), widths, initial))
        out.emplace_back(Plain(markup.substr(size_t(line.first), size_t(line.count))), line.background);
    return out;
}

TColor Shade()
{
    const TColor board = CurrentControlColors().background;
    return RGBColor(uint8_t((board & 0xFF) * 97 / 100), uint8_t(((board >> 8) & 0xFF) * 97 / 100),
        uint8_t(((board >> 16) & 0xFF) * 97 / 100));
}

// The background of the first line that holds `text`; -1 when none does.
int64_t BackgroundOf(const std::vector<std::pair<std::string, TColor>>& lines, const std::string& text)
{
    for (const auto& [line, background] : lines)
        if (line.find(text) != std::string::npos)
            return int64_t(background);
    return -1;
}

class RevealReportTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        GetConfigMan().General().cbCats = { 0xFF, 0xFF };
        // The whole document in the direct-formatting mode, as a fresh program has it.
        GetConfigMan().General().flags |= 0x60;
        LoadRtf(kStyledRtf);
    }
    bool BoldAt(int32_t par)
    {
        TCharFormat format {};
        GetCharFormat(*loaded, par, 1, format);
        return format[2] == 1;
    }
};

TEST_F(RevealReportTest, TheWholeDocumentsDirectFormattingByStyle)
{
    const TRevealReport report = BuildRevealReport(*loaded);
    const std::string text = Plain(report.Text);
    EXPECT_NE(text.find("The Normal paragraphs are entirely formatted with the following direct formatting:"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find("The Heading 1 paragraphs include fragments with direct formatting:"), std::string::npos)
        << text;
    // The "entirely formatted" group stands for both Normal paragraphs.
    const int remove = ParamOf(report, lkRemoveFont, u"entirely formatted");
    ASSERT_GT(remove, 0) << text;
    ASSERT_LE(size_t(remove), report.Fragments.size());
    const std::vector<TTextRange>& ranges = report.Fragments[size_t(remove - 1)];
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.front().Start.Par, 0);
    EXPECT_EQ(ranges.back().End.Par, 1);
    EXPECT_EQ(Utf16ToUtf8(RevealLinkHint(loaded.get(), report, lkIncludeFont, remove)),
        "Click to include this direct formatting into the default formatting of the \"Normal\" style");
    EXPECT_EQ(RevealPreviewRanges(report, lkRemoveFont, remove), nullptr) << "only fragment links preview";
}

// Each style's header stands on a shaded band and its groups on the board below it; in the normal
// mode the groups of one property share a band, alternating shade and board from property to property.
TEST_F(RevealReportTest, StylesAndPropertiesStandOnAlternatingBands)
{
    const TColor board = CurrentControlColors().background;
    auto lines = LineBackgrounds(BuildRevealReport(*loaded).Text);
    EXPECT_EQ(BackgroundOf(lines, "The Normal paragraphs are entirely formatted"), int64_t(Shade()));
    EXPECT_EQ(BackgroundOf(lines, "The Heading 1 paragraphs include fragments"), int64_t(Shade()));
    EXPECT_EQ(BackgroundOf(lines, "2 fragments formatted with"), int64_t(board));
    EXPECT_EQ(BackgroundOf(lines, "Font formatting"), int64_t(board)) << "a section's header is on the board";

    GetConfigMan().General().flags &= ~0x40;
    lines = LineBackgrounds(BuildRevealReport(*loaded).Text);
    // The font groups (bold, italic, size) before the paragraph section.
    std::vector<int64_t> groups;
    for (const auto& [line, background] : lines) {
        if (line.find("Paragraph formatting") != std::string::npos)
            break;
        if (line.find(" formatted with ") != std::string::npos && line.find("fragment") != std::string::npos)
            groups.push_back(int64_t(background));
    }
    ASSERT_GE(groups.size(), 2u);
    EXPECT_EQ(groups[0], int64_t(Shade()));
    EXPECT_NE(std::ranges::find(groups, int64_t(board)), groups.end()) << "the next property's band";
    EXPECT_EQ(std::ranges::count(groups, int64_t(Shade())) + std::ranges::count(groups, int64_t(board)),
        int64_t(groups.size()));
}

TEST_F(RevealReportTest, ASelectionIsReportedAsTheSelection)
{
    GetConfigMan().General().flags &= ~0x60;
    SelectRange(*loaded, { { 2, 0, 0, 0 }, { 2, 4, 0, 0 } }, uint32_t(ssReplace));
    EXPECT_EQ(RevealScope(*loaded), 3);
    EXPECT_EQ(Utf16ToUtf8(RevealScopeChoices(*loaded).Part), "of current selection");
    const std::string text = Plain(BuildRevealReport(*loaded).Text);
    EXPECT_NE(text.find("The selection is formatted with"), std::string::npos) << text;
    EXPECT_NE(text.find("formatted with the Heading 1 style"), std::string::npos) << text;
    EXPECT_EQ(text.find("Normal"), std::string::npos) << "the rest of the document is not the selection's";
}

TEST_F(RevealReportTest, RemovingTheDirectFormattingOfAStyleIsOneUndoStep)
{
    const TRevealReport report = BuildRevealReport(*loaded);
    const int remove = ParamOf(report, lkRemoveFont, u"entirely formatted");
    ASSERT_GT(remove, 0);
    const std::string before = SaveRtf(*loaded);
    const int32_t history = loaded->UndoPos;
    RunRevealLink(*loaded, report, lkRemoveFont, remove, false);
    EXPECT_FALSE(BoldAt(0));
    EXPECT_FALSE(BoldAt(1));
    EXPECT_EQ(loaded->UndoPos, history + 1);
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*loaded), before);
    // The next report, made after the change, no longer has it.
    RunCommand(cmRedo);
    EXPECT_EQ(Plain(BuildRevealReport(*loaded).Text).find("entirely formatted"), std::string::npos);
}

} // namespace
} // namespace vel::test
