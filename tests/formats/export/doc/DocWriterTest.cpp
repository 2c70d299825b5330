// The Word binary writer: the compound file and its FIB, the text and its encoding, the character
// and paragraph runs, the property encoding, the style sheet, the font table, the DOP and the
// property sets; documents read from RTF through the load method, saved as DOC and read back by our
// DOC reader.
#include "formats/export/ExportTestSupport.h"

#include "TestPaths.h"

#include "document/doc/Doc.h"
#include "document/fields/DropCapSettings.h"
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/lists/AutoList.h"
#include "document/model/TabStops.h"
#include "document/pages/Section.h"
#include "document/paint/view/ViewPainter.h"
#include "document/pictures/Shape.h"
#include "document/styles/StyleList.h"
#include "document/tables/TableRow.h"
#include "formats/export/doc/DocRecords.h"
#include "formats/export/doc/DocWriterCore.h"
#include "formats/export/doc/DocWriterPictures.h"
#include "formats/export/save/DocSaveState.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/doc/DocReader.h"
#include "formats/import/doc/DocStorage.h"
#include "formats/import/rtf/PictureTestSupport.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PngWriter.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vel {
namespace {

using docwrite::TByteBuffer;
using docwrite::TDocWriter;
using docwrite::TFkpWriter;

constexpr int32_t kDocFormat = 1;
constexpr int32_t kRtfFormat = 0;

uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t(b.at(at) | b.at(at + 1) << 8);
}
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(U16(b, at)) | uint32_t(U16(b, at + 2)) << 16;
}
std::vector<uint8_t> Slice(const std::vector<uint8_t>& b, size_t at, size_t n)
{
    return std::vector<uint8_t>(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
}
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (const int v : values)
        out.push_back(uint8_t(v));
    return out;
}

// The streams of a saved DOC file, read back through the compound-file reader.
struct TSavedDoc {
    std::string file;
    std::vector<uint8_t> main, table, data, summary;
    bool ok = false;

    explicit TSavedDoc(std::string bytes)
        : file(std::move(bytes))
    {
        TDocStorage storage;
        ok = storage.OpenMemory(reinterpret_cast<const uint8_t*>(file.data()), file.size())
            && storage.ReadStream("WordDocument", main, kMaxDocStreamBytes)
            && storage.ReadStream("1Table", table, kMaxDocStreamBytes);
        if (ok) {
            storage.ReadStream("Data", data, kMaxDocStreamBytes);
            storage.ReadStream("\005SummaryInformation", summary, kMaxDocStreamBytes);
        }
    }
    // The block a FIB pair names in the table stream.
    std::vector<uint8_t> TableBlock(size_t fibOffset) const
    {
        return Slice(table, U32(main, fibOffset), U32(main, fibOffset + 4));
    }
};

std::unique_ptr<TDoc> FromRtf(std::string_view rtf)
{
    test::TLoaded loaded = test::LoadMemory(rtf, kRtfFormat, true);
    EXPECT_TRUE(loaded.ok);
    return std::move(loaded.doc);
}

TSavedDoc SaveDoc(TDoc& doc)
{
    TSavedDoc saved(test::SaveToMemory(doc, kDocFormat));
    EXPECT_TRUE(saved.ok) << "the save wrote no compound file with the two streams";
    return saved;
}

std::string Rtf(std::string_view body)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\stylesheet{\\s0 Normal;}"
           "{\\s1\\b\\fs32 heading 1;}}"
        + std::string(body) + "}";
}

class DocWriter : public test::EngineTest { };

// ---------------------------------------------------------------------------------------------------
// Tables

constexpr std::string_view kColourTable = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

// A three-cell row (edges 2000, 4000, 6000 from a left edge of 100), its second cell shaded red,
// then a paragraph after the table.
std::string ThreeCellRow()
{
    return Rtf(std::string(kColourTable)
        + "\\trowd\\trgaph108\\trleft100\\cellx2000\\clcbpat1\\cellx4000\\cellx6000"
          "\\pard\\intbl a\\cell b\\cell c\\cell\\row\\pard after\\par");
}

// The operand of a row-end paragraph's sprm, found after the row-end flag the row sprms start with.
std::vector<uint8_t> RowSprm(const std::vector<uint8_t>& main, uint16_t op, size_t size)
{
    const std::vector<uint8_t> ttp = Bytes({ 0x17, 0x24, 0x01 });
    const auto start = std::search(main.begin() + 1536, main.end(), ttp.begin(), ttp.end());
    if (start == main.end())
        return {};
    const std::vector<uint8_t> code = Bytes({ int(op & 0xFF), int(op >> 8) });
    const auto at = std::search(start, main.end(), code.begin(), code.end());
    if (at == main.end())
        return {};
    const size_t offset = size_t(at - main.begin()) + 2;
    return Slice(main, offset, std::min(size, main.size() - offset));
}

struct RowCase {
    const char* name;
    int32_t firstPar; // the saved range: from this paragraph to the row end
    uint16_t cb;
    std::vector<int> edges;
};

class DocWriterRowDef : public test::EngineTest, public ::testing::WithParamInterface<RowCase> { };

TEST_P(DocWriterRowDef, HoldsTheSavedCellsFromTheRowsLeftEdge)
{
    auto doc = FromRtf(ThreeCellRow());
    ASSERT_TRUE(doc->IsRowEndPar(3));
    const RowCase& c = GetParam();
    TTextRange range;
    range.Start = { c.firstPar, 0 };
    range.End = { 4, doc->ParAt(4)->CharCount };
    const TSavedDoc saved(test::SaveToMemory(*doc, kDocFormat, 0, 0, {}, &range));
    ASSERT_TRUE(saved.ok);
    const std::vector<uint8_t> def = RowSprm(saved.main, 0xD608, 3 + 2 * c.edges.size());
    ASSERT_FALSE(def.empty()) << "no row definition";
    EXPECT_EQ(U16(def, 0), c.cb);
    EXPECT_EQ(def[2], c.edges.size() - 1);
    for (size_t i = 0; i < c.edges.size(); ++i)
        EXPECT_EQ(int16_t(U16(def, 3 + 2 * i)), c.edges[i]) << "edge " << i;
}

