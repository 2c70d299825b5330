// Our DOC writer against outside readers and our own: every corpus RTF, DOCX and DOC file our reader
// opens, saved by our convert command as DOC, must open in LibreOffice, which must find in it the
// text we find in the source (rules in TextAgreement.cpp, floors in InteropFloors.h); our DOC reader
// must read back the source's paragraphs with their formats and styles; and LibreOffice must see the
// document's properties.
#include "containers/zip/ZipReader.h"
#include "document/fields/Field.h"
#include "document/fonts/RegFont.h"
#include "document/model/Par.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "document/styles/StyleList.h"
#include "editing/content/FontFallback.h"
#include "formats/export/ExportTestSupport.h"
#include "formats/export/doc/DocWriterPictures.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/ReaderRoutines.h"
#include "interop/InteropFloors.h"
#include "interop/InteropRun.h"
#include "interop/LibreOffice.h"
#include "interop/TextAgreement.h"
#include "platform/TextConv.h"
#include "support/CorpusCopy.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <iostream>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

// Checks our DOC output from both sides: what LibreOffice makes of it and what our own reader gets
// back. Most checks walk the file list of one shared writing run, fetched in SetUp, and skip
// entries that were not saved or not opened, so one bad file is reported once and the rest still
// count. Differences in single files are mostly printed and tallied, and the totals are then held
// against floors. The object check runs a second LibreOffice conversion over files from the shared
// run, while the properties and version checks write small documents of their own.
constexpr int32_t kDocFormat = 1;

// The engine as for every test, and the run of LibreOffice over our DOC files (made by the first
// check that asks; it is not part of the shared run of the other checks).
class DocWriteInterop : public ImportTest {
protected:
    // The base set-up comes first, then the message answer, then the run, which is handed the
    // address of the message presenter. The assertion is fatal, and GoogleTest skips a test's body
    // after a fatal failure in SetUp, so the tests can use the run without checking it again.
    void SetUp() override
    {
        ImportTest::SetUp();
        messages.defaultAnswer = { mrYes, false };
        run = &SharedDocWritingRun(&messages);
        ASSERT_TRUE(run->error.empty()) << run->error << "\n" << run->log;
    }
    // Points at the run returned by SharedDocWritingRun; the fixture does not own it and must not
    // free it. It is null until SetUp has filled it.
    const TDocWritingRun* run = nullptr;
};

// Each file is judged on its own with non-fatal checks, so the whole list is always walked and
// every failing file is named.
TEST_F(DocWriteInterop, LibreOfficeOpensEveryDocWeWrite)
{
    size_t opened = 0;
    for (const TInteropFile& file : run->files) {
        EXPECT_TRUE(file.saved) << "our convert command could not save " << file.name << " as DOC";
        // A file that was never written cannot be opened either; going on here keeps one fault
        // from being reported twice.
        if (!file.saved)
            continue;
        EXPECT_TRUE(file.libreOfficeRead) << "LibreOffice cannot open our DOC of " << file.name;
        opened += file.libreOfficeRead;
    }
    std::cout << "[ interop ] doc written: LibreOffice opens " << opened << " of " << run->files.size()
              << " files in " << run->seconds << " s\n";
    if (opened < run->files.size())
        std::cout << "[ interop ] LibreOffice said:\n" << run->log << "\n";
    // The loop above passes on an empty list, so this floor is what notices a corpus that was not
    // found or has shrunk.
    EXPECT_GE(run->files.size(), 250u);
}

// A file whose text differs does not fail the test by itself. It goes into the tally, and only the
// sums of whole files and agreeing lines are compared with the floors.
TEST_F(DocWriteInterop, LibreOfficeReadsTheTextWeWrote)
{
    TAgreementTally tally;
    for (const TInteropFile& file : run->files) {
        if (!file.libreOfficeRead)
            continue; // counted by LibreOfficeOpensEveryDocWeWrite
        tally.Add(file.name, CompareLines(file.ourLines, LibreOfficeLines(FileText(file.libreOfficeText))));
    }
    tally.Print(std::cout, "doc written");
    EXPECT_GE(tally.wholeFiles, kWrittenDocFloor.wholeFiles);
    EXPECT_GE(tally.agreeingLines, kWrittenDocFloor.agreeingLines);
}

// What a main-text paragraph shows: its style, its alignment, indents and spacing, and its text in
// runs of one character format (font, size, bold, italic, underline, strike-through, colour,
// raised or lowered). Table rows' end paragraphs (their row is no paragraph text), marks and
// pictures are left out.
std::string FontNameOf(int32_t slot)
{
    // The name is compared instead of the slot number, so that two documents agree even where the
    // same font sits in different slots. A slot without an entry becomes "?".
    const TRegFont* font = FontEntryOf(TFontHandle(slot));
    return font ? Utf16ToUtf8(font->Name) : "?";
}

