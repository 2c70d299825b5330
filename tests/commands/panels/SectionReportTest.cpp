// The Sections panel's report without windows, made from a document read through the load method: what
// it says of a section after a continuous break, the categories the user closed, its links, and a check
// box link changing the whole document as one undo step.
#include "commands/panels/SectionReport.h"
#include "commands/LoadedDocCommandTest.h"
#include "commands/controls/HyperText.h"
#include "document/pages/Section.h"
#include "editing/undo/UndoStack.h"

#include <algorithm>

namespace vel::test {
namespace {

// Two sections: the second after a page break, in two columns.
const char* const kTwoSections = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw11906\\paperh16838"
                                 "\\pard\\plain\\f0\\fs20 First section.\\par\\sect"
                                 "\\sectd\\cols2 Second section.\\par}";

class SectionReportTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kTwoSections);
        ASSERT_EQ(loaded->SectionsByIndex.size(), 2u);
    }
    TSection& Second() { return *loaded->SectionsByIndex[1]; }
    static bool Has(const std::u16string& text, std::u16string_view part)
    {
        return text.find(part) != std::u16string::npos;
    }
    static std::vector<int> LinkIds(const std::u16string& text)
    {
        std::vector<int> ids;
        for (const THyperBoxHLink& link : CollectHyperLinks(text))
            ids.push_back(link.id);
        return ids;
    }
};

TEST_F(SectionReportTest, OpenCategoriesDescribeTheSectionAndClosedOnesOnlyNameThemselves)
{
    const std::u16string open = SectionReportText(*loaded, Second(), 0x7F);
    // The break before the section is named by its kind.
    const std::u16string kinds[4] = { u"Continuous", u"Next page", u"Even page", u"Odd page" };
    // (The kind is the link's text, " before." follows the link.)
    EXPECT_EQ(std::count_if(std::begin(kinds), std::end(kinds),
                  [&](const std::u16string& kind) { return Has(open, kind + u" section break"); }),
        1);
    EXPECT_TRUE(Has(open, u" before."));
    EXPECT_FALSE(Has(open, u" after.")) << "the last section has no break after it";
    EXPECT_TRUE(Has(open, u"Paper format: A4"));
    EXPECT_TRUE(Has(open, u"2 columns; equal column width. "));
    EXPECT_TRUE(Has(open, u"Different header and footer on the first page of Section 2"));
    const std::vector<int> ids = LinkIds(open);
    for (const int id : { int(srlBreakBefore), int(srlPaper), int(srlColumns), int(srlMirror), int(srlSlot) })
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;

    const std::u16string closed = SectionReportText(*loaded, Second(), 0);
    EXPECT_TRUE(Has(closed, u"Page Settings"));
    EXPECT_FALSE(Has(closed, u"Paper format:"));
    // Only the categories' boxes are links.
    for (const int id : LinkIds(closed))
        EXPECT_LT(id, kSectionReportCategories);
}

// A document of one section has no breaks to tell of.
TEST_F(SectionReportTest, OneSectionHasNoBreakCategory)
{
    LoadRtf("{\\rtf1\\ansi Only.\\par}");
    const std::u16string text = SectionReportText(*loaded, *loaded->SectionsByIndex[0], 0x7F);
    EXPECT_FALSE(Has(text, u"Breaks"));
    EXPECT_TRUE(Has(text, u"1 column. "));
}

TEST_F(SectionReportTest, MirrorMarginsChangeEverySectionAsOneStep)
{
    const int32_t undo = UndoHistoryCount(*loaded);
    ToggleSectionPageFlag(*loaded, Second(), srlMirror);
    EXPECT_NE(loaded->SectionsByIndex[0]->PageSetup.MirrorMargins, 0);
    EXPECT_NE(Second().PageSetup.MirrorMargins, 0);
    EXPECT_EQ(UndoHistoryCount(*loaded), undo + 1);
    EXPECT_TRUE(Has(SectionReportText(*loaded, Second(), 0x7F), std::u16string(1, hb::kChecked)));
}

} // namespace
} // namespace vel::test
