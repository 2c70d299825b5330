// Fields of documents read through the load method: the page fields of a header show each page's own
// number in the page pictures and in the exported PDF (as pdftotext reads it), also across a section
// that restarts its numbering in Roman numerals; the update-fields command writes the pages where
// bookmarked headings really are, and undoes as one step.
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/fields/PageFieldRefresh.h"
#include "editing/properties/PropertySteps.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/pdf/PdfExport.h"
#include "formats/export/pdf/PdfOptions.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"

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

// Three pages with chapter headings in the style "heading 1" on pages 1 and 3; the header names the
// chapter of its page and the word count; the text has a German date, a French date with a picture
// and the time (the results the file stored are stale).
std::string ChaptersRtf()
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
           "{\\stylesheet{\\s0 Normal;}{\\s1\\b heading 1;}}"
           "{\\header\\pard Chapter: {\\field{\\*\\fldinst STYLEREF \"heading 1\"}{\\fldrslt old}}, "
           "{\\field{\\*\\fldinst NUMWORDS}{\\fldrslt 0}} words\\par}"
           "\\pard\\s1 Alpha chapter\\par"
           "\\pard\\s0 {\\lang1031 Am {\\field{\\*\\fldinst DATE}{\\fldrslt 1.1.00}}} und "
           "{\\lang1036{\\field{\\*\\fldinst DATE \\\\@ \"dddd d MMMM yyyy\"}{\\fldrslt x}}} at "
           "{\\lang1033{\\field{\\*\\fldinst TIME \\\\@ \"h:mm am/pm\"}{\\fldrslt x}}}.\\par"
           "\\pard\\page Second page.\\par"
           "\\pard\\pagebb\\s1 Beta chapter\\par}";
}