// Builds one comparable string: style name, six paragraph values, then each run as its format in
// braces followed by its text. For example "ab" with only the b bold gives two brace groups, one
// before a and one before b, which differ in the bold value. A paragraph with no visible text
// still yields its style and values.
std::string FormattedLine(const TDoc& doc, const TPar& par)
{
    const TStyle* style = doc.Styles->At(par.Format.Get(ppStyle));
    std::string line = (style ? Utf16ToUtf8(style->Name) : "?") + " |";
    for (const int prop :
        { ppAlignment, ppLeftIndent, ppFirstIndent, ppRightIndent, ppSpaceBefore, ppSpaceAfter })
        line += " " + std::to_string(par.Format.Get(prop));
    line += " |";
    TParText chars(par);
    std::string key;
    std::u16string run;
    for (int32_t i = 0; i < par.CharCount; ++i) {
        const char16_t c = chars[size_t(i)];
        // Skipped before the character's format is looked up, so the format of a paragraph end or
        // other control code can't open a run of its own.
        if (c < 0x20 && c != scTab)
            continue;
        const TCharFormat f = par.CharFormatAt(i);
        std::string now = "{" + FontNameOf(f[csFont]);
        for (const int slot : { csSize, csBold, csItalic, csUnderline, csStrike, csColor, csVertPos })
            now += " " + std::to_string(f[slot]);
        now += "}";
        // The key starts empty while a built format never is, so the first visible character
        // always opens a run. The text gathered so far belongs to the old format and has to be
        // written before the new one.
        if (now != key) {
            line += Utf16ToUtf8(run);
            run.clear();
            line += now;
            key = now;
        }
        run += c;
    }
    // The loop writes text only when the format changes, so the last run is still waiting here.
    return line + Utf16ToUtf8(run);
}

std::vector<std::string> MainStructure(const TDoc& doc)
{
    std::vector<std::string> lines;
    // A negative first index ends the loop at once and gives an empty list.
    for (int32_t i = doc.FirstParOfStory(stMain); i >= 0 && i <= doc.LastParOfStory(stMain); ++i) {
        const TPar& par = *doc.ParAt(i);
        if (par.CharCount == 1 && par.GetLastChar() == scRowEnd)
            continue;
        lines.push_back(FormattedLine(doc, par));
    }
    return lines;
}

// Loads the source and our DOC of it with the same reader and compares their structure strings, so
// anything the reader drops from the source isn't expected back from the DOC.
TEST_F(DocWriteInterop, OurReaderReadsBackWhatWeWrote)
{
    size_t files = 0, whole = 0, lines = 0, agreeing = 0, pictures = 0, picturesBack = 0;
    // Counts shapes that carry a picture and are not flagged as deleted; empty entries in the list
    // are passed over.
    auto pictureCount = [](const TDoc& doc) {
        return size_t(std::count_if(doc.Shapes.begin(), doc.Shapes.end(), [](const auto& shape) {
            return shape && shape->Graphic && shape->Graphic->PictureKind != pkNone
                && !(shape->WorkFlags & kShapeDeletedFlag);
        }));
    };
    for (const TInteropFile& file : run->files) {
        if (!file.saved)
            continue;
        auto source = LoadFile(PrivateCopy(file.source));
        auto back = LoadFile(file.written);
        // An unreadable source stops the whole test, since there would be nothing to compare with.
        // An unreadable DOC fails the test too, but only that file is skipped.
        ASSERT_TRUE(source.ok) << file.name;
        EXPECT_TRUE(back.ok) << "our reader cannot read our DOC of " << file.name;
        if (!back.ok)
            continue;
        ++files;
        pictures += pictureCount(*source.doc);
        picturesBack += pictureCount(*back.doc);
        if (pictureCount(*back.doc) != pictureCount(*source.doc))
            std::cout << "[ interop ]   doc pictures: " << file.name << ": " << pictureCount(*back.doc)
                      << " of " << pictureCount(*source.doc) << " come back\n";
        const std::vector<std::string> expected = MainStructure(*source.doc);
        const std::vector<std::string> got = MainStructure(*back.doc);
        lines += expected.size();
        // Paragraphs are paired by position, so one extra or lost paragraph shifts all that
        // follow: A B C read back as X A B C has no agreeing line. The shorter length bounds the
        // loop.
        for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i)
            agreeing += got[i] == expected[i];
        if (got == expected) {
            ++whole;
        } else {
            // The four-iterator form stops at the end of the shorter list, so either iterator may
            // be at its end and must not be read then. With A B read back and A B C expected, this
            // prints "<end> | C".
            const auto [g, e] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
            std::cout << "[ interop ]   doc round trip: " << file.name << ": "
                      << (g == got.end() ? "<end>" : *g) << " | " << (e == expected.end() ? "<end>" : *e)
                      << "\n";
        }
    }
    std::cout << "[ interop ] doc round trip: " << whole << " of " << files << " files come back whole, "
              << agreeing << " of " << lines << " paragraphs agree, " << picturesBack << " of " << pictures
              << " pictures come back\n";
    EXPECT_GE(files, 250u);
    EXPECT_GE(whole, kDocRoundTripFloor.wholeFiles);
    EXPECT_GE(agreeing, kDocRoundTripFloor.agreeingLines);
    EXPECT_GE(picturesBack, kDocPicturesBackFloor);
}