INSTANTIATE_TEST_SUITE_P(Rows, DocWriterRowDef,
    ::testing::Values(RowCase { "WholeRow", 0, 70, { 100, 2000, 4000, 6000 } },
        RowCase { "LastTwoCells", 1, 48, { 100, 2100, 4100 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocWriter, OnlyShadedCellsUpToTheLastOneWriteShading)
{
    auto doc = FromRtf(ThreeCellRow());
    const TSavedDoc saved = SaveDoc(*doc);
    // Two 16-colour entries: the first cell automatic, the second red (index 6 as background).
    EXPECT_EQ(RowSprm(saved.main, 0xD609, 5), Bytes({ 4, 0x00, 0x00, 0xC0, 0x00 }));
    const std::vector<uint8_t> shd = RowSprm(saved.main, 0xD612, 21);
    ASSERT_EQ(shd.size(), 21u);
    EXPECT_EQ(shd[0], 20);
    EXPECT_EQ(U32(shd, 1 + 4), 0xFF000000u) << "first cell: automatic background";
    EXPECT_EQ(U32(shd, 11 + 4), 0x0000FFu) << "second cell: red";
    EXPECT_EQ(RowSprm(saved.main, 0xD670, 1), Bytes({ 20 }));
}

TEST_F(DocWriter, TablesComeBackThroughOurReader)
{
    auto doc = FromRtf(Rtf(std::string(kColourTable)
        + "\\trowd\\trgaph108\\trleft-108\\trrh400\\trhdr\\trkeep\\trqc"
          "\\clvmgf\\clbrdrt\\brdrs\\brdrw20\\brdrcf2\\clvertalc\\cellx1500"
          "\\clcbpat1\\clbrdrb\\brdrdb\\brdrw30\\cellx3000"
          "\\pard\\intbl one\\par two\\cell three\\cell\\row"
          "\\trowd\\trgaph108\\trleft-108\\clvmrg\\cellx1500\\cellx4000"
          "\\pard\\intbl\\cell four\\cell\\row\\pard after\\par"));
    test::TLoaded back = test::LoadMemory(test::SaveToMemory(*doc, kDocFormat), kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*doc));
    EXPECT_EQ(test::DescribeStory(*back.doc, stMain), test::DescribeStory(*doc, stMain));
    for (int32_t p = 0; p < doc->ParCount(); ++p) {
        ASSERT_EQ(back.doc->IsRowEndPar(p), doc->IsRowEndPar(p)) << p;
        if (!doc->IsRowEndPar(p))
            continue;
        const TRowFormat& want = doc->GetRowOfPar(p)->Format;
        const TRowFormat& got = back.doc->GetRowOfPar(p)->Format;
        EXPECT_EQ(got.Left, want.Left) << p;
        EXPECT_EQ(got.Height, want.Height) << p;
        EXPECT_EQ(got.Align, want.Align) << p;
        EXPECT_EQ(got.HeaderRow, want.HeaderRow) << p;
        EXPECT_EQ(got.CantSplit, want.CantSplit) << p;
        EXPECT_EQ(got.Margins[0], want.Margins[0]) << p;
        ASSERT_EQ(got.CellCount, want.CellCount) << p;
        for (int32_t c = 0; c < want.CellCount; ++c) {
            const TCellFormat& a = want.Cells[c];
            const TCellFormat& b = got.Cells[c];
            EXPECT_EQ(b.Right, a.Right) << p << "/" << c;
            EXPECT_EQ(b.Merged, a.Merged) << p << "/" << c;
            EXPECT_EQ(b.MergeFirst, a.MergeFirst) << p << "/" << c;
            EXPECT_EQ(b.VAlign, a.VAlign) << p << "/" << c;
            EXPECT_EQ(b.BackColor, a.BackColor) << p << "/" << c;
            for (int side = 0; side < 4; ++side) {
                EXPECT_EQ(b.Borders[side].Style, a.Borders[side].Style) << p << "/" << c << " side " << side;
                EXPECT_EQ(b.Borders[side].Width, a.Borders[side].Width) << p << "/" << c << " side " << side;
                if (a.Borders[side].Style != 0) {
                    EXPECT_EQ(b.Borders[side].Colour, a.Borders[side].Colour) << p << "/" << c;
                }
            }
        }
    }
}

TEST_F(DocWriter, PartOfOneCellIsSavedAsPlainParagraphs)
{
    auto doc = FromRtf(ThreeCellRow());
    TTextRange range;
    range.Start = { 1, 0 };
    range.End = { 1, 1 };
    const TSavedDoc saved(test::SaveToMemory(*doc, kDocFormat, 0, 0, {}, &range));
    ASSERT_TRUE(saved.ok);
    EXPECT_TRUE(RowSprm(saved.main, 0xD608, 2).empty());
    test::TLoaded back = test::LoadMemory(saved.file, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_FALSE(back.doc->IsParInTable(0));
}

// ---------------------------------------------------------------------------------------------------
// Lists

struct NumberPositionsCase {
    const char* name;
    std::u16string text;
    std::array<uint8_t, 9> positions;
};

class DocListNumberPositions : public ::testing::TestWithParam<NumberPositionsCase> { };

TEST_P(DocListNumberPositions, NameEachPlaceholdersFirstPlace)
{
    EXPECT_EQ(docwrite::ListNumberPositions(GetParam().text), GetParam().positions);
}

INSTANTIATE_TEST_SUITE_P(Texts, DocListNumberPositions,
    ::testing::Values(NumberPositionsCase { "Bullet", u"\u2022", {} },
        NumberPositionsCase { "FirstLevel", std::u16string(u"\0.", 2), { 1 } },
        NumberPositionsCase { "SecondLevel", std::u16string(u"\0.\1.", 4), { 1, 3 } },
        NumberPositionsCase { "RepeatedAndSkipped", std::u16string(u"(\2-\0-\2)", 7), { 4, 2 } }),
    [](const auto& info) { return std::string(info.param.name); });

std::string TwoLevelList()
{
    return Rtf("{\\*\\listtable{\\list\\listtemplateid1"
               "{\\listlevel\\levelnfc0\\leveljc0\\levelfollow0\\levelstartat3{\\leveltext\\'02\\'00.;}"
               "{\\levelnumbers\\'01;}\\fi-360\\li720}"
               "{\\listlevel\\levelnfc4\\leveljc0\\levelfollow1\\levelstartat1{\\leveltext\\'04\\'00.\\'01.;}"
               "{\\levelnumbers\\'01\\'03;}\\fi-360\\li1440}\\listid100}}"
               "{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}}"
               "\\pard\\ls1\\ilvl0\\fi-360\\li720 one\\par\\pard\\ls1\\ilvl1\\fi-360\\li1440 two\\par"
               "\\pard\\ls1\\ilvl0\\fi-360\\li720 three\\par\\pard plain\\par");
}

TEST_F(DocWriter, ListsComeBackThroughOurReader)
{
    auto doc = FromRtf(TwoLevelList());
    const TAutoList* list = ListOfHandle(doc->ParAt(0)->Format.List());
    ASSERT_NE(list, nullptr);
    test::TLoaded back = test::LoadMemory(test::SaveToMemory(*doc, kDocFormat), kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*doc));
    for (int32_t p = 0; p < 3; ++p) {
        const TParFormat& got = back.doc->ParAt(p)->Format;
        const TAutoList* gotList = ListOfHandle(got.List());
        ASSERT_NE(gotList, nullptr) << p;
        EXPECT_EQ(got.Get(ppListLevel), doc->ParAt(p)->Format.Get(ppListLevel)) << p;
        EXPECT_EQ(got.Get(ppLeftIndent), doc->ParAt(p)->Format.Get(ppLeftIndent)) << p;
        EXPECT_EQ(gotList, ListOfHandle(back.doc->ParAt(0)->Format.List())) << "one list";
    }
    EXPECT_EQ(ListOfHandle(back.doc->ParAt(3)->Format.List()), nullptr);
    const TAutoList& got = *ListOfHandle(back.doc->ParAt(0)->Format.List());
    for (size_t l = 0; l < 2; ++l) {
        EXPECT_EQ(got.Levels[l].NumberText, list->Levels[l].NumberText) << l;
        EXPECT_EQ(got.Levels[l].NumberFormat, list->Levels[l].NumberFormat) << l;
        EXPECT_EQ(got.Levels[l].StartAt, list->Levels[l].StartAt) << l;
        EXPECT_EQ(got.Levels[l].Follow, list->Levels[l].Follow) << l;
    }
}

TEST_F(DocWriter, ListTablesOnlyWhenListsAreUsed)
{
    auto plain = FromRtf(Rtf("\\pard plain\\par"));
    const TSavedDoc none = SaveDoc(*plain);
    for (const size_t pair : { 738u, 746u, 882u })
        EXPECT_EQ(U32(none.main, pair + 4), 0u) << pair;
    auto listed = FromRtf(TwoLevelList());
    const TSavedDoc saved = SaveDoc(*listed);
    const std::vector<uint8_t> lst = saved.TableBlock(738);
    ASSERT_GE(lst.size(), 30u);
    EXPECT_EQ(U16(lst, 0), 1u);
    EXPECT_EQ(U32(lst, 2), 0x10000u) << "lsid: the list's number above 0xFFFF";
    EXPECT_EQ(lst[2 + 26] & 1, 0) << "nine levels";
    const std::vector<uint8_t> lfo = saved.TableBlock(746);
    ASSERT_EQ(lfo.size(), 4u + 16 + 4);
    EXPECT_EQ(U32(lfo, 0), 1u);
    EXPECT_EQ(U32(lfo, 4), 0x10000u);
    EXPECT_EQ(U32(lfo, 20), 0xFFFFFFFFu);
    EXPECT_EQ(saved.TableBlock(882), Bytes({ 0xFF, 0xFF, 1, 0, 0, 0, 0, 0 }));
}

// ---------------------------------------------------------------------------------------------------
// Headers and footers

TEST_F(DocWriter, HeadersAndFootersComeBackInTheirSlots)
{
    auto doc = FromRtf(
        Rtf("\\titlepg{\\header\\pard\\qc Head {\\b bold}\\par}{\\footer\\pard Foot\\par}"
            "{\\headerf\\pard First\\par}\\pard one\\par\\sect\\sectd{\\header\\pard Second head\\par}"
            "\\pard two\\par"));
    ASSERT_EQ(doc->Sections.size(), 2u);
    const TSavedDoc saved = SaveDoc(*doc);
    // Seven separator entries, six slots per section and the end.
    const std::vector<uint8_t> plc = saved.TableBlock(242);
    ASSERT_EQ(plc.size(), 4u * (7 + 12 + 1));
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(U32(plc, 4 * i), 0u) << i;
    EXPECT_EQ(U32(plc, 4 * 19), U32(saved.main, 84)) << "the last entry is ccpHdd";
    test::TLoaded back = test::LoadMemory(saved.file, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*doc));
    EXPECT_EQ(test::DescribeStory(*back.doc, stMain), test::DescribeStory(*doc, stMain));
    EXPECT_EQ(test::DescribeStory(*back.doc, stHeadersFooters), test::DescribeStory(*doc, stHeadersFooters));
    ASSERT_EQ(back.doc->Sections.size(), 2u);
    for (size_t s = 0; s < 2; ++s) {
        const TSection& want = *doc->Sections[s];
        const TSection& got = *back.doc->Sections[s];
        EXPECT_EQ(got.Header != nullptr, want.Header != nullptr) << s;
        EXPECT_EQ(got.Footer != nullptr, want.Footer != nullptr) << s;
        EXPECT_EQ(got.FirstHeader != nullptr, want.FirstHeader != nullptr) << s;
    }
}

TEST_F(DocWriter, NoHeadersNoHeaderStory)
{
    auto doc = FromRtf(Rtf("\\pard one\\par"));
    const TSavedDoc saved = SaveDoc(*doc);
    EXPECT_EQ(U32(saved.main, 84), 0u);
    EXPECT_EQ(U32(saved.main, 242 + 4), 0u);
}

// ---------------------------------------------------------------------------------------------------
// Notes

// Two footnotes whose texts are 5 and 7 characters with their paragraph marks (the number, a space,
// the text), and one endnote.
std::string NotesDocument()
{
    return Rtf("\\pard one{\\super\\chftn{\\footnote\\pard{\\super\\chftn} ab}} two"
               "{\\super\\chftn{\\footnote\\pard{\\super\\chftn} abcd}} three"
               "{\\super\\chftn{\\footnote\\ftnalt\\pard{\\super\\chftn} end}}\\par");
}

TEST_F(DocWriter, FootnotesWriteTheirReferenceAndTextTables)
{
    auto doc = FromRtf(NotesDocument());
    const TSavedDoc saved = SaveDoc(*doc);
    const std::vector<uint8_t> txt = saved.TableBlock(178);
    ASSERT_EQ(txt.size(), 16u);
    EXPECT_EQ(U32(txt, 0), 0u);
    EXPECT_EQ(U32(txt, 4), 5u);
    EXPECT_EQ(U32(txt, 8), 12u);
    EXPECT_EQ(U32(txt, 12), 15u);
    EXPECT_EQ(U32(saved.main, 80), 13u) << "ccpFtn";
    const std::vector<uint8_t> ref = saved.TableBlock(170);
    ASSERT_EQ(ref.size(), 3u * 4 + 2 * 2);
    EXPECT_EQ(U16(ref, 12), 1u);
    EXPECT_EQ(U16(ref, 14), 1u);
    EXPECT_GT(U32(saved.main, 96), 0u) << "ccpEdn";
}

TEST_F(DocWriter, NotesComeBackThroughOurReader)
{
    auto doc = FromRtf(NotesDocument());
    test::TLoaded back = test::LoadMemory(test::SaveToMemory(*doc, kDocFormat), kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*doc));
    EXPECT_EQ(test::DescribeStory(*back.doc, stMain), test::DescribeStory(*doc, stMain));
    // Our reader encloses a note's own number in a mark of its own ("[n", "]n").
    auto withoutNumberMarks = [](std::vector<std::string> lines) {
        for (std::string& line : lines)
            for (const std::string_view token : { "[n", "]n" })
                for (size_t at; (at = line.find(token)) != std::string::npos;)
                    line.erase(at, token.size());
        return lines;
    };
    for (const int story : { stFootnotes, stEndnotes })
        EXPECT_EQ(withoutNumberMarks(test::DescribeStory(*back.doc, story)), test::DescribeStory(*doc, story))
            << story;
}

// ---------------------------------------------------------------------------------------------------
// Bookmarks

TEST_F(DocWriter, BookmarksComeBackWithTheirNamesAndPlaces)
{
    auto doc = FromRtf(
        Rtf("\\pard one {\\*\\bkmkstart outer}two {\\*\\bkmkstart inner}three{\\*\\bkmkend inner}"
            "\\par\\pard four{\\*\\bkmkend outer} {\\*\\bkmkstart empty}{\\*\\bkmkend empty}five\\par"));
    const TSavedDoc saved = SaveDoc(*doc);
    // Names in start order; the starts name their ends by index among the ends in text order.
    const std::vector<uint8_t> starts = saved.TableBlock(330);
    ASSERT_EQ(starts.size(), 4u * 4 + 3 * 4);
    EXPECT_EQ(U32(starts, 0), 4u);
    EXPECT_EQ(U32(starts, 4), 8u);
    EXPECT_EQ(U32(starts, 12), U32(saved.main, 76)) << "the last CP";
    EXPECT_EQ(U32(starts, 16), 1u) << "outer ends second";
    EXPECT_EQ(U32(starts, 20), 0u) << "inner ends first";
    test::TLoaded back = test::LoadMemory(saved.file, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::DescribeStory(*back.doc, stMain), test::DescribeStory(*doc, stMain));
}

// Bookmarks inside notes are kept too: real documents with one, read through the load method, saved as
// DOC and read back, keep every bookmark with its name in its story.
class DocWriterNoteBookmarks : public DocWriter, public ::testing::WithParamInterface<const char*> { };

