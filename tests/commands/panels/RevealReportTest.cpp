// The Reveal formatting report without windows, made from documents read through the load method:
// what it says of the whole document and of a selection, the fragments its links stand for, their
// hints, and a link that removes direct formatting as one undo step.
#include "commands/panels/RevealReport.h"
#include "commands/LoadedDocCommandTest.h"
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
        if (c == hb::kIdStart || c == hb::kImage || c == hb::kTextColor) {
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