// Takes the properties all the way through: RTF source, our reader, our DOC writer, LibreOffice's
// conversion to OpenDocument, and finally the meta.xml entry of that package.
TEST_F(DocWriteInterop, LibreOfficeSeesOurDocumentProperties)
{
    TTempDir folder;
    const fs::path rtf = folder / "props.rtf";
    WriteBytes(rtf,
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info{\\title Harvest report}{\\subject Apples}"
        "{\\author Ann Orchard}{\\keywords fruit autumn}}\\pard Apples\\par}");
    TLoaded source = LoadFile(rtf);
    ASSERT_TRUE(source.ok);
    const fs::path doc = folder / "props.doc";
    WriteBytes(doc, SaveToMemory(*source.doc, kDocFormat));
    const TConversion conversion = ConvertWithLibreOffice({ doc }, "odt", folder / "out", folder / "profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << "\n" << conversion.log;
    auto odt = TUnpackedZip::OpenFile(folder / "out" / "props.odt", folder / "odt");
    ASSERT_TRUE(odt) << conversion.log;
    const TZipEntry* meta = odt->Find(odt->KeyOf("meta.xml"));
    ASSERT_NE(meta, nullptr);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(odt->ReadEntry(*meta, bytes));
    const std::string xml(bytes.begin(), bytes.end());
    // Whole elements are searched for, so a value that lands in the wrong property fails as well.
    // The two keywords have no comma between them and are expected back as a single keyword.
    for (const char* expected : { "<dc:title>Harvest report</dc:title>", "<dc:subject>Apples</dc:subject>",
             "<meta:initial-creator>Ann Orchard</meta:initial-creator>",
             "<meta:keyword>fruit autumn</meta:keyword>" })
        EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
}

// What LibreOffice's OpenDocument conversion of one of our DOC files holds, and what our document
// holds, kind by kind: notes, tables (outermost), pictures, bookmarks, headers and footers.
enum TObjectKind { okNotes, okTables, okPictures, okBookmarks, okHeaders, kObjectKinds };
// The order must follow TObjectKind, since the names are looked up by its values.
constexpr const char* kObjectKindNames[kObjectKinds]
    = { "notes", "tables", "pictures", "bookmarks", "headers and footers" };
using TObjectCounts = std::array<int, kObjectKinds>;

// Plain text search, not XML parsing: the needle must carry enough of the tag to tell it from
// longer names that begin the same way.
int CountOf(const std::string& xml, std::string_view needle)
{
    int count = 0;
    for (size_t at = xml.find(needle); at != std::string::npos; at = xml.find(needle, at + 1))
        ++count;
    return count;
}

// Tables not inside another table.
int OutermostTables(const std::string& xml)
{
    // Only a table opened at depth 0 is counted. A table holding another, followed by a third,
    // takes the depth through 1, 2, 1, 0, 1, 0 and gives 2.
    int depth = 0, count = 0;
    for (size_t at = 0;;) {
        // The space after the name keeps out rows, cells and columns, whose tags begin with the
        // same letters.
        const size_t open = xml.find("<table:table ", at);
        const size_t close = xml.find("</table:table>", at);
        if (open == std::string::npos && close == std::string::npos)
            break;
        // npos is the largest size_t, so a tag kind that has run out loses this comparison and the
        // other one is handled.
        if (open < close) {
            count += depth == 0;
            ++depth;
            at = open + 1;
        } else {
            depth = std::max(0, depth - 1);
            at = close + 1;
        }
    }
    return count;
}

// A missing or unreadable entry gives an empty string, in which every count is then 0.
std::string OdtEntry(TUnpackedZip& odt, const char* name)
{
    const TZipEntry* entry = odt.Find(odt.KeyOf(name));
    std::vector<uint8_t> bytes;
    if (!entry || !odt.ReadEntry(*entry, bytes))
        return {};
    return std::string(bytes.begin(), bytes.end());
}

TObjectCounts OdtCounts(const fs::path& file, const fs::path& scratch)
{
    TObjectCounts counts {};
    auto odt = TUnpackedZip::OpenFile(file, scratch);
    // Our own counts are never negative, so a file that cannot be opened disagrees in every kind,
    // even those where we expect 0.
    if (!odt)
        return { -1, -1, -1, -1, -1 };
    const std::string content = OdtEntry(*odt, "content.xml");
    const std::string styles = OdtEntry(*odt, "styles.xml");
    // The trailing space leaves out the note's inner elements, such as its citation and body,
    // which would otherwise count the same note again.
    counts[okNotes] = CountOf(content, "<text:note ");
    counts[okTables] = OutermostTables(content);
    // Pictures within headers and footers are stored with the page styles, so both entries are
    // searched.
    counts[okPictures] = CountOf(content, "<draw:image ") + CountOf(styles, "<draw:image ");
    // A bookmark at one point and one over a range use different elements. The end tag of a range
    // isn't searched for, so a range counts once.
    counts[okBookmarks] = CountOf(content, "<text:bookmark ") + CountOf(content, "<text:bookmark-start ");
    // The plain names are given with their closing bracket or a space, so that related elements
    // such as the header's style properties do not match.
    for (const char* tag : { "<style:header>", "<style:header ", "<style:header-left", "<style:header-first",
             "<style:footer>", "<style:footer ", "<style:footer-left", "<style:footer-first" })
        counts[okHeaders] += CountOf(styles, tag);
    // An empty element shows nothing (a page style that only says "no header").
    counts[okHeaders] -= CountOf(styles, "<style:header style:display=\"false\"/>")
        + CountOf(styles, "<style:footer style:display=\"false\"/>");
    return counts;
}

// Our counts, as the dump summary counts them, of what the DOC writer keeps: bookmarks of the main
// text that are not hidden, pictures (inline ones but horizontal rules, floating ones it writes), and
// the headers and footers that hold something.
TObjectCounts OurCounts(TDoc& doc)
{
    TObjectCounts counts {};
    // An unbroken stretch of table paragraphs is one table, counted at its first paragraph: out,
    // in, in, out, in gives 2. Nested tables lie inside such a stretch and add nothing.
    for (int32_t p = 0; p < doc.ParCount(); ++p)
        if (doc.IsParInTable(p) && (p == 0 || !doc.IsParInTable(p - 1)))
            ++counts[okTables];
    for (const auto& mark : doc.Marks) {
        if (!mark)
            continue;
        counts[okNotes] += mark->Kind == mkNoteReference;
        counts[okBookmarks] += mark->Kind == mkBookmark && !(mark->MarkFlags & mfHiddenBookmark)
            && !mark->Text.empty() && mark->Range.Start.Par <= doc.LastParOfStory(stMain);
        // Floating pictures are found through their anchor marks. Inline ones are codes in the
        // paragraph content and are counted by the next loop.
        if (mark->Kind == mkShapeAnchor)
            if (const TShape* shape = ShapeOfHandle(mark->DataValue))
                counts[okPictures] += docwrite::IsWrittenFloatingPicture(*shape);
    }
    for (int32_t p = 0; p < doc.ParCount(); ++p) {
        TContentReader reader(doc.ParAt(p)->Content);
        TContentItem item;
        while (reader.Next(item))
            if (item.IsCode && item.Entry.Code == pcShape)
                if (const TShape* shape = ShapeOfHandle(item.Entry.Value);
                    shape && !shape->IsHorizontalRule())
                    ++counts[okPictures];
    }
    // Each section has six header and footer slots. A slot counts only if it has a mark whose
    // range starts at a real paragraph, as a negative index means there is no text.
    for (const auto& section : doc.Sections)
        for (int slot = 0; slot < 6; ++slot)
            if (const TField* mark = HeaderFooterSlot(*section, slot))
                counts[okHeaders] += mark->Range.Start.Par >= 0;
    return counts;
}

TEST_F(DocWriteInterop, LibreOfficeFindsTheObjectsWeWrote)
{
    TTempDir folder;
    // Only files that hold any of these objects are converted (LibreOffice's OpenDocument export of
    // all of them takes minutes).
    std::vector<fs::path> batch;
    // Holds pointers into the shared run's file list, which must stay unchanged while this is
    // used.
    std::vector<std::pair<const TInteropFile*, TObjectCounts>> compared;
    for (const TInteropFile& file : run->files) {
        if (!file.saved || !file.libreOfficeRead)
            continue;
        TLoaded ours = LoadFile(PrivateCopy(file.source));
        if (!ours.ok)
            continue;
        const TObjectCounts want = OurCounts(*ours.doc);
        // A document with none of these objects would agree trivially and raise the number of
        // whole files without testing anything.
        if (std::all_of(want.begin(), want.end(), [](int n) { return n == 0; }))
            continue;
        batch.push_back(file.written);
        compared.emplace_back(&file, want);
    }
    const TConversion conversion = ConvertWithLibreOffice(batch, "odt", folder / "out", folder / "profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << "\n" << conversion.log;
    std::array<size_t, kObjectKinds> agreeing {};
    std::array<int, kObjectKinds> present {};
    size_t whole = 0;
    for (const auto& [file, want] : compared) {
        // Outputs are matched to sources by the stem of the written file, so the stems have to
        // differ within the batch.
        const fs::path odt = folder / "out" / (file->written.stem().string() + ".odt");
        // All files share one scratch folder. That works because the counts are taken before the
        // next package is opened.
        const TObjectCounts got = OdtCounts(odt, folder / "scratch");
        bool all = true;
        for (int kind = 0; kind < kObjectKinds; ++kind) {
            // Sums the objects we expect, while the agreeing figure counts files; the report
            // prints both for each kind.
            present[size_t(kind)] += want[size_t(kind)];
            if (want[size_t(kind)] == got[size_t(kind)]) {
                ++agreeing[size_t(kind)];
            } else {
                all = false;
                std::cout << "[ interop ] doc objects: " << file->name << " " << kObjectKindNames[kind]
                          << " ours " << want[size_t(kind)] << ", LibreOffice " << got[size_t(kind)] << "\n";
            }
        }
        whole += all;
    }
    std::cout << "[ interop ] doc objects: " << whole << " of " << compared.size()
              << " files agree in every kind;";
    for (int kind = 0; kind < kObjectKinds; ++kind)
        std::cout << " " << kObjectKindNames[kind] << " " << agreeing[size_t(kind)] << " ("
                  << present[size_t(kind)] << " in all)";
    std::cout << "\n";
    EXPECT_GE(whole, kDocObjectsFloor.wholeFiles);
    for (int kind = 0; kind < kObjectKinds; ++kind)
        EXPECT_GE(agreeing[size_t(kind)], kDocObjectsFloor.kinds[size_t(kind)]) << kObjectKindNames[kind];
}

// The oldest version that may read a file: the writer says 101, the format's owner writes 0x00BF.
// LibreOffice reads the same text either way.
TEST_F(DocWriteInterop, LibreOfficeReadsEitherOldestReaderVersion)
{
    TTempDir folder;
    TLoaded source = LoadFile(PrivateCopy(CorpusDir() / "pandoc" / "rtf" / "formatting.rtf"));
    ASSERT_TRUE(source.ok);
    std::string bytes = SaveToMemory(*source.doc, kDocFormat);
    // The length is given because the pattern ends in a zero byte, which a plain C string would
    // lose.
    const size_t fib = bytes.find(std::string("\xEC\xA5\xC1\x00", 4));
    ASSERT_NE(fib, std::string::npos);
    std::vector<fs::path> files;
    for (const uint16_t version : { uint16_t(101), uint16_t(0x00BF) }) {
        // Low byte first: 0x00BF is stored as BF 00. The same buffer is patched in place each
        // time, so the two files differ in these two bytes alone.
        bytes[fib + 12] = char(version & 0xFF);
        bytes[fib + 13] = char(version >> 8);
        // The number is written in decimal, so 0x00BF gives back191.doc, the name looked for
        // below.
        files.push_back(folder / ("back" + std::to_string(version) + ".doc"));
        WriteBytes(files.back(), bytes);
    }
    const TConversion conversion
        = ConvertWithLibreOffice(files, "txt:Text (encoded):UTF8", folder / "out", folder / "profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << "\n" << conversion.log;
    const std::string first = FileText(folder / "out" / "back101.txt");
    // Two empty texts would also be equal, so the first must hold something. The last check then
    // ties it to the source's own text.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(FileText(folder / "out" / "back191.txt"), first);
    EXPECT_TRUE(CompareLines(OurLines(*source.doc), LibreOfficeLines(first)).whole);
}

} // namespace
} // namespace vel::test