std::vector<std::pair<int, std::u16string>> BookmarksByStory(const TDoc& doc)
{
    std::vector<std::pair<int, std::u16string>> out;
    for (const int story : { stMain, stFootnotes, stEndnotes })
        for (int32_t p = doc.FirstParOfStory(story); p >= 0 && p <= doc.LastParOfStory(story); ++p) {
            TContentReader reader(doc.ParAt(p)->Content);
            TContentItem item;
            while (reader.Next(item))
                if (item.IsCode && item.Entry.Code == pcMarkStart)
                    if (const TField* mark = MarkOfHandle(item.Entry.Value); mark && mark->Kind == mkBookmark)
                        out.emplace_back(story, mark->Text);
        }
    return out;
}

TEST_P(DocWriterNoteBookmarks, BookmarkInANoteComesBack)
{
    test::TLoaded source = test::LoadFile(test::CorpusDir() / GetParam());
    ASSERT_TRUE(source.ok);
    const auto before = BookmarksByStory(*source.doc);
    ASSERT_TRUE(std::any_of(before.begin(), before.end(), [](const auto& b) { return b.first != stMain; }));
    const TSavedDoc saved = SaveDoc(*source.doc);
    test::TLoaded back = test::LoadMemory(saved.file, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(BookmarksByStory(*back.doc), before);
}

INSTANTIATE_TEST_SUITE_P(Corpus, DocWriterNoteBookmarks,
    ::testing::Values(
        "pandoc/docx/notes.docx", "pandoc/docx/link_in_notes.docx", "libreoffice/rtf/sdt_in_footnote.rtf"));

// WordArt read from RTF, DOC (both written by another program from the RTF) or DOCX stands in the
// text as a drawing of its words; saved as DOC it stays a picture where it stood and comes back.
struct TWordArtCase {
    const char* file; // under the source tree's tests/ or, with "corpus:", the corpus
    int wordArt; // WordArt shapes in the file
    const char* text; // the words of the first
};

class DocWriterWordArt : public DocWriter, public ::testing::WithParamInterface<TWordArtCase> { };

std::filesystem::path WordArtFile(const std::string& name)
{
    return name.rfind("corpus:", 0) == 0 ? test::CorpusDir() / name.substr(7)
                                         : std::filesystem::path(VEL_SOURCE_DIR) / "tests" / name;
}

TEST_P(DocWriterWordArt, StaysAPictureThroughADocSave)
{
    const TWordArtCase& c = GetParam();
    const std::filesystem::path source = temp.Path() / WordArtFile(c.file).filename();
    std::filesystem::copy_file(WordArtFile(c.file), source);
    test::TLoaded loaded = test::LoadFile(source);
    ASSERT_TRUE(loaded.ok);
    const auto pictures = test::PicturesInText(*loaded.doc);
    std::vector<std::string> drawings;
    for (const test::TFoundPicture& picture : pictures)
        if (picture.shape->Graphic->PictureKind == pkSvg) {
            const std::vector<uint8_t> svg = test::DataFileBytes(*picture.shape->Graphic);
            drawings.emplace_back(svg.begin(), svg.end());
        }
    ASSERT_EQ(int(drawings.size()), c.wordArt);
    EXPECT_NE(drawings.front().find(std::string(">") + c.text + "<"), std::string::npos) << drawings.front();

    const std::filesystem::path saved = temp.Path() / "saved.doc";
    ASSERT_EQ(test::SaveToFile(*loaded.doc, saved, kDocFormat), 0);
    test::TLoaded back = test::LoadFile(saved);
    ASSERT_TRUE(back.ok);
    const auto kept = test::PicturesInText(*back.doc);
    ASSERT_EQ(kept.size(), pictures.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].floating, pictures[i].floating) << i;
        EXPECT_NE(kept[i].shape->Graphic->PictureKind, pkNone) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DocWriterWordArt,
    ::testing::Values(TWordArtCase { "formats/import/rtf/data/wordart.rtf", 1, "Velmoria Art" },
        TWordArtCase { "formats/import/doc/data/wordart.doc", 1, "Velmoria Art" },
        TWordArtCase { "corpus:poi/WordWithAttachments.docx", 3, "My Text Here" }));

// Manager, company, category, version, pages, words, characters and characters with spaces.
std::string InformationOf(const TDoc& doc)
{
    const TDocProperties& p = doc.Properties;
    return Utf16ToUtf8(p.Manager) + "|" + Utf16ToUtf8(p.Company) + "|" + Utf16ToUtf8(p.Category) + "|"
        + std::to_string(p.Revision) + "|" + std::to_string(p.Pages) + "|" + std::to_string(p.Words) + "|"
        + std::to_string(p.Characters) + "|" + std::to_string(p.CharactersWithSpaces);
}

// The document information a DOC carries comes back in the slots the other readers fill: manager,
// company, category, version and the statistics, written by us or by another program.
TEST_F(DocWriter, DocumentInformationComesBack)
{
    auto doc = FromRtf(Rtf("\\pard text\\par"));
    // As the properties dialog sets them.
    TDocProperties& set = doc->Properties;
    set.Manager = u"Ann Boss";
    set.Company = u"Velmoria Works";
    set.Category = u"Reports";
    set.Revision = 7;
    set.Pages = 3;
    set.Words = 120;
    set.Characters = 600;
    set.CharactersWithSpaces = 720;
    const TSavedDoc saved = SaveDoc(*doc);
    test::TLoaded back = test::LoadMemory(saved.file, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(InformationOf(*back.doc), "Ann Boss|Velmoria Works|Reports|7|3|120|600|720");

    test::TLoaded other = test::LoadFile(test::CorpusDir() / "poi" / "Bug45473.doc");
    ASSERT_TRUE(other.ok);
    EXPECT_EQ(InformationOf(*other.doc), "|IBM||12|1|74|427|500");
}

// The company of DOC files by other programs, wherever their document summary keeps it: a Word 6.0/95
// file, a set in the Mac Roman code page, one in UTF-8 (code page -535) and one in Windows-1251.
struct TCompanyCase {
    const char* file; // under the corpus's poi folder
    const char* company;
};

class DocCompany : public test::EngineTest, public ::testing::WithParamInterface<TCompanyCase> { };

TEST_P(DocCompany, IsRead)
{
    test::TLoaded loaded = test::LoadFile(test::CorpusDir() / "poi" / GetParam().file);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(Utf16ToUtf8(loaded.doc->Properties.Company), GetParam().company);
}

INSTANTIATE_TEST_SUITE_P(Corpus, DocCompany,
    ::testing::Values(TCompanyCase { "Word6_sections2.doc", "SPI" },
        TCompanyCase {
            "cap.stanford.edu_profiles_viewbiosketch_facultyid=4009&name=m_maciver.doc", "DHHS/PHS/NIH" },
        TCompanyCase { "Bug34898.doc", "BEB" }, TCompanyCase { "Bug49933.doc", "Aскат М" }),
    [](const auto& info) { return std::to_string(info.index); });

// ---------------------------------------------------------------------------------------------------
// Fields

TEST_F(DocWriter, PageFieldWritesItsThreeMarksToTheFieldTable)
{
    auto doc = FromRtf(Rtf("\\pard Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} end\\par"));
    const TSavedDoc saved = SaveDoc(*doc);
    // "Page " 0x13 " PAGE " 0x14 "1" 0x15 " end" 0x0D
    const std::vector<uint8_t> plc = saved.TableBlock(282);
    ASSERT_EQ(plc.size(), 4u * 4 + 3 * 2);
    EXPECT_EQ(U32(plc, 0), 5u);
    EXPECT_EQ(U32(plc, 4), 12u);
    EXPECT_EQ(U32(plc, 8), 14u);
    EXPECT_EQ(U32(plc, 12), U32(saved.main, 76)) << "ccpText";
    EXPECT_EQ(Slice(plc, 16, 6), Bytes({ 0x13, 33, 0x14, 0xFF, 0x15, 0x80 }));
    test::TLoaded back = test::LoadMemory(saved.file, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*doc));
    EXPECT_EQ(test::DescribeStory(*back.doc, stMain), test::DescribeStory(*doc, stMain));
}

TEST_F(DocWriter, FieldOverParagraphsStaysAFieldWithTheirStyles)
{
    auto doc
        = FromRtf(Rtf("\\pard before {\\field{\\*\\fldinst TOC \\\\o \"1-3\"}{\\fldrslt \\pard\\s1 One\\par "
                      "\\pard\\s0 Two}}\\par\\pard Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par"));
    const TSavedDoc saved = SaveDoc(*doc);
    // Both are fields of the file: the table of contents' begin, separator and end lie in different
    // paragraphs.
    const std::vector<uint8_t> plc = saved.TableBlock(282);
    ASSERT_EQ(plc.size(), 7u * 4 + 6 * 2);
    EXPECT_EQ(
        Slice(plc, 28, 12), Bytes({ 0x13, 13, 0x14, 0xFF, 0x15, 0x80, 0x13, 33, 0x14, 0xFF, 0x15, 0x80 }));
    test::TLoaded back = test::LoadMemory(saved.file, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*doc));
    // The table of contents keeps its text and paragraphs without its field marks; the page number
    // stays a field.
    EXPECT_EQ(test::DescribeStory(*back.doc, stMain), test::DescribeStory(*doc, stMain));
}

// An IF that compares a PAGE keeps the PAGE as a field of its own, nested in the instruction, so that
// every page (a footer's "odd"/"even") evaluates it anew instead of keeping page 1's result.
TEST_F(DocWriter, NestedFieldIsWrittenAsAFieldInTheInstruction)
{
    auto doc = FromRtf(Rtf("\\pard {\\field{\\*\\fldinst IF {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} = 1 "
                           "\"odd\" \"even\"}{\\fldrslt odd}}\\par"));
    const TField* original = nullptr;
    for (const auto& mark : doc->Marks)
        if (mark && mark->Kind == mkField && mark->FieldType == ftIf)
            original = mark.get();
    ASSERT_NE(original, nullptr);
    ASSERT_NE(original->Text.find(u"\x13PAGE"), std::u16string::npos) << "the reader keeps the nested PAGE";
    const TSavedDoc saved = SaveDoc(*doc);
    // IF's begin, PAGE's begin, separator and end (nested, with a separator), IF's separator and end.
    const std::vector<uint8_t> plc = saved.TableBlock(282);
    ASSERT_EQ(plc.size(), 7u * 4 + 6 * 2);
    EXPECT_EQ(
        Slice(plc, 28, 12), Bytes({ 0x13, 7, 0x13, 33, 0x14, 0xFF, 0x15, 0xC0, 0x14, 0xFF, 0x15, 0x80 }));
    test::TLoaded back = test::LoadMemory(saved.file, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*doc));
    std::vector<std::u16string> instructions;
    for (const auto& mark : back.doc->Marks)
        if (mark && mark->Kind == mkField)
            instructions.push_back(mark->Text);
    EXPECT_EQ(instructions, std::vector<std::u16string>({ original->Text }));
}

