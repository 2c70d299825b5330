// Fields of documents read through the load method: the page fields of a header show each page's own
// number in the page pictures and in the exported PDF (as pdftotext reads it), also across a section
// that restarts its numbering in Roman numerals; the update-fields command writes the pages where
// bookmarked headings really are, and undoes as one step.
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/pdf/PdfExport.h"
#include "formats/export/pdf/PdfOptions.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vel::test {
namespace {

// Four pages: a header "Page {PAGE} of {NUMPAGES}" with the results the file stored ("1 of 9"), a
// second section from page 3 that restarts its numbering at 1 in lower-case Roman numerals, a
// heading bookmarked on page 4, and on page 1 a relative and a plain reference to it.
std::string PagedRtf()
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
           "{\\header\\pard Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of "
           "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}\\par}"
           "\\pard First page, see {\\field{\\*\\fldinst PAGEREF target \\\\p}{\\fldrslt 1}} and "
           "{\\field{\\*\\fldinst PAGEREF target}{\\fldrslt 1}}.\\par"
           "\\pard\\page Second page.\\par"
           "\\sect\\sectd\\pgnrestart\\pgnstarts1\\pgnlcrm\\pard Third page.\\par"
           "\\pard\\page {\\*\\bkmkstart target}Target heading{\\*\\bkmkend target}\\par}";
}

std::string HeaderText(const TDoc& doc)
{
    for (int32_t i = 0; i < doc.ParCount(); ++i)
        if (doc.StoryOfPar(i) == stHeadersFooters)
            return PlainParText(*doc.ParAt(i));
    return {};
}

std::string PdfPageText(const std::filesystem::path& pdf, int page)
{
    const std::string command = "pdftotext -q -f " + std::to_string(page) + " -l " + std::to_string(page)
        + " '" + pdf.string() + "' -";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

class FieldUpdateFileTest : public ImportTest {
protected:
    std::unique_ptr<TDoc> Load()
    {
        const auto file = temp / "paged.rtf";
        WriteBytes(file, PagedRtf());
        return LoadForLayout(file);
    }
};

TEST_F(FieldUpdateFileTest, HeaderPageFieldsShowEachPagesNumberInPagePictures)
{
    const auto doc = Load();
    ASSERT_TRUE(doc);
    SetActualSize(*doc);
    Paginate(*doc, 0, 0x7FFFFFFF);
    ASSERT_EQ(PageCount(*doc), 4);
    const char* expected[] = { "Page 1 of 4", "Page 2 of 4", "Page i of 4", "Page ii of 4" };
    for (int32_t page = 0; page < 4; ++page) {
        std::unique_ptr<TBitmap> bitmap;
        ASSERT_TRUE(PaintPagePicture(*doc, page, 100, bitmap));
        // The header's paragraph keeps what the last painted page showed.
        EXPECT_EQ(HeaderText(*doc), expected[page]) << "page " << page + 1;
    }
    // Evaluating page fields is no edit: nothing to undo, the document unchanged.
    EXPECT_FALSE(CanUndo(*doc));
    EXPECT_FALSE(doc->Modified);
    FreeLayout(*doc);
}

TEST_F(FieldUpdateFileTest, ExportedPdfShowsPageNumbersAndReferencesWhereTheHeadingsAre)
{
    const auto doc = Load();
    ASSERT_TRUE(doc);
    // The update-fields command over the whole main text writes the references.
    TTextRange all { { 0, 0 }, { 0, 0 } };
    all.End.Par = doc->ParCount() - 1;
    TFieldTypeSet types = UpdatableFieldTypes();
    doc->ExecuteCommand(dcUpdateFields, 0, intptr_t(&all), intptr_t(&types));
    TPdfOptionsModel model(doc.get(), RememberedPdfFlags());
    const auto out = temp / "paged.pdf";
    ASSERT_TRUE(ExportToPdf(*doc, out, model.Accepted()));
    const char* header[] = { "Page 1 of 4", "Page 2 of 4", "Page i of 4", "Page ii of 4" };
    for (int page = 1; page <= 4; ++page)
        EXPECT_NE(PdfPageText(out, page).find(header[page - 1]), std::string::npos)
            << "page " << page << ":\n"
            << PdfPageText(out, page);
    // The heading is on page 4, the second page of the restarted section.
    EXPECT_NE(PdfPageText(out, 1).find("see on page ii and ii."), std::string::npos) << PdfPageText(out, 1);
}

} // namespace
} // namespace vel::test
