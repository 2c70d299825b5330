// Tabs in entries of a table of contents read from RTF: on the first line of a paragraph with a hanging
// indent, the indent is a tab stop of its own before the right-aligned page-number stop; text that
// already reaches past the indent goes on to the next stop. The expected places are those LibreOffice
// gives the same file (its PDF, read with pdftotext -bbox), in twips from the column's left edge.
#include "document/layout/lines/Line.h"
#include "document/layout/lines/MeasureState.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "formats/import/ImportTestSupport.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

struct TTocTabCase {
    const char* name;
    const char* indents; // RTF paragraph controls before the tab stops
    const char* text; // the paragraph's text in RTF, bold and all
    int32_t afterFirstTab; // where the text after the first tab starts
    int32_t textEnd; // where the text before the paragraph mark ends; 0 when not checked
};

class HangingIndentTabsTest : public ImportTest, public ::testing::WithParamInterface<TTocTabCase> { };

constexpr int32_t kRightStop = 9350;

TEST_P(HangingIndentTabsTest, TextAfterEachTabStandsWhereTheStopsPutIt)
{
    const TTocTabCase& c = GetParam();
    const auto file = temp / "toc.rtf";
    WriteBytes(file,
        std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}}"
                    "{\\stylesheet{\\s0\\f0\\fs24 "
                    "Normal;}{\\s20\\li1440\\fi-1440\\tqr\\tldot\\tx9350\\f0\\fs24 toc 1;}}"
                    "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\n"
                    "\\pard\\plain\\s20")
            + c.indents + "\\tqr\\tldot\\tx9350\\f0\\fs24 " + c.text + "\\par}");
    const auto doc = LoadForLayout(file);
    ASSERT_TRUE(doc);
    Paginate(*doc, 0, 0x7FFFFFFF);
    const TPar& par = *doc->ParAt(0);
    ASSERT_EQ(par.Lines.size(), 1u);
    const TLine& line = *par.Lines[0];
    const TLineChars chars(line);
    int32_t tab = 0;
    while (tab < line.CharCount && chars[tab] != scTab)
        ++tab;
    ASSERT_LT(tab, line.CharCount);
    // One pixel of slack (16 layout units): the fonts' advances are not LibreOffice's to the twip.
    EXPECT_NEAR(line.Pos(tab + 1), DocTwipsToLayout(doc.get(), c.afterFirstTab), 16);
    if (c.textEnd > 0) {
        EXPECT_NEAR(line.Pos(line.CharCount - 1), DocTwipsToLayout(doc.get(), c.textEnd), 16);
    }
    FreeLayout(*doc);
}

INSTANTIATE_TEST_SUITE_P(TocEntries, HangingIndentTabsTest,
    ::testing::Values(
        // "Preface" ends before the indent: the number stands at the indent, not at the right stop.
        TTocTabCase { "ShortTitleStopsAtTheIndent", "\\li1000\\fi-1000", "Preface\\tab iii", 1000, 0 },
        TTocTabCase { "WiderHangingIndent", "\\li2000\\fi-2000", "Preface\\tab iii", 2000, 0 },
        // A numbered entry: the number hangs, the title starts at the indent, the page number is
        // right-aligned at the right stop.
        TTocTabCase { "NumberTitleAndPage", "\\li3000\\fi-2500", "1.1\\tab Intro\\tab 5", 3000, kRightStop },
        // Text past the indent goes straight to the right stop: "17" (two digits of 120 twips) ends there.
        TTocTabCase { "LongTitleGoesToTheRightStop", "\\li1440\\fi-1440",
            "A rather long chapter title\\tab 17", kRightStop - 240, kRightStop },
        // A stop of the paragraph's own past the text comes before the indent's and the right stop.
        TTocTabCase { "OwnStopsFirst", "\\li907\\fi-547\\tx900\\tx1440\\tx2160",
            "{\\b SECTION 1}\\tab Introduction\\tab 2", 2160, kRightStop }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel::test