TEST_F(DocWriter, IndexEntryIsHiddenTextOutsideTheFieldTable)
{
    auto doc = FromRtf(Rtf("\\pard word{\\field{\\*\\fldinst XE \"word\"}{\\fldrslt }} end\\par"));
    const TSavedDoc saved = SaveDoc(*doc);
    EXPECT_EQ(U32(saved.main, 282 + 4), 0u);
    test::TLoaded back = test::LoadMemory(saved.file, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*doc));
}

// ---------------------------------------------------------------------------------------------------
// File structure

struct FibCase {
    const char* name;
    size_t offset;
    int bits; // 16 or 32
    uint32_t value;
};

class DocWriterFib : public test::EngineTest, public ::testing::WithParamInterface<FibCase> { };

TEST_P(DocWriterFib, HoldsTheFixedField)
{
    auto doc = FromRtf(Rtf("\\pard\\plain Hello\\par"));
    const TSavedDoc saved = SaveDoc(*doc);
    ASSERT_GE(saved.main.size(), 1536u);
    const FibCase& c = GetParam();
    EXPECT_EQ(c.bits == 16 ? U16(saved.main, c.offset) : U32(saved.main, c.offset), c.value);
}

INSTANTIATE_TEST_SUITE_P(Fields, DocWriterFib,
    ::testing::Values(FibCase { "wIdent", 0, 16, 0xA5EC }, FibCase { "nFib", 2, 16, 193 },
        FibCase { "lid", 6, 16, 1033 }, FibCase { "Flags", 10, 16, 0x1200 },
        FibCase { "nFibBack", 12, 16, 101 }, FibCase { "fcMin", 24, 32, 1536 },
        FibCase { "fcMac", 28, 32, 1536 + 6 }, FibCase { "csw", 32, 16, 14 }, FibCase { "cslw", 62, 16, 22 },
        FibCase { "ccpText", 76, 32, 6 }, FibCase { "ccpFtn", 80, 32, 0 }, FibCase { "ccpHdd", 84, 32, 0 },
        FibCase { "ccpEdn", 96, 32, 0 }, FibCase { "cpnBteLvc", 140, 32, 1 },
        FibCase { "cbRgFcLcb", 152, 16, 164 }, FibCase { "OldVersionBlock", 1018, 32, 0x00D90002 },
        FibCase { "cswNew", 1466, 16, 2 }, FibCase { "nFibNew", 1468, 16, 0x010C }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocWriter, MainStreamSizeAndTablesAreRecorded)
{
    auto doc = FromRtf(Rtf("\\pard\\plain Hello\\par"));
    const TSavedDoc saved = SaveDoc(*doc);
    EXPECT_EQ(U32(saved.main, 64), saved.main.size()) << "cbMac";
    // Style sheet, character and paragraph bin tables, the piece table, fonts, DOP and strings.
    for (const size_t pair : { 162u, 250u, 258u, 418u, 274u, 402u, 410u, 842u })
        EXPECT_GT(U32(saved.main, pair + 4), 0u) << "the pair at " << pair << " is empty";
    EXPECT_EQ(U32(saved.main, 402 + 4), 500u) << "lcbDop";
}

struct EncodingCase {
    const char* name;
    std::string body; // RTF of the main text
    bool eightBit;
};

class DocWriterEncoding : public test::EngineTest, public ::testing::WithParamInterface<EncodingCase> { };

// The text is 8-bit when every character of the document fits Windows-1252, whatever range is
// saved; the single piece says which.
TEST_P(DocWriterEncoding, IsDecidedOverTheWholeDocument)
{
    const EncodingCase& c = GetParam();
    auto doc = FromRtf(Rtf(c.body));
    // Only the first paragraph is saved; the second still decides the encoding.
    TTextRange first;
    MakeRange(0, 0, 0, doc->ParAt(0)->CharCount, first);
    const TSavedDoc saved(test::SaveToMemory(*doc, kDocFormat, 0, 0, {}, &first));
    ASSERT_TRUE(saved.ok);
    const std::vector<uint8_t> clx = saved.TableBlock(418);
    ASSERT_EQ(clx.size(), 21u);
    EXPECT_EQ(clx[0], 2);
    EXPECT_EQ(U32(clx, 1), 16u);
    EXPECT_EQ(U32(clx, 5), 0u);
    const uint32_t cps = U32(clx, 9);
    EXPECT_EQ(U32(clx, 15), c.eightBit ? 0x40000C00u : 1536u);
    EXPECT_EQ(U32(saved.main, 28) - 1536, cps * (c.eightBit ? 1 : 2)) << "fcMac";
    EXPECT_EQ(saved.main[1536], 'a');
}

INSTANTIATE_TEST_SUITE_P(Texts, DocWriterEncoding,
    ::testing::Values(EncodingCase { "AsciiAndEAcute", "\\pard a\\u233?\\par\\pard b\\par", true },
        EncodingCase { "EuroSign", "\\pard a\\par\\pard \\u8364?\\par", true },
        EncodingCase { "CyrillicOutsideTheRange", "\\pard a\\par\\pard \\u1046?\\par", false }),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------
// Round trips through our reader

TEST_F(DocWriter, OurReaderReadsBackTextFormatsAndStyles)
{
    auto doc = FromRtf(
        Rtf("\\pard\\plain\\s1\\b\\fs32 Title\\par"
            "\\pard\\plain\\qc\\li720\\sb120 plain {\\b bold} {\\i\\f1 courier} {\\cf1\\ul under}\\par"
            "\\pard\\plain caf\\u233? \\u8364? tab\\tab end\\line next\\par"));
    const std::string bytes = test::SaveToMemory(*doc, kDocFormat);
    test::TLoaded back = test::LoadMemory(bytes, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*doc));
    EXPECT_EQ(test::DescribeStory(*back.doc, stMain), test::DescribeStory(*doc, stMain));
    const TPar& heading = *back.doc->ParAt(0);
    EXPECT_EQ((*back.doc->Styles)[heading.Format.Get(ppStyle)].BuiltInId, 1);
    const TPar& second = *back.doc->ParAt(1);
    EXPECT_EQ(second.Format.Get(ppAlignment), 1);
    EXPECT_EQ(second.Format.Get(ppLeftIndent), 720);
    EXPECT_EQ(second.Format.Get(ppSpaceBefore), 120);
}

TEST_F(DocWriter, SectionsComeBackWithTheirPageSetup)
{
    auto doc = FromRtf(Rtf("\\paperw12240\\paperh15840\\margl1440\\pard one\\par\\sect\\sectd\\sbknone"
                           "\\lndscpsxn\\pgwsxn15840\\pghsxn12240\\marglsxn720\\pard two\\par"));
    ASSERT_EQ(doc->Sections.size(), 2u);
    test::TLoaded back = test::LoadMemory(test::SaveToMemory(*doc, kDocFormat), kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*doc));
    ASSERT_EQ(back.doc->Sections.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const TPageParams& want = doc->Sections[i]->PageSetup;
        const TPageParams& got = back.doc->Sections[i]->PageSetup;
        EXPECT_EQ(got.PageWidth, want.PageWidth) << i;
        EXPECT_EQ(got.PageHeight, want.PageHeight) << i;
        EXPECT_EQ(got.LeftMargin, want.LeftMargin) << i;
        EXPECT_EQ(got.PageFlag, want.PageFlag) << i;
    }
    EXPECT_EQ(back.doc->Sections[0]->SectionFormat.BreakKind, doc->Sections[0]->SectionFormat.BreakKind);
}

// A drop cap is a framed paragraph of its own in the file; our reader makes it a drop cap again.
TEST_F(DocWriter, DropCapIsAFrameParagraphAndComesBack)
{
    auto doc = test::EmptyDoc();
    doc->Styles->EnsureBuiltInStyles();
    auto mark = NewMark(uint8_t(mkDropCap));
    auto settings = std::make_unique<TDropCapSettings>();
    settings->Values[0] = 1 | (3 << 8) | (144 << 16);
    settings->Values[1] = -720;
    mark->OwnedData = std::move(settings);
    TField* dropCap = doc->AddMark(std::move(mark));
    TPar* par = &test::TDocBuilder(*doc).Par(u"", { .end = test::TParEnd::None });
    par->AppendCode(pcMarkStart, dropCap->Handle());
    par->AppendText(u"O");
    par->AppendCode(pcMarkEnd, dropCap->Handle());
    par->AppendText(u"nce upon a time");
    par->AppendCode(pcSpecialChar, scParEnd);

    const TSavedDoc saved = SaveDoc(*doc);
    ASSERT_GE(saved.main.size(), 1536u + 18);
    EXPECT_EQ(std::string(saved.main.begin() + 1536, saved.main.begin() + 1554), "O\rnce upon a time\r");
    test::TLoaded back = test::LoadMemory(saved.file, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), (std::vector<std::string> { "Once upon a time<2>" }));
    const TField* readBack = DropCapOfPar(*back.doc, 0);
    ASSERT_NE(readBack, nullptr);
    const auto* readSettings = dynamic_cast<const TDropCapSettings*>(readBack->OwnedData.get());
    ASSERT_NE(readSettings, nullptr);
    EXPECT_EQ(readSettings->Type(), 1);
    EXPECT_EQ(readSettings->LineCount(), 3);
    EXPECT_EQ(readSettings->Distance(), 144);
}

TEST_F(DocWriter, UnicodeTextComesBack)
{
    auto doc = FromRtf(Rtf("\\pard \\u1046?\\u1078? \\u26085?\\u26412? \\u945?\\par"));
    test::TLoaded back = test::LoadMemory(test::SaveToMemory(*doc, kDocFormat), kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*doc));
}

// ---------------------------------------------------------------------------------------------------
// Inline pictures

