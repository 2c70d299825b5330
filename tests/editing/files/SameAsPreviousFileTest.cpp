// "Same as previous" on a document read through the load method: switched off while the second
// section's page is edited, that section gets a copy of the inherited header (its PAGE field copied
// as a field of its own) that the RTF writer writes and the reader reads back as the section's own;
// switched on again, the copy goes and the section shows the first section's header; both undo.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/pages/Section.h"
#include "editing/executor/DocCommands.h"
#include "editing/sections/SectionSteps.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vel::test {
namespace {

std::string TwoSectionsRtf()
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
           "{\\header\\pard Shared header {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}"
           "\\pard First section.\\par\\sect\\sectd\\pard Second section.\\par}";
}

// The header story with the page numbers left out: they show the page last laid out.
std::vector<std::string> Headers(const TDoc& doc)
{
    std::vector<std::string> pars = DescribeStory(doc, stHeadersFooters);
    for (std::string& par : pars)
        par.erase(
            std::remove_if(par.begin(), par.end(), [](char c) { return c >= '0' && c <= '9'; }), par.end());
    return pars;
}

int CountPageFields(const TDoc& doc)
{
    int count = 0;
    for (const auto& mark : doc.Marks)
        count += mark->Kind == mkField && mark->FieldType == ftPage;
    return count;
}

class SameAsPreviousFileTest : public ImportTest { };

TEST_F(SameAsPreviousFileTest, OffCopiesTheInheritedHeaderAndOnLinksItAgain)
{
    const auto file = temp / "sections.rtf";
    WriteBytes(file, TwoSectionsRtf());
    const auto doc = LoadForLayout(file);
    ASSERT_TRUE(doc);
    PaginateToEnd(*doc);
    ASSERT_EQ(doc->Sections.size(), 2u);
    TSection* first = doc->SectionsByIndex.empty() ? doc->Sections[0].get() : doc->SectionsByIndex[0];
    TSection* second = first == doc->Sections[0].get() ? doc->Sections[1].get() : doc->Sections[0].get();
    ASSERT_NE(first->Header, nullptr);
    ASSERT_EQ(second->Header, nullptr);
    const auto headersBefore = Headers(*doc);
    // The header is being edited on the second section's page.
    doc->EditedHeaderFooter = first->Header;
    doc->EditedHeaderFooterPage = PageCount(*doc) - 1;
    ASSERT_EQ(PageAt(*doc, doc->EditedHeaderFooterPage)->Section, second);

    ExecuteCommand<dcToggleSameAsPrevious>(*doc);
    ASSERT_NE(second->Header, nullptr);
    EXPECT_NE(second->Header, first->Header);
    EXPECT_EQ(doc->EditedHeaderFooter, second->Header);
    EXPECT_EQ(CountPageFields(*doc), 2);
    const auto headers = Headers(*doc);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_NE(headers[0].find("Shared header"), std::string::npos) << headers[0];

    // The section's own header survives our writer and reader.
    const auto saved = temp / "saved.rtf";
    TDocSavingOptions options;
    options.Format = 0;
    options.Range = MainTextRange(*doc);
    options.FileName = saved;
    ASSERT_EQ(SaveDocument(*doc, options), 0);
    const auto reread = LoadForLayout(saved);
    ASSERT_TRUE(reread);
    ASSERT_EQ(reread->Sections.size(), 2u);
    int own = 0;
    for (const auto& section : reread->Sections)
        own += section->Header != nullptr;
    EXPECT_EQ(own, 2);

    ExecuteCommand<dcToggleSameAsPrevious>(*doc);
    EXPECT_EQ(second->Header, nullptr);
    EXPECT_EQ(doc->EditedHeaderFooter, first->Header);
    EXPECT_EQ(Headers(*doc), headersBefore);
    EXPECT_EQ(CountPageFields(*doc), 1);

    Undo(*doc);
    EXPECT_NE(second->Header, nullptr);
    Undo(*doc);
    EXPECT_EQ(second->Header, nullptr);
    EXPECT_EQ(Headers(*doc), headersBefore);
}

} // namespace
} // namespace vel::test