class FieldUpdateFileTest : public ImportTest {
protected:
    void TearDown() override
    {
        SetFieldClock(nullptr);
        ImportTest::TearDown();
    }
    std::unique_ptr<TDoc> Load(const std::string& rtf = PagedRtf(), const std::string& name = "paged.rtf")
    {
        const auto file = temp / name;
        WriteBytes(file, rtf);
        return LoadForLayout(file);
    }
    void UpdateAll(TDoc& doc)
    {
        TTextRange all { { 0, 0 }, { 0, 0 } };
        all.End.Par = doc.LastParOfStory(stMain);
        all.End.Offset = doc.ParAt(all.End.Par)->CharCount;
        TFieldTypeSet types = UpdatableFieldTypes();
        ExecuteCommand<dcUpdateFields>(doc, { .Range = &all, .Types = &types });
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

// A footer's current page number written as "chpgn" (no field group) shows each page's number, as a
// PAGE field does: never "Page  of 3".
TEST_F(FieldUpdateFileTest, ChpgnInAFooterShowsEachPagesNumber)
{
    const auto doc = Load("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
                          "{\\footer\\pard\\qc Page {\\chpgn} of "
                          "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 7}}\\par}"
                          "\\pard One.\\par\\pard\\page Two.\\par\\pard\\page Three.\\par}",
        "chpgn.rtf");
    ASSERT_TRUE(doc);
    SetActualSize(*doc);
    Paginate(*doc, 0, 0x7FFFFFFF);
    ASSERT_EQ(PageCount(*doc), 3);
    for (int32_t page = 0; page < 3; ++page) {
        std::unique_ptr<TBitmap> bitmap;
        ASSERT_TRUE(PaintPagePicture(*doc, page, 100, bitmap));
        EXPECT_EQ(HeaderText(*doc), "Page " + std::to_string(page + 1) + " of 3") << "page " << page + 1;
    }
    FreeLayout(*doc);
}

// A footer's page number set larger than the text before it keeps its size on every page, the pages
// whose number has as many digits as the stored result and those whose number has more.
TEST_F(FieldUpdateFileTest, PageNumberKeepsItsOwnSizeWhenItGrowsADigit)
{
    std::string rtf
        = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
          "{\\footer\\pard\\fs20 Chapter text {\\field{\\*\\fldinst PAGE}{\\fldrslt\\fs28 1}}\\par}"
          "\\pard Page one.\\par";
    for (int page = 2; page <= 11; ++page)
        rtf += "\\pard\\page Page " + std::to_string(page) + ".\\par";
    rtf += "}";
    const auto doc = Load(rtf, "footer.rtf");
    ASSERT_TRUE(doc);
    SetActualSize(*doc);
    Paginate(*doc, 0, 0x7FFFFFFF);
    ASSERT_EQ(PageCount(*doc), 11);
    int32_t footer = -1;
    for (int32_t i = 0; i < doc->ParCount() && footer < 0; ++i)
        if (doc->StoryOfPar(i) == stHeadersFooters)
            footer = i;
    ASSERT_GE(footer, 0);
    for (const int32_t page : { 0, 8, 9, 10 }) {
        std::unique_ptr<TBitmap> bitmap;
        ASSERT_TRUE(PaintPagePicture(*doc, page, 100, bitmap));
        const std::string number = std::to_string(page + 1);
        ASSERT_EQ(HeaderText(*doc), "Chapter text " + number) << "page " << page + 1;
        const int32_t first = int32_t(std::string("Chapter text ").size());
        EXPECT_EQ(GetCharAttr(*doc, footer, first, csSize), 20) << "page " << page + 1;
        for (int32_t i = 0; i < int32_t(number.size()); ++i)
            EXPECT_EQ(GetCharAttr(*doc, footer, first + i + 1, csSize), 28) << "page " << page + 1;
    }
    EXPECT_FALSE(CanUndo(*doc));
    EXPECT_FALSE(doc->Modified);
    FreeLayout(*doc);
    // PDF export rewrites the footer while each page is painted.
    TPdfOptionsModel model(doc.get(), RememberedPdfFlags());
    const auto out = temp / "footer.pdf";
    ASSERT_TRUE(ExportToPdf(*doc, out, model.Accepted()));
    EXPECT_NE(PdfPageText(out, 11).find("Chapter text 11"), std::string::npos) << PdfPageText(out, 11);
}

TEST_F(FieldUpdateFileTest, ExportedPdfShowsPageNumbersAndReferencesWhereTheHeadingsAre)
{
    const auto doc = Load();
    ASSERT_TRUE(doc);
    // The update-fields command over the whole main text writes the references.
    UpdateAll(*doc);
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

// Dates follow the language of the field's text and its picture; a header's STYLEREF shows the
// chapter of its page, or of the closest page before it; the header's word count is the one the
// page-field refresh recorded.
TEST_F(FieldUpdateFileTest, DatesStyleReferencesAndCountsInTheExportedPdf)
{
    SetFieldClock([] { return 46370.4375; }); // Monday 14 December 2026, 10:30
    const auto doc = Load(ChaptersRtf());
    ASSERT_TRUE(doc);
    UpdateAll(*doc);
    MarkPageFieldsStale(*doc);
    ASSERT_TRUE(RefreshPageFields(*doc, false));
    ASSERT_NE(RecordedPageFieldCounts(*doc), nullptr);
    EXPECT_EQ(RecordedPageFieldCounts(*doc)->Pages, 3);
    TPdfOptionsModel model(doc.get(), RememberedPdfFlags());
    const auto out = temp / "chapters.pdf";
    ASSERT_TRUE(ExportToPdf(*doc, out, model.Accepted()));
    const std::string first = PdfPageText(out, 1);
    EXPECT_NE(first.find("Am 14.12.26 und lundi 14 décembre 2026 at 10:30 AM."), std::string::npos) << first;
    const int words = RecordedPageFieldCounts(*doc)->Words;
    EXPECT_GT(words, 10);
    const char* chapter[] = { "Alpha chapter", "Alpha chapter", "Beta chapter" };
    for (int page = 1; page <= 3; ++page) {
        const std::string expected
            = std::string("Chapter: ") + chapter[page - 1] + ", " + std::to_string(words) + " words";
        EXPECT_NE(PdfPageText(out, page).find(expected), std::string::npos) << "page " << page << ":\n"
                                                                            << PdfPageText(out, page);
    }
}

// The document-properties command replaces the properties the file brought (undoably), and the
// property and date fields show them.
TEST_F(FieldUpdateFileTest, DocumentPropertiesReachTheirFields)
{
    const auto doc = Load("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
                          "{\\info{\\title Old title}{\\creatim\\yr2020\\mo5\\dy4\\hr9\\min15}}"
                          "\\pard {\\field{\\*\\fldinst TITLE}{\\fldrslt x}} made "
                          "{\\field{\\*\\fldinst CREATEDATE \\\\@ \"yyyy-MM-dd HH:mm\"}{\\fldrslt x}}\\par}",
        "props.rtf");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Properties.Title, u"Old title");
    TDocProperties props = doc->Properties;
    props.Title = u"New title";
    ExecuteCommand<dcSetDocProps>(*doc, { .Props = &props });
    UpdateAll(*doc);
    EXPECT_EQ(PlainParText(*doc->ParAt(0)), "New title made 2020-05-04 09:15");
    Undo(*doc);
    Undo(*doc);
    EXPECT_EQ(doc->Properties.Title, u"Old title");
}

// A long document refreshes its header counts only when the user pauses (or when forced); a short one
// at once.
TEST_F(FieldUpdateFileTest, LongDocumentsRefreshPageFieldsOnlyWhenTheUserPauses)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\paperw4000\\paperh1400"
                      "\\margl200\\margr200\\margt200\\margb200\\headery100"
                      "{\\header\\pard {\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}";
    for (int i = 0; i < kLongDocumentPages; ++i)
        rtf += "\\pard\\pagebb x\\par";
    rtf += "}";
    const auto doc = Load(rtf);
    ASSERT_TRUE(doc);
    PaginateToEnd(*doc);
    ASSERT_GE(PageCount(*doc), kLongDocumentPages);
    MarkPageFieldsStale(*doc);
    EXPECT_FALSE(RefreshPageFields(*doc, false, false));
    EXPECT_TRUE(PageFieldsStale(*doc));
    EXPECT_TRUE(RefreshPageFields(*doc, false, true));
    EXPECT_FALSE(PageFieldsStale(*doc));
    EXPECT_EQ(RecordedPageFieldCounts(*doc)->Pages, PageCount(*doc));
    MarkPageFieldsStale(*doc);
    EXPECT_TRUE(RefreshPageFields(*doc, true, false));
    // Without fields that depend on the whole pagination there is nothing to refresh.
    const auto plain
        = Load("{\\rtf1\\ansi{\\header\\pard {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}\\pard x\\par}",
            "plain.rtf");
    ASSERT_TRUE(plain);
    PaginateToEnd(*plain);
    MarkPageFieldsStale(*plain);
    EXPECT_FALSE(RefreshPageFields(*plain, true));
    EXPECT_FALSE(PageFieldsStale(*plain));
}

// The fields an update visits, found through the marks sorted by start, are those a look through
// every mark finds, in the same order: for each header and footer, each paragraph and the whole
// text, in documents with fields in headers and footers, notes and nested fields, after every page
// painted (painting writes each page's header results without sorting the marks again).
TEST_F(FieldUpdateFileTest, FieldsOfARangeAreThoseALookThroughEveryMarkFinds)
{
    std::string nested = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation "
                         "Serif;}}\\paperw4000\\paperh2000\\margl200\\margr200\\margt300\\margb300"
                         "{\\header\\pard {\\field{\\*\\fldinst PAGE}{\\fldrslt 9}} / "
                         "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}\\par}"
                         "{\\footer\\pard {\\field{\\*\\fldinst IF {\\field{\\*\\fldinst PAGE}"
                         "{\\fldrslt 1}} = 1 \"first\" \"more\"}{\\fldrslt first}}\\par}";
    for (int i = 0; i < 12; ++i)
        nested += "\\pard Text " + std::to_string(i) + "{\\chftn{\\footnote\\pard {\\chftn} Note "
            + std::to_string(i) + " {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}} and more text.\\par";
    nested += "}";
    const std::vector<std::filesystem::path> files = { PrivateCopy(CorpusDir() / "poi/FancyFoot.docx"),
        PrivateCopy(CorpusDir() / "poi/PageSpecificHeadFoot.docx"),
        PrivateCopy(CorpusDir() / "pandoc/docx/link_in_notes.docx"), temp / "nested.rtf" };
    WriteBytes(files.back(), nested);
    const TFieldTypeSet types = UpdatableFieldTypes();
    auto allMarks = [&](const TDoc& doc, const TTextRange& range) {
        std::vector<TField*> found;
        for (auto it = doc.Marks.rbegin(); it != doc.Marks.rend(); ++it) {
            const TField& f = **it;
            if (f.Kind == mkField && types.Has(f.FieldType) && ComparePositions(f.Range.End, range.Start) >= 0
                && ComparePositions(f.Range.Start, range.End) <= 0)
                found.push_back(it->get());
        }
        return found;
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto doc = LoadForLayout(file);
        ASSERT_TRUE(doc);
        std::vector<TTextRange> ranges;
        bool headerFields = false, notes = false;
        for (const auto& mark : doc->Marks) {
            if (mark->Kind == mkHeaderFooter)
                ranges.push_back(mark->Range);
            notes = notes || mark->Kind == mkNoteText;
        }
        for (int32_t par = 0; par < doc->ParCount(); ++par)
            ranges.push_back({ { par, 0 }, { par, doc->ParAt(par)->CharCount } });
        ranges.push_back({ { 0, 0 }, { doc->ParCount() - 1, doc->ParAt(doc->ParCount() - 1)->CharCount } });
        for (const auto& mark : doc->Marks)
            headerFields = headerFields
                || (mark->Kind == mkField && doc->StoryOfPar(mark->Range.Start.Par) == stHeadersFooters);
        // The corpus has no file with both; the fixture has both.
        EXPECT_TRUE(headerFields || notes);
        SetActualSize(*doc);
        Paginate(*doc, 0, 0x7FFFFFFF);
        for (int32_t page = -1; page < PageCount(*doc); ++page) {
            std::unique_ptr<TBitmap> bitmap;
            if (page >= 0) {
                ASSERT_TRUE(PaintPagePicture(*doc, page, 50, bitmap));
            }
            for (const TTextRange& range : ranges) {
                const auto expected = allMarks(*doc, range);
                ASSERT_EQ(FieldsOverlapping(*doc, range, types), expected)
                    << "page " << page + 1 << ", paragraphs " << range.Start.Par << "-" << range.End.Par;
            }
        }
        FreeLayout(*doc);
    }
}

// A mark, a link or a run of formatting that ends right after a field ends there still when the
// field's result grows or shrinks on update, and again after the document is saved and read back.
struct TMarkAfterFieldCase {
    const char* name;
    const char* body; // the paragraph, with the field's stored result
    const char* oldResult;
    const char* newResult;
};

class MarkAfterFieldTest : public FieldUpdateFileTest,
                           public ::testing::WithParamInterface<TMarkAfterFieldCase> { };

std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST_P(MarkAfterFieldTest, KeepsItsPlaceRightAfterTheField)
{
    const TMarkAfterFieldCase& c = GetParam();
    SetFieldClock([] { return 46370.4375; }); // Monday 14 December 2026, 10:30
    const auto folder = NewDocumentFolder("field-marks-");
    const auto source = folder / "marks.rtf";
    WriteBytes(source,
        std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\pard ") + c.body + "\\par}");
    auto doc = LoadForLayout(source);
    ASSERT_TRUE(doc);
    const std::string before = Describe(*doc->ParAt(0));
    ASSERT_NE(before.find(c.oldResult), std::string::npos) << before;
    const std::string expected = ReplaceFirst(before, c.oldResult, c.newResult);
    // The character after the field keeps the format it had (a bold run ending with the field stays
    // ended).
    const int32_t afterField = int32_t(PlainParText(*doc->ParAt(0)).find(" z"));
    const int32_t boldAfter = doc->ParAt(0)->CharFormatAt(afterField)[csBold];

    UpdateAll(*doc);
    EXPECT_EQ(Describe(*doc->ParAt(0)), expected);
    const int32_t movedAfter = int32_t(PlainParText(*doc->ParAt(0)).find(" z"));
    EXPECT_EQ(doc->ParAt(0)->CharFormatAt(movedAfter)[csBold], boldAfter);

    const auto saved = folder / "marks-saved.rtf";
    TDocSavingOptions options;
    options.Format = 0;
    options.FileName = saved;
    options.Range = MainTextRange(*doc);
    ASSERT_EQ(SaveDocument(*doc, options), srOk);
    auto reloaded = LoadForLayout(saved);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(Describe(*reloaded->ParAt(0)), expected);
    EXPECT_EQ(reloaded->ParAt(0)->CharFormatAt(movedAfter)[csBold], boldAfter);

    Undo(*doc);
    EXPECT_EQ(Describe(*doc->ParAt(0)), before);
    reloaded.reset();
    doc.reset();
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Fields, MarkAfterFieldTest,
    ::testing::Values(
        TMarkAfterFieldCase { "BookmarkAfterShrinkingPageCount",
            "A {\\*\\bkmkstart b}n={\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 123}}{\\*\\bkmkend b} z", "123",
            "1" },
        TMarkAfterFieldCase { "BookmarkAfterGrowingDate",
            "A {\\*\\bkmkstart b}d={\\field{\\*\\fldinst DATE \\\\@ \"yyyy-MM-dd\"}{\\fldrslt x}}"
            "{\\*\\bkmkend b} z",
            "x", "2026-12-14" },
        TMarkAfterFieldCase { "LinkAroundAShrinkingField",
            "A {\\field{\\*\\fldinst HYPERLINK \"https://example.com/\"}{\\fldrslt see "
            "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 123}}}} z",
            "123", "1" },
        TMarkAfterFieldCase { "BookmarkStartingAfterAShrinkingField",
            "A {\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 123}}{\\*\\bkmkstart b} z{\\*\\bkmkend b}", "123",
            "1" },
        TMarkAfterFieldCase { "LinkStartingAfterAGrowingDate",
            "A {\\field{\\*\\fldinst DATE \\\\@ \"yyyy-MM-dd\"}{\\fldrslt x}}{\\field{\\*\\fldinst HYPERLINK "
            "\"https://example.com/\"}{\\fldrslt  z}}",
            "x", "2026-12-14" },
        TMarkAfterFieldCase { "BoldRunEndingWithAGrowingDate",
            "A {\\b d={\\field{\\*\\fldinst DATE \\\\@ \"yyyy-MM-dd\"}{\\fldrslt x}}} z", "x",
            "2026-12-14" }),
    [](const auto& info) { return std::string(info.param.name); });

// A footer "IF { PAGE } = 1 "first" "other"" read from a file shows "first" on the first page and
// "other" on the next ones, as read and after the document went through each format that keeps the
// nested page field (saved, then read back through the load method).
struct TNestedIfCase {
    const char* name;
    int savedAs; // -1: the file as written
    const char* extension;
};

class NestedIfFooterTest : public FieldUpdateFileTest,
                           public ::testing::WithParamInterface<TNestedIfCase> { };

TEST_P(NestedIfFooterTest, ShowsTheTextOfEachPagesCondition)
{
    const TNestedIfCase& c = GetParam();
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
                            "{\\footer\\pard Seen: {\\field{\\*\\fldinst IF {\\field{\\*\\fldinst PAGE}"
                            "{\\fldrslt 1}} = 1 \"first\" \"other\"}{\\fldrslt first}}\\par}"
                            "\\pard Page one.\\par\\pard\\page Page two.\\par\\pard\\page Page three.\\par}";
    std::unique_ptr<TDoc> doc = Load(rtf, "nested-if.rtf");
    ASSERT_TRUE(doc);
    if (c.savedAs >= 0) {
        TDocSavingOptions options;
        options.Format = c.savedAs;
        options.FileName = temp / (std::string("nested-if-saved.") + c.extension);
        options.Range = MainTextRange(*doc);
        ASSERT_EQ(SaveDocument(*doc, options), srOk);
        doc.reset();
        doc = LoadForLayout(temp / (std::string("nested-if-saved.") + c.extension));
        ASSERT_TRUE(doc);
    }
    SetActualSize(*doc);
    Paginate(*doc, 0, 0x7FFFFFFF);
    ASSERT_EQ(PageCount(*doc), 3);
    // The first page again at the end: the condition is evaluated anew for each page.
    for (const int32_t page : { 0, 1, 2, 0 }) {
        std::unique_ptr<TBitmap> bitmap;
        ASSERT_TRUE(PaintPagePicture(*doc, page, 100, bitmap));
        EXPECT_EQ(HeaderText(*doc), page == 0 ? "Seen: first" : "Seen: other") << "page " << page + 1;
    }
    EXPECT_FALSE(doc->Modified);
    FreeLayout(*doc);
}

INSTANTIATE_TEST_SUITE_P(Formats, NestedIfFooterTest,
    ::testing::Values(TNestedIfCase { "AsRead", -1, "rtf" }, TNestedIfCase { "SavedAsRtf", dfRtf, "rtf" },
        TNestedIfCase { "SavedAsDocx", dfDocx, "docx" }),
    [](const auto& info) { return std::string(info.param.name); });

// The conditions an IF field compares: numbers as numbers, other operands as text, a quoted pattern
// with wildcards, and a missing false text; the field in the main text, updated by the command.
struct TIfCase {
    const char* name;
    const char* instruction; // RTF of the instruction
    const char* result;
};

class IfFieldTest : public FieldUpdateFileTest, public ::testing::WithParamInterface<TIfCase> { };

TEST_P(IfFieldTest, UpdateWritesTheChosenText)
{
    const TIfCase& c = GetParam();
    const std::string rtf = std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
                                        "{\\info{\\title Report}}\\pard [{\\field{\\*\\fldinst ")
        + c.instruction + "}{\\fldrslt stale}}]\\par}";
    const auto doc = Load(rtf, "if.rtf");
    ASSERT_TRUE(doc);
    UpdateAll(*doc);
    EXPECT_EQ(PlainParText(*doc->ParAt(0)), std::string("[") + c.result + "]");
}

INSTANTIATE_TEST_SUITE_P(Conditions, IfFieldTest,
    ::testing::Values(TIfCase { "NumbersCompareAsNumbers", "IF 10 > 9 \"yes\" \"no\"", "yes" },
        TIfCase { "TextComparesAsText", "IF abc < abd \"yes\" \"no\"", "yes" },
        TIfCase { "UnequalNumbers", "IF 2.0 <> 2 \"yes\" \"no\"", "no" },
        TIfCase { "NestedPropertyAgainstAPattern",
            "IF {\\field{\\*\\fldinst TITLE}{\\fldrslt old}} = \"Rep*\" \"titled\" \"other\"", "titled" },
        TIfCase { "NestedPageCountAsAnOperand",
            "IF {\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}} >= 2 \"many\" \"one\"", "one" },
        TIfCase { "MissingFalseTextGivesNothing", "IF a = b \"same\"", "" },
        TIfCase { "NoComparisonKeepsTheResult", "IF something", "stale" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel::test