std::vector<uint8_t> StoredBytes(const TShape& shape)
{
    std::string bytes;
    std::error_code ec;
    if (!shape.Graphic || !ReadFileBytes(shape.Graphic->FileName, bytes, ec))
        return {};
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<const TShape*> InlinePictures(const TDoc& doc)
{
    std::vector<const TShape*> shapes;
    for (int32_t p = 0; p < doc.ParCount(); ++p) {
        TContentReader reader(doc.ParAt(p)->Content);
        TContentItem item;
        while (reader.Next(item))
            if (item.IsCode && item.Entry.Code == pcShape)
                if (const TShape* shape = ShapeOfHandle(item.Entry.Value))
                    shapes.push_back(shape);
    }
    return shapes;
}

// A small PNG picture as an RTF picture group of the given goal size (twips).
std::string PngPicture(int32_t width, int32_t height, std::string_view more = {})
{
    TBitmap bitmap(3, 2);
    bitmap.Fill(0xFF2060A0u);
    bitmap.SetPixel(1, 1, 0xFFFFFFFFu);
    std::string hex;
    static const char kDigits[] = "0123456789abcdef";
    for (const uint8_t b : EncodePng(bitmap)) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return "{\\pict\\pngblip\\picwgoal" + std::to_string(width) + "\\pichgoal" + std::to_string(height)
        + std::string(more) + " " + hex + "}";
}

// Where the picture character's run points in the data stream: the operand of its location sprm.
uint32_t PictureLocation(const TSavedDoc& saved)
{
    const std::vector<uint8_t> chpx = saved.main;
    for (size_t at = 0; at + 6 <= chpx.size(); ++at)
        if (U16(chpx, at) == 0x6A03 && at + 8 <= chpx.size() && U16(chpx, at + 6) == 0x0855)
            return U32(chpx, at + 2);
    return 0xFFFFFFFFu;
}

class DocWriterPictures : public test::ImportTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(DocWriterPictures, ComeBackThroughOurReaderWithTheirBytesSizeAndScale)
{
    test::TLoaded source = test::LoadFile(test::CorpusDir() / GetParam());
    ASSERT_TRUE(source.ok);
    const std::vector<const TShape*> want = InlinePictures(*source.doc);
    ASSERT_FALSE(want.empty());
    test::TLoaded back = test::LoadMemory(test::SaveToMemory(*source.doc, kDocFormat), kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*source.doc));
    const std::vector<const TShape*> got = InlinePictures(*back.doc);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const TShapeProps& a = want[i]->Props;
        const TShapeProps& b = got[i]->Props;
        // The shown size comes back; a picture too large for the file's header comes back at the
        // largest size it holds with a larger scale, to within the scale's one-percent steps.
        EXPECT_NEAR(
            b.NaturalWidth * b.ScaleX / 100, a.NaturalWidth * a.ScaleX / 100, b.NaturalWidth / 100 + 1)
            << i;
        EXPECT_NEAR(
            b.NaturalHeight * b.ScaleY / 100, a.NaturalHeight * a.ScaleY / 100, b.NaturalHeight / 100 + 1)
            << i;
        const uint8_t kind = want[i]->Graphic->PictureKind;
        if (kind == pkPng || kind == pkJpeg) {
            // The stored picture comes back whole: not a byte short, not a byte more.
            EXPECT_EQ(got[i]->Graphic->PictureKind, kind) << i;
            EXPECT_EQ(StoredBytes(*got[i]), StoredBytes(*want[i])) << i;
        } else {
            EXPECT_EQ(got[i]->Graphic->PictureKind, pkPng) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, DocWriterPictures,
    ::testing::Values("pandoc/rtf/image.rtf", "libreoffice/rtf/inline_images.rtf"));

TEST_F(DocWriter, PngPictureComesBackByteForByteAndSetsTheFibFlag)
{
    auto doc = FromRtf(Rtf("\\pard before " + PngPicture(1440, 960) + " after\\par"));
    ASSERT_EQ(InlinePictures(*doc).size(), 1u);
    const TSavedDoc saved = SaveDoc(*doc);
    EXPECT_TRUE(U16(saved.main, 10) & (1u << 3)) << "fHasPic";
    ASSERT_FALSE(saved.data.empty());
    const uint32_t at = PictureLocation(saved);
    ASSERT_LT(at, saved.data.size());
    EXPECT_EQ(U16(saved.data, at + 4), 68u) << "cbHeader";
    EXPECT_EQ(U16(saved.data, at + 6), 100u) << "a drawing record follows";
    EXPECT_EQ(U32(saved.data, at), saved.data.size() - at) << "lcb spans the whole block";

    test::TLoaded back = test::LoadMemory(saved.file, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*doc));
    const auto pictures = InlinePictures(*back.doc);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(StoredBytes(*pictures[0]), StoredBytes(*InlinePictures(*doc)[0]));
}

struct TGoalCase {
    int32_t Width, Height;
    std::string Scale; // RTF scale keywords
    uint16_t GoalW, GoalH, ScaleX, ScaleY;
};

class DocWriterPictureGoal : public test::EngineTest, public ::testing::WithParamInterface<TGoalCase> { };

TEST_P(DocWriterPictureGoal, HeaderHoldsTheGoalAndScales)
{
    const TGoalCase& c = GetParam();
    auto doc = FromRtf(Rtf("\\pard " + PngPicture(c.Width, c.Height, c.Scale) + "\\par"));
    const TSavedDoc saved = SaveDoc(*doc);
    const uint32_t at = PictureLocation(saved);
    ASSERT_LT(at + 68, saved.data.size());
    EXPECT_EQ(U16(saved.data, at + 28), c.GoalW);
    EXPECT_EQ(U16(saved.data, at + 30), c.GoalH);
    EXPECT_EQ(U16(saved.data, at + 32), c.ScaleX);
    EXPECT_EQ(U16(saved.data, at + 34), c.ScaleY);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DocWriterPictureGoal,
    ::testing::Values(TGoalCase { 2880, 1440, "", 2880, 1440, 1000, 1000 },
        TGoalCase { 2880, 1440, "\\picscalex50\\picscaley75", 2880, 1440, 500, 750 },
        // Too large for the header: stored at the largest goal, the scale raised to keep the size.
        TGoalCase { 40000, 20000, "", 31680, 15840, 1262, 1262 },
        TGoalCase { 20000, 40000, "\\picscalex50\\picscaley50", 15840, 31680, 631, 631 }));

std::vector<const TShape*> FloatingPictures(const TDoc& doc)
{
    std::vector<const TShape*> shapes;
    for (const auto& shape : doc.Shapes)
        if (shape && shape->Props.WrapKind != wkInline)
            shapes.push_back(shape.get());
    return shapes;
}

TEST_F(DocWriter, FloatingPictureComesBackWithItsPlaceWrapAndBytes)
{
    auto doc = FromRtf(
        Rtf("\\pard before {\\shp{\\*\\shpinst\\shpleft720\\shptop360\\shpright2160\\shpbottom1320"
            "\\shpwr2\\shpwrk1\\shpbxcolumn\\shpbypara{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv "
            + PngPicture(1440, 960) + "}}}} after\\par"));
    const auto want = FloatingPictures(*doc);
    ASSERT_EQ(want.size(), 1u);
    const TSavedDoc saved = SaveDoc(*doc);

    // One drawing of one picture: the group's ids, the drawing's count and last id.
    const std::vector<uint8_t> drawing = saved.TableBlock(554);
    ASSERT_GT(drawing.size(), 48u);
    EXPECT_EQ(U16(drawing, 2), 0xF000u);
    EXPECT_EQ(U16(drawing, 10), 0xF006u);
    EXPECT_EQ(Slice(drawing, 16, 24),
        Bytes({ 0, 0x10, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0 }));
    const std::vector<uint8_t> fdg = { 0x10, 0x00, 0x08, 0xF0, 8, 0, 0, 0, 2, 0, 0, 0, 0x02, 0x04, 0, 0 };
    EXPECT_NE(std::search(drawing.begin(), drawing.end(), fdg.begin(), fdg.end()), drawing.end());

    test::TLoaded back = test::LoadMemory(saved.file, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*doc));
    const auto got = FloatingPictures(*back.doc);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->Props.WrapKind, want[0]->Props.WrapKind);
    EXPECT_EQ(got[0]->Props.WrapSide, want[0]->Props.WrapSide);
    EXPECT_EQ(got[0]->Props.PositionRect, want[0]->Props.PositionRect);
    EXPECT_EQ(got[0]->Props.GetProp(spPosRelH), want[0]->Props.GetProp(spPosRelH));
    EXPECT_EQ(got[0]->Props.GetProp(spPosRelV), want[0]->Props.GetProp(spPosRelV));
    EXPECT_EQ(StoredBytes(*got[0]), StoredBytes(*want[0]));
}

TEST(DocWriterBlip, RecordLengthCountsTheIdentifierAndTag)
{
    docwrite::TDocBlip blip;
    blip.Data = { 0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3 };
    blip.Type = docwrite::kBlipJpeg;
    std::vector<uint8_t> out;
    docwrite::PutBlipRecord(blip, out);
    EXPECT_EQ(U16(out, 0), 0x46A0u);
    EXPECT_EQ(U16(out, 2), 0xF01Du);
    EXPECT_EQ(U32(out, 4), blip.Data.size() + 17);
    EXPECT_EQ(out.size(), 8 + 17 + blip.Data.size());
}

TEST_F(DocWriter, PictureThatCannotBeReadIsSavedAsThePlaceholder)
{
    auto doc = FromRtf(Rtf("\\pard x" + PngPicture(1440, 1440) + "y\\par"));
    TShape* shape = const_cast<TShape*>(InlinePictures(*doc)[0]);
    std::error_code ec;
    std::filesystem::remove(shape->Graphic->FileName, ec); // the picture's data is gone
    shape->Graphic->SetUnloaded(true);
    test::TLoaded back = test::LoadMemory(test::SaveToMemory(*doc, kDocFormat), kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*doc));
    ASSERT_EQ(InlinePictures(*back.doc).size(), 1u);
    EXPECT_EQ(InlinePictures(*back.doc)[0]->Props.NaturalWidth, 1440);
}

TEST_F(DocWriter, DocumentPropertiesComeBack)
{
    auto doc = FromRtf(Rtf("{\\info{\\title A title}{\\subject A subject}{\\author Ann Author}"
                           "{\\keywords one two}{\\doccomm Notes}}\\pard x\\par"));
    test::TLoaded back = test::LoadMemory(test::SaveToMemory(*doc, kDocFormat), kDocFormat, true);
    ASSERT_TRUE(back.ok);
    const TDocProperties& p = back.doc->Properties;
    EXPECT_EQ(p.Title, u"A title");
    EXPECT_EQ(p.Subject, u"A subject");
    EXPECT_EQ(p.Author, u"Ann Author");
    EXPECT_EQ(p.Keywords, u"one two");
    EXPECT_EQ(p.Comments, u"Notes");
}

// The oldest version that may read the file: ours, and the other office suites tried, read the
// file alike whether it says 101 (what the writer puts) or 0x00BF (what the format's owner writes).
class DocWriterFibBack : public test::EngineTest, public ::testing::WithParamInterface<uint16_t> { };

TEST_P(DocWriterFibBack, IsReadEitherWay)
{
    auto doc = FromRtf(Rtf("\\pard one\\par\\pard two\\par"));
    std::string bytes = test::SaveToMemory(*doc, kDocFormat);
    const size_t fib = bytes.find(std::string("\xEC\xA5\xC1\x00", 4));
    ASSERT_NE(fib, std::string::npos);
    bytes[fib + 12] = char(GetParam() & 0xFF);
    bytes[fib + 13] = char(GetParam() >> 8);
    test::TLoaded back = test::LoadMemory(bytes, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*doc));
}

INSTANTIATE_TEST_SUITE_P(Values, DocWriterFibBack, ::testing::Values(uint16_t(101), uint16_t(0x00BF)));

// ---------------------------------------------------------------------------------------------------
// Runs and their pages

