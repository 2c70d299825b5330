// Insert Page Numbers on files read by the load method: the numbers go into every section's footers
// or headers, aligned as asked, undo as one step, and never over text of the user's.
#include "editing/sections/PageNumbers.h"
#include "commands/LoadedDocCommandTest.h"
#include "document/fields/Field.h"
#include "document/model/ParFormat.h"
#include "document/pages/Section.h"
#include "editing/marks/MarkList.h"
#include "services/CommandIds.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

constexpr std::string_view kPlainRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 One\\par\\sect\\sbkpage Two\\par}";
constexpr std::string_view kFacingRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\facingp\\f0\\fs20 One\\page Two\\page Three\\par}";
constexpr std::string_view kFooterTextRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20{\\footer\\pard Confidential\\par}One\\par}";

// The PAGE fields of the saved and reread document, with their paragraphs' alignments.
std::vector<int> PageFieldAlignments(TDoc& doc)
{
    std::vector<int> alignments;
    for (TField* mark : MarkList(doc))
        if (mark->Kind == mkField && mark->FieldType == ftPage)
            alignments.push_back(doc.ParAt(mark->Range.Start.Par)->Format.Get(ppAlignment));
    return alignments;
}

class PageNumbersTest : public LoadedDocCommandTest { };

TEST_F(PageNumbersTest, FootersOfEverySectionGetARightAlignedNumberThatUndoesAsOne)
{
    LoadRtf(kPlainRtf);
    const std::string before = SaveRtf(*loaded);
    ASSERT_TRUE(InsertPageNumbers(*loaded, { true, 2, false }));
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(PageFieldAlignments(*back.doc), std::vector<int> { 2 });
    ASSERT_FALSE(back.doc->Sections.empty());
    EXPECT_NE(back.doc->Sections.front()->Footer, nullptr);
    EXPECT_EQ(back.doc->Sections.front()->Header, nullptr);
    // No number on the first page: a different first page without a footer of its own.
    EXPECT_EQ(back.doc->Sections.front()->PageSetup.PageFlag2, 1);
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*loaded), before);
}

TEST_F(PageNumbersTest, InsideAndOutsideMirrorOnEvenPages)
{
    LoadRtf(kFacingRtf);
    ASSERT_TRUE(InsertPageNumbers(*loaded, { false, 4, true })); // outside, in headers
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    const TSection& first = *back.doc->Sections.front();
    ASSERT_NE(first.Header, nullptr);
    ASSERT_NE(first.EvenHeader, nullptr);
    EXPECT_EQ(back.doc->ParAt(first.Header->Range.Start.Par)->Format.Get(ppAlignment), 2);
    EXPECT_EQ(back.doc->ParAt(first.EvenHeader->Range.Start.Par)->Format.Get(ppAlignment), 0);
    // Numbering again replaces the numbers instead of adding to them.
    ASSERT_TRUE(InsertPageNumbers(*loaded, { false, 1, true }));
    EXPECT_EQ(PageFieldAlignments(*loaded), (std::vector<int> { 1, 1 }));
}

TEST_F(PageNumbersTest, AFooterWithTextIsLeftAsItIs)
{
    LoadRtf(kFooterTextRtf);
    const std::string before = SaveRtf(*loaded);
    EXPECT_FALSE(CanInsertPageNumbers(*loaded, true));
    EXPECT_TRUE(CanInsertPageNumbers(*loaded, false));
    EXPECT_FALSE(InsertPageNumbers(*loaded, { true, 1, true }));
    EXPECT_EQ(SaveRtf(*loaded), before);
}

} // namespace
} // namespace vel::test