TEST(DocFkp, EqualCharacterPropertiesShareOneBlockPerPage)
{
    TFkpWriter pages(false);
    const std::vector<uint8_t> bold = Bytes({ 0x35, 0x08, 0x01 });
    for (uint32_t i = 0; i < 200; ++i)
        pages.AddRun(1536 + 2 * i, 1536 + 2 * i + 2,
            i % 2 ? std::span<const uint8_t>(bold) : std::span<const uint8_t>());
    pages.Finish();
    // 9 bytes for the first run, 5 for each later one, 4 for the shared block at 506: 100 runs.
    ASSERT_EQ(pages.Pages().size(), 2u);
    const auto& page = pages.Pages()[0];
    const size_t runs = page[511];
    EXPECT_EQ(runs, 100u);
    EXPECT_EQ(pages.Pages()[1][511], 100u);
    // Runs without properties point nowhere; the others share the block at the top of the page.
    EXPECT_EQ(page[4 * (runs + 1)], 0);
    const uint8_t offset = page[4 * (runs + 1) + 1];
    EXPECT_EQ(offset * 2, 506);
    EXPECT_EQ(Slice(std::vector<uint8_t>(page.begin(), page.end()), 506, 4), Bytes({ 3, 0x35, 0x08, 0x01 }));
    for (size_t r = 1; r < runs; r += 2)
        EXPECT_EQ(page[4 * (runs + 1) + r], offset);
    EXPECT_EQ(pages.PageFcs().front(), 1536u);
    EXPECT_EQ(pages.PageFcs().back(), 1536u + 400);
}

TEST(DocFkp, ParagraphBlocksAreWordSizedAndShared)
{
    TFkpWriter pages(true);
    const std::vector<uint8_t> props = Bytes({ 0x00, 0x00, 0x03, 0x24, 0x01 }); // istd 0, centred
    for (uint32_t i = 0; i < 3; ++i)
        pages.AddRun(1536 + 10 * i, 1546 + 10 * i, props);
    pages.Finish();
    ASSERT_EQ(pages.Pages().size(), 1u);
    const std::vector<uint8_t> page(pages.Pages()[0].begin(), pages.Pages()[0].end());
    EXPECT_EQ(page[511], 3);
    const size_t bx = 4 * 4;
    EXPECT_EQ(page[bx], page[bx + 13]);
    EXPECT_EQ(page[bx], page[bx + 26]);
    // The long form: 0, the size in words, the istd and properties padded to a word.
    EXPECT_EQ(Slice(page, page[bx] * 2u, 8), Bytes({ 0, 3, 0x00, 0x00, 0x03, 0x24, 0x01, 0 }));
}

TEST_F(DocWriter, HugeParagraphPropertiesMoveToTheDataStreamAndAreShared)
{
    auto doc = FromRtf(Rtf("\\pard a\\par\\pard b\\par"));
    TDocSavingOptions options;
    options.Format = kDocFormat;
    options.Range = MainTextRange(*doc);
    TDocSaveState state(*doc, options, {});
    CollectSaveTables(state);
    TDocWriter writer(state);
    writer.Prepare();
    std::vector<uint8_t> block = { 0x0F, 0x00 };
    for (int i = 0; i < 170; ++i)
        block.insert(block.end(), { 0x06, 0x24, 0x01 }); // keep with next, many times
    const std::vector<uint8_t> first = writer.PlaceParagraphProps(block);
    const std::vector<uint8_t> second = writer.PlaceParagraphProps(block);
    EXPECT_EQ(first, Bytes({ 0x0F, 0x00, 0x46, 0x66, 0, 0, 0, 0 }));
    EXPECT_EQ(second, first) << "an equal block shares its place";
    ASSERT_EQ(writer.data_.Size(), 2 + block.size() - 2);
    EXPECT_EQ(U16(writer.data_.Bytes(), 0), block.size() - 2);
    // A block that fits its page stays there.
    const std::vector<uint8_t> small = { 0x00, 0x00, 0x06, 0x24, 0x01 };
    EXPECT_EQ(writer.PlaceParagraphProps(small), small);
}

// ---------------------------------------------------------------------------------------------------
// Property encoding

struct CharCase {
    const char* name;
    std::vector<std::pair<int, int32_t>> slots;
    std::vector<uint8_t> expected;
};

class DocWriterCharProps : public test::EngineTest, public ::testing::WithParamInterface<CharCase> { };

TEST_P(DocWriterCharProps, EncodeTheSlot)
{
    auto doc = FromRtf(Rtf("\\pard x\\par"));
    TDocSavingOptions options;
    options.Format = kDocFormat;
    options.Range = MainTextRange(*doc);
    TDocSaveState state(*doc, options, {});
    CollectSaveTables(state);
    TDocWriter writer(state);
    writer.Prepare();
    TCharFormat format = UnsetCharFormat();
    for (const auto& [slot, value] : GetParam().slots)
        format[slot] = value;
    TByteBuffer out;
    writer.EncodeCharProps(format, out);
    EXPECT_EQ(out.Bytes(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Slots, DocWriterCharProps,
    ::testing::Values(
        // sprmCIco 6 (red) and sprmCCv with the exact colour.
        CharCase {
            "PureRed", { { csColor, 0x0000FF } }, Bytes({ 0x42, 0x2A, 6, 0x70, 0x68, 0xFF, 0, 0, 0 }) },
        // Dark orange (R 255, G 140): nearest is yellow (7), the exact colour follows.
        CharCase {
            "DarkOrange", { { csColor, 0x008CFF } }, Bytes({ 0x42, 0x2A, 7, 0x70, 0x68, 0xFF, 0x8C, 0, 0 }) },
        CharCase {
            "Automatic", { { csColor, kAutoColor } }, Bytes({ 0x42, 0x2A, 0, 0x70, 0x68, 0, 0, 0, 0xFF }) },
        CharCase { "YellowHighlight", { { csHighlight, 0x00FFFF } }, Bytes({ 0x0C, 0x2A, 7 }) },
        CharCase { "WhiteHighlight", { { csHighlight, 0xFFFFFF } }, Bytes({ 0x0C, 0x2A, 8 }) },
        CharCase { "OrangeHighlightIsShading", { { csHighlight, 0x00A5FF } },
            Bytes({ 0x71, 0xCA, 10, 0, 0, 0, 0xFF, 0xFF, 0xA5, 0, 0, 0, 0 }) },
        CharCase {
            "BoldAndSize", { { csSize, 24 }, { csBold, 1 } }, Bytes({ 0x43, 0x4A, 24, 0, 0x35, 0x08, 1 }) },
        CharCase { "RaisedTwiceTheSlot", { { csVertOffset, 3 } }, Bytes({ 0x45, 0x48, 6, 0 }) },
        // Too wide for the 16-bit operand: the widest value, not its low bits.
        CharCase { "SpacingClamped", { { csSpacing, 40000 } }, Bytes({ 0x40, 0x88, 0xFF, 0x7F }) },
        CharCase { "RaisedClamped", { { csVertOffset, -30000 } }, Bytes({ 0x45, 0x48, 0x00, 0x80 }) },
        CharCase { "Language", { { csLanguage, 1031 } },
            Bytes({ 0x6D, 0x48, 0x07, 0x04, 0x73, 0x48, 0x07, 0x04 }) }),
    [](const auto& info) { return std::string(info.param.name); });

class DocWriterParProps : public DocWriter {
protected:
    void SetUp() override
    {
        DocWriter::SetUp();
        doc = FromRtf(Rtf("\\pard x\\par"));
        options.Format = kDocFormat;
        options.Range = MainTextRange(*doc);
        state = std::make_unique<TDocSaveState>(*doc, options, TSaveSettings {});
        CollectSaveTables(*state);
        writer = std::make_unique<TDocWriter>(*state);
        writer->Prepare();
    }
    std::vector<uint8_t> Encode(const TParFormat& format, bool styleMode = false)
    {
        TByteBuffer out;
        writer->EncodeParProps(format, out, styleMode);
        return out.Bytes();
    }
    std::unique_ptr<TDoc> doc;
    TDocSavingOptions options;
    std::unique_ptr<TDocSaveState> state;
    std::unique_ptr<TDocWriter> writer;
};

TEST_F(DocWriterParProps, AutomaticSpaceBeforeIs280WithItsFlag)
{
    TParFormat f = UnsetParFormat();
    f.Set(ppSpaceBefore, kAutoSpace);
    EXPECT_EQ(Encode(f), Bytes({ 0x13, 0xA4, 0x18, 0x01, 0x5B, 0x24, 1 }));
}

TEST_F(DocWriterParProps, OutlineLevelOnlyOutsideHeadingStyles)
{
    TParFormat f = UnsetParFormat();
    f.Set(ppOutlineLevel, 3);
    EXPECT_EQ(Encode(f), Bytes({ 0x40, 0x26, 3 }));
    const int32_t heading = doc->Styles->FindByKind(1);
    ASSERT_GE(heading, 0);
    f.Set(ppStyle, heading);
    EXPECT_EQ(Encode(f), Bytes({ 1, 0 })) << "only the istd of Heading 1";
}

TEST_F(DocWriterParProps, ParagraphWithoutStopsTakesBackItsStylesStops)
{
    TTabTable styleTabs;
    AddTabStop(styleTabs, 1440, taLeft, tlNone);
    AddTabStop(styleTabs, 2880, taRight, tlDots);
    (*doc->Styles)[0].ParFormat.Set(ppTabs, TabManager().InternTable(styleTabs));
    writer->Prepare();
    TParFormat f = UnsetParFormat();
    f.Set(ppStyle, 0);
    f.Set(ppTabs, 0);
    EXPECT_EQ(Encode(f), Bytes({ 0, 0, 0x0D, 0xC6, 6, 2, 0xA0, 0x05, 0x40, 0x0B, 0 }));
}

TEST_F(DocWriterParProps, TabChangesStayWithinTheirOperand)
{
    // A chain of three styles with 40 stops each: 120 stops for the last one to take back.
    TStyleList& styles = *doc->Styles;
    int32_t parent = 0;
    for (int s = 0; s < 3; ++s) {
        TTabTable tabs;
        for (int i = 0; i < 40; ++i)
            AddTabStop(tabs, 100 + 1000 * s + 20 * i, taLeft, tlNone);
        TStyle& style = styles.AddStyle();
        style.Name = u"Chain" + std::u16string(1, char16_t(u'A' + s));
        style.BasedOn = parent;
        style.ParFormat.Set(ppTabs, TabManager().InternTable(tabs));
        parent = styles.Count() - 1;
    }
    writer->Prepare();
    TParFormat f = UnsetParFormat();
    f.Set(ppStyle, parent);
    f.Set(ppTabs, styles[parent].ParFormat.Get(ppTabs));
    TByteBuffer operand;
    writer->EncodeTabs(f, operand, true);
    const std::vector<uint8_t>& b = operand.Bytes();
    ASSERT_GE(b.size(), 3u);
    EXPECT_EQ(b.size(), size_t(b[0]) + 1) << "the size byte counts what follows it";
    EXPECT_LE(b.size() - 1, 255u);
    const size_t deleted = b[1];
    EXPECT_LE(deleted, 64u);
    const size_t added = b[2 + 2 * deleted];
    EXPECT_EQ(added, 40u) << "all of the style's own stops";
    EXPECT_EQ(b.size(), 3 + 2 * deleted + 3 * added);
}

TEST_F(DocWriterParProps, HangingListParagraphGainsAListTab)
{
    auto rtf = FromRtf(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23"
        "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\fi-360\\li720}\\listid1}}{\\*\\listoverridetable"
        "{\\listoverride\\listid1\\listoverridecount0\\ls1}}\\pard\\ls1\\fi-360\\li720 item\\par}");
    doc = std::move(rtf);
    state = std::make_unique<TDocSaveState>(*doc, options, TSaveSettings {});
    CollectSaveTables(*state);
    writer = std::make_unique<TDocWriter>(*state);
    writer->Prepare();
    const TParFormat props = writer->ParagraphProps(doc->ParAt(0)->Format);
    const TTabTable* tabs = TabManager().Table(props.Get(ppTabs));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->Count(), 1);
    EXPECT_EQ(TabStopPosition(tabs->Stops[0]), 720);
    EXPECT_EQ(TabStopAlignment(tabs->Stops[0]), 6);
}

// ---------------------------------------------------------------------------------------------------
// Style sheet and fonts

TEST_F(DocWriter, NormalAndHeadingFillTheFixedStyleNumbers)
{
    auto doc = FromRtf(Rtf("\\pard\\s1 Head\\par\\pard\\s0 body\\par"));
    const TSavedDoc saved = SaveDoc(*doc);
    const std::vector<uint8_t> sheet = saved.TableBlock(162);
    ASSERT_GE(sheet.size(), 22u);
    EXPECT_EQ(U16(sheet, 0), 20u) << "cbStshi";
    EXPECT_EQ(U16(sheet, 2), 15u) << "cstd";
    EXPECT_EQ(U16(sheet, 4), 10u);
    EXPECT_EQ(U16(sheet, 8), 105u);
    std::vector<int> filled;
    size_t at = 22;
    for (int istd = 0; istd < 15; ++istd) {
        const size_t size = U16(sheet, at);
        if (size > 0)
            filled.push_back(istd);
        if (istd == 0) {
            EXPECT_EQ(U16(sheet, at + 2), 0x4000u) << "Normal: built-in 0";
        }
        at += 2 + size;
    }
    EXPECT_EQ(filled, (std::vector<int> { 0, 1, 10, 11, 12 }));
    EXPECT_EQ(at, sheet.size());
}

TEST_F(DocWriter, DocumentWithoutStylesStillHasNormal)
{
    auto doc = test::EmptyDoc();
    ASSERT_EQ(doc->Styles->Count(), 0);
    test::TDocBuilder(*doc).Par(u"plain");
    const TSavedDoc saved = SaveDoc(*doc);
    const std::vector<uint8_t> sheet = saved.TableBlock(162);
    ASSERT_GE(sheet.size(), 26u);
    EXPECT_GT(U16(sheet, 22), 0u) << "istd 0 is defined";
    EXPECT_EQ(U16(sheet, 24), 0x4000u) << "as Normal";
    test::TLoaded back = test::LoadMemory(saved.file, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*doc));
}

TEST_F(DocWriter, UserStyleFollowsTheFixedNumbers)
{
    auto doc = FromRtf(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\s5\\sbasedon0\\qc Quote;}}"
        "\\pard\\s5\\qc q\\par}");
    const TSavedDoc saved = SaveDoc(*doc);
    const std::vector<uint8_t> sheet = saved.TableBlock(162);
    EXPECT_EQ(U16(sheet, 2), 16u) << "cstd: istd 15 is the user style";
    size_t at = 22;
    for (int istd = 0; istd < 15; ++istd)
        at += 2 + U16(sheet, at);
    const std::vector<uint8_t> std = Slice(sheet, at + 2, U16(sheet, at));
    EXPECT_EQ(U16(std, 0), 0x0FFEu) << "a user style";
    EXPECT_EQ(U16(std, 2), 1u | 0u << 4) << "paragraph style based on Normal";
    // Name "Quote" then the paragraph properties: its own istd and the centring.
    EXPECT_EQ(U16(std, 10), 5u);
    const size_t upx = 10 + 2 + 10 + 2;
    EXPECT_EQ(Slice(std, upx, 2 + 2 + 6), Bytes({ 8, 0, 15, 0, 0x03, 0x24, 1, 0x61, 0x24, 1 }));
}

TEST_F(DocWriter, FontTableStartsWithTimesAndSymbol)
{
    auto doc = FromRtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard x\\par}");
    const TSavedDoc saved = SaveDoc(*doc);
    const std::vector<uint8_t> table = saved.TableBlock(274);
    ASSERT_GE(table.size(), 4u);
    std::vector<std::u16string> names;
    size_t at = 4;
    for (size_t i = 0; i < U16(table, 0); ++i) {
        const size_t size = table[at] + 1u;
        std::u16string name;
        for (size_t c = at + 40; c + 1 < at + size && U16(table, c) != 0; c += 2)
            name.push_back(char16_t(U16(table, c)));
        names.push_back(name);
        at += size;
    }
    EXPECT_EQ(at, table.size());
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], u"Times New Roman");
    EXPECT_EQ(names[1], u"Symbol");
    EXPECT_EQ(names[2], u"Arial");
}

TEST_F(DocWriter, SymbolFieldsBringTheirFontIntoTheTable)
{
    auto doc = FromRtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard a "
                       "{\\field{\\*\\fldinst SYMBOL 74 \\\\f \"Wingdings\" \\\\s 12}{\\fldrslt J}} b\\par}");
    const TSavedDoc saved = SaveDoc(*doc);
    const std::vector<uint8_t> table = saved.TableBlock(274);
    std::vector<std::u16string> names;
    size_t at = 4;
    for (size_t i = 0; i < U16(table, 0); ++i) {
        std::u16string name;
        for (size_t c = at + 40; U16(table, c) != 0; c += 2)
            name.push_back(char16_t(U16(table, c)));
        names.push_back(name);
        at += table[at] + 1u;
    }
    EXPECT_NE(std::find(names.begin(), names.end(), u"Wingdings"), names.end());
}

TEST_F(DocWriter, LongFontNamesAreCutToFitTheirEntry)
{
    const std::string longName(100, 'F');
    auto doc = FromRtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 " + longName + ";}}\\pard x\\par}");
    const TSavedDoc saved = SaveDoc(*doc);
    const std::vector<uint8_t> table = saved.TableBlock(274);
    size_t at = 4;
    bool found = false;
    for (size_t i = 0; i < U16(table, 0); ++i) {
        const size_t size = table[at] + 1u;
        if (table[at + 40] == 'F') {
            found = true;
            EXPECT_EQ(size, 40u + 2 * 64 + 2);
        }
        at += size;
    }
    EXPECT_TRUE(found);
}

// ---------------------------------------------------------------------------------------------------
// Document settings and properties

TEST_F(DocWriter, DopHoldsZoomTabsAndDates)
{
    auto doc = FromRtf(Rtf("\\deftab360\\pard x\\par"));
    doc->Zoom = 120;
    doc->ZoomMode = 1; // page width
    doc->Properties.CreationTime = 0;
    const TSavedDoc saved = SaveDoc(*doc);
    const std::vector<uint8_t> dop = saved.TableBlock(402);
    ASSERT_EQ(dop.size(), 500u);
    EXPECT_EQ(U16(dop, 82), (120u << 3) | 0x2000u);
    EXPECT_EQ(U16(dop, 10), 360u);
    EXPECT_EQ(U32(dop, 20), 0u) << "no creation time";
    EXPECT_EQ(U16(dop, 410), 0x0012u);
}

TEST_F(DocWriter, AssociatedStringsNameTheAuthorAsLastSaverWhenNoneIsKnown)
{
    auto doc = FromRtf(Rtf("{\\info{\\title T}{\\author Ann}}\\pard x\\par"));
    doc->Properties.Title = std::u16string(300, u't');
    TDocSavingOptions options;
    options.Format = kDocFormat;
    options.Range = MainTextRange(*doc);
    TDocSaveState state(*doc, options, {});
    TDocWriter writer(state);
    writer.Prepare();
    writer.main_.PutZeros(1536); // the FIB records where the strings went
    writer.WriteAssociatedStrings();
    const std::vector<uint8_t>& t = writer.table_.Bytes();
    EXPECT_EQ(U16(t, 0), 0xFFFFu);
    EXPECT_EQ(U16(t, 2), 18u);
    size_t at = 6;
    std::vector<std::u16string> strings;
    for (int i = 0; i < 18; ++i) {
        const size_t n = U16(t, at);
        std::u16string s;
        for (size_t c = 0; c < n; ++c)
            s.push_back(char16_t(U16(t, at + 2 + 2 * c)));
        strings.push_back(s);
        at += 2 + 2 * n;
    }
    EXPECT_EQ(strings[2].size(), 256u) << "cut to 256 characters";
    EXPECT_EQ(strings[6], u"Ann");
    EXPECT_EQ(strings[7], u"Ann");
}

TEST(DocRecords, DttmPacksToTheMinute)
{
    // 2024-02-29 13:45:59.
    const double when = 45351.0 + (13 * 3600 + 45 * 60 + 59) / 86400.0;
    const uint32_t dttm = DateTimeToDttm(when);
    EXPECT_EQ(dttm, (124u << 20) + (2u << 16) + (29u << 11) + (13u << 6) + 45u);
    EXPECT_DOUBLE_EQ(DttmToDateTime(dttm), 45351.0 + (13 * 60 + 45) / 1440.0);
    EXPECT_EQ(DateTimeToDttm(0), 0u);
}

TEST(DocRecords, PageNumberMapIsItsOwnInverse)
{
    for (int32_t code = 0; code <= 4; ++code)
        EXPECT_EQ(NfcToPageNumberFormat(PageNumberFormatToNfc(code)), code);
    EXPECT_EQ(PageNumberFormatToNfc(1), 4);
    EXPECT_EQ(PageNumberFormatToNfc(9), 0);
}

TEST(DocRecords, RecordsWriteTheirLengthsBottomUp)
{
    TEscherRecord empty(0x000F, 0xF000);
    std::vector<uint8_t> out;
    empty.WriteTo(out);
    EXPECT_EQ(out, Bytes({ 0x0F, 0, 0x00, 0xF0, 0, 0, 0, 0 }));

    TEscherRecord container(0x000F, 0xF004);
    TEscherRecord& options = container.AddChild(0x0003, 0xF00B);
    options.AddProperty(0x007F, 1);
    options.AddProperty(0x0104, 2);
    EXPECT_EQ(options.VerInstance, 0x0023);
    EXPECT_EQ(options.Data.size(), 12u);
    out.clear();
    container.WriteTo(out);
    EXPECT_EQ(out.size(), 8u + 8 + 12);
    EXPECT_EQ(U32(out, 4), 20u);
    EXPECT_EQ(U32(out, 12), 12u);
}

// ---------------------------------------------------------------------------------------------------
// Header drawings, reserved bookmarks and note separators

// The shape-anchor marks of a story and their shapes.
std::vector<const TShape*> AnchoredShapesOfStory(const TDoc& doc, int story)
{
    std::vector<const TShape*> shapes;
    for (int32_t p = doc.FirstParOfStory(story); p <= doc.LastParOfStory(story); ++p) {
        TContentReader reader(doc.ParAt(p)->Content);
        TContentItem item;
        while (reader.Next(item))
            if (item.IsCode && item.Entry.Code == pcMarkStart)
                if (const TField* mark = MarkOfHandle(item.Entry.Value); mark && mark->Kind == mkShapeAnchor)
                    shapes.push_back(ShapeOfHandle(mark->DataValue));
    }
    return shapes;
}

std::string FloatingShape(int32_t left, int32_t top, const std::string& picture)
{
    return "{\\shp{\\*\\shpinst\\shpleft" + std::to_string(left) + "\\shptop" + std::to_string(top)
        + "\\shpright" + std::to_string(left + 1440) + "\\shpbottom" + std::to_string(top + 960)
        + "\\shpwr3{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn wzDescription}{\\sv Blue box}}"
          "{\\sp{\\sn dxWrapDistLeft}{\\sv 180}}{\\sp{\\sn pib}{\\sv "
        + picture + "}}}}";
}

TEST_F(DocWriter, FloatingPictureInAHeaderHasADrawingOfItsOwn)
{
    auto doc = FromRtf(Rtf("{\\header\\pard head " + FloatingShape(360, 120, PngPicture(1440, 960))
        + "\\par}\\pard body " + FloatingShape(720, 360, PngPicture(720, 480)) + "\\par"));
    const auto wantHeader = AnchoredShapesOfStory(*doc, stHeadersFooters);
    const auto wantMain = AnchoredShapesOfStory(*doc, stMain);
    ASSERT_EQ(wantHeader.size(), 1u);
    ASSERT_EQ(wantMain.size(), 1u);
    const TSavedDoc saved = SaveDoc(*doc);

    // Three id clusters' worth: the main drawing (id 2) owns {2, 3}, the header drawing (id 1) {1, 2}.
    const std::vector<uint8_t> drawing = saved.TableBlock(554);
    ASSERT_GT(drawing.size(), 56u);
    EXPECT_EQ(Slice(drawing, 16, 32),
        Bytes({ 0, 0x10, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0,
            0, 0 }));
    const std::vector<uint8_t> mainFdg = { 0x20, 0x00, 0x08, 0xF0, 8, 0, 0, 0, 2, 0, 0, 0, 0x02, 0x04, 0, 0 };
    const std::vector<uint8_t> headerFdg
        = { 0x10, 0x00, 0x08, 0xF0, 8, 0, 0, 0, 2, 0, 0, 0, 0x01, 0x08, 0, 0 };
    EXPECT_NE(std::search(drawing.begin(), drawing.end(), mainFdg.begin(), mainFdg.end()), drawing.end());
    EXPECT_NE(std::search(drawing.begin(), drawing.end(), headerFdg.begin(), headerFdg.end()), drawing.end());
    // The header's anchor table: its CP counts from the header story ("head " before it), shape 2049.
    const std::vector<uint8_t> anchors = saved.TableBlock(482);
    ASSERT_EQ(anchors.size(), 4u * 2 + 26);
    EXPECT_EQ(U32(anchors, 0), 5u);
    EXPECT_EQ(U32(anchors, 8), 2049u);

    test::TLoaded back = test::LoadMemory(saved.file, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(test::DescribeStory(*back.doc, stHeadersFooters), test::DescribeStory(*doc, stHeadersFooters));
    for (const auto& [story, want] :
        { std::pair { stHeadersFooters, wantHeader[0] }, { stMain, wantMain[0] } }) {
        const auto got = AnchoredShapesOfStory(*back.doc, story);
        ASSERT_EQ(got.size(), 1u) << story;
        EXPECT_EQ(got[0]->Props.PositionRect, want->Props.PositionRect) << story;
        EXPECT_EQ(got[0]->Props.WrapKind, want->Props.WrapKind) << story;
        EXPECT_EQ(StoredBytes(*got[0]), StoredBytes(*want)) << story;
        // The shape's own properties come back from its property table.
        EXPECT_EQ(got[0]->Props.ShapeName, u"Blue box") << story;
        EXPECT_EQ(got[0]->Props.GetProp(spWrapDistLeft), 180) << story;
    }
}

TEST_F(DocWriter, ReservedBookmarksCarryTheCaretAndCollapsedHeadings)
{
    auto doc = FromRtf(Rtf(
        "\\pard\\s1\\outlinelevel0\\collapsedh Heading\\par\\pard one\\par\\pard two\\par\\pard three\\par"));
    ASSERT_EQ(doc->ParAt(0)->Format.Get(ppCollapsed), 1);
    doc->Caret.Par = 2;
    doc->Caret.Offset = 1;
    TSaveSettings remember;
    remember.SaveCaretPosition = true;
    const TSavedDoc saved(test::SaveToMemory(*doc, kDocFormat, 0, 0, remember));
    ASSERT_TRUE(saved.ok);
    // The names as the file holds them: the caret's and the heading's.
    std::u16string names;
    const std::vector<uint8_t> table = saved.TableBlock(322);
    for (size_t at = 6; at + 2 <= table.size();) {
        const uint16_t length = U16(table, at);
        for (size_t k = 0; k < length; ++k)
            names += char16_t(U16(table, at + 2 + 2 * k));
        names += u'|';
        at += 2 + 2 * size_t(length);
    }
    EXPECT_NE(names.find(u"_CursorPos_2_1|"), std::u16string::npos);
    EXPECT_NE(names.find(u"_collapsedh_1|"), std::u16string::npos);

    // Read back, they are state again and no bookmarks.
    test::TLoaded back = test::LoadMemory(saved.file, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.doc->Caret.Par, 2);
    EXPECT_EQ(back.doc->Caret.Offset, 1);
    EXPECT_EQ(back.doc->ParAt(0)->Format.Get(ppCollapsed), 1);
    EXPECT_NE(back.doc->ParAt(1)->Format.Get(ppCollapsed), 1);
    for (const auto& mark : back.doc->Marks)
        if (mark && mark->Kind == mkBookmark) {
            EXPECT_EQ(mark->Text.rfind(u"_CursorPos_", 0), std::u16string::npos);
        }

    // A copy saved elsewhere does not carry the caret.
    const TSavedDoc copy(test::SaveToMemory(*doc, kDocFormat, 0, uint8_t(sfCopy), remember));
    const std::vector<uint8_t> copyNames = copy.TableBlock(322);
    const std::vector<uint8_t> needle = { '_', 0, 'C', 0, 'u', 0, 'r', 0, 's', 0, 'o', 0, 'r', 0 };
    EXPECT_EQ(std::search(copyNames.begin(), copyNames.end(), needle.begin(), needle.end()), copyNames.end());
}

TEST_F(DocWriter, NoteSeparatorWithoutALineIsTwoEmptyParagraphsAndComesBack)
{
    auto doc = FromRtf(Rtf("\\pard one{\\super\\chftn{\\footnote\\pard{\\super\\chftn} note}}\\par"));
    doc->NoteSeparators = 2; // no line above footnotes
    const TSavedDoc saved = SaveDoc(*doc);
    // The header story holds the three footnote separator stories of two paragraph marks each.
    const std::vector<uint8_t> plc = saved.TableBlock(242);
    ASSERT_GE(plc.size(), 4u * 8);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(U32(plc, 4 * i), std::min<size_t>(i, 3) * 2) << i;
    test::TLoaded back = test::LoadMemory(saved.file, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.doc->NoteSeparators, 2);
    EXPECT_EQ(test::DescribeStory(*back.doc, stHeadersFooters), std::vector<std::string> {});
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*doc));
}

// The picture bullets of the used lists' levels, in level order.
std::vector<const TShape*> PictureBulletsOf(const TDoc& doc)
{
    std::vector<const TShape*> out;
    for (const auto& list : doc.Lists)
        for (const TListLevel& level : list->Levels)
            if (level.PictureBullet != kNilHandle)
                out.push_back(ShapeOfHandle(level.PictureBullet));
    return out;
}

TEST_F(DocWriter, PictureBulletsComeBackFromTheirHiddenBookmark)
{
    // A bulleted list whose bullet is a picture, and one item of it.
    TBitmap bitmap(4, 4);
    bitmap.Fill(0xFF2060A0u);
    std::string hex;
    static const char kDigits[] = "0123456789abcdef";
    for (const uint8_t b : EncodePng(bitmap)) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    test::TLoaded source = test::LoadMemory(
        Rtf("{\\*\\listtable{\\*\\listpicture{\\*\\shppict{\\pict\\pngblip\\picwgoal60\\pichgoal60 " + hex
            + "}}}{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\levelstartat1\\levelpicture0"
              "{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}}\\listid7}}"
              "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
              "\\pard\\ls1 item\\par\\pard last\\par"),
        kRtfFormat, true);
    ASSERT_TRUE(source.ok);
    const auto want = PictureBulletsOf(*source.doc);
    ASSERT_FALSE(want.empty());
    const TSavedDoc saved = SaveDoc(*source.doc);
    // The level's character properties name the picture: sprmCPbiIBullet 0 and sprmCPbiGrf 1.
    const std::vector<uint8_t> grf = { 0x87, 0x68, 0, 0, 0, 0, 0x88, 0x48, 1, 0 };
    const std::vector<uint8_t> all = saved.table;
    EXPECT_NE(std::search(all.begin(), all.end(), grf.begin(), grf.end()), all.end());

    test::TLoaded back = test::LoadMemory(saved.file, kDocFormat, true);
    ASSERT_TRUE(back.ok);
    const auto got = PictureBulletsOf(*back.doc);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_NE(got[i], nullptr);
        EXPECT_EQ(StoredBytes(*got[i]), StoredBytes(*want[i])) << i;
    }
    // The holder and its pictures are gone from the text.
    EXPECT_EQ(test::ParTexts(*back.doc), test::ParTexts(*source.doc));
    for (const auto& mark : back.doc->Marks) {
        if (mark && mark->Kind == mkBookmark) {
            EXPECT_NE(mark->Text, u"_PictureBullets");
        }
    }
}

// Laying out a document and our DOC of it gives the same pages however often it is done in one
// process: stale bytes left by an earlier document must never reach a later layout.
TEST_F(DocWriter, CorpusFilesAndTheirDocCopiesLayOutAlikeEveryTime)
{
    test::TTempDir folder;
    const char* const kFiles[] = { "poi/ob_is.doc", "poi/Word6_sections2.doc" };
    std::vector<std::vector<int32_t>> rounds;
    for (int round = 0; round < 3; ++round) {
        std::vector<int32_t> pages;
        for (const char* name : kFiles) {
            const std::filesystem::path copy = folder.Path()
                / (std::to_string(round) + "-" + std::to_string(pages.size()) + "-source.doc");
            std::filesystem::copy_file(test::CorpusDir() / name, copy);
            const auto source = test::LoadForLayout(copy);
            ASSERT_TRUE(source) << name;
            const std::filesystem::path written
                = folder.Path() / (std::to_string(round) + "-" + std::to_string(pages.size()) + ".doc");
            test::WriteBytes(written, test::SaveToMemory(*source, kDocFormat));
            const auto back = test::LoadForLayout(written);
            ASSERT_TRUE(back) << name;
            for (TDoc* doc : { source.get(), back.get() }) {
                LayOutForPagePictures(*doc, 50);
                pages.push_back(PageCount(*doc));
            }
            FreeLayout(*source);
            FreeLayout(*back);
        }
        rounds.push_back(pages);
    }
    EXPECT_EQ(rounds[1], rounds[0]);
    EXPECT_EQ(rounds[2], rounds[0]);
}

} // namespace
} // namespace vel
