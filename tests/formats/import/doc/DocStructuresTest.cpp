// The Word binary reader's lists and tables: LibreOffice's saves of list and table documents read
// through the load method, and row definitions made in memory that show how the row SPRMs change
// the cells and how a damaged definition is bounded.
#include "../ImportTestSupport.h"
#include "DocTestSupport.h"

#include "document/fields/Field.h"
#include "document/lists/AutoList.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"
#include "support/CorpusCopy.h"

#include <gtest/gtest.h>

#include <array>

#include <set>

namespace vel {
namespace {

using test::Put16;
using test::TDocFixture;

std::filesystem::path Saved(const std::string& name)
{
    return test::CorpusDir() / "libreoffice" / "doc" / name;
}

const TPar* ParStartingWith(const TDoc& doc, const std::string& text)
{
    for (const auto& par : doc.Pars)
        if (test::ParText(*par).rfind(text, 0) == 0)
            return par.get();
    return nullptr;
}

const TListLevel* LevelOf(const TPar& par)
{
    const TAutoList* list = ListOfHandle(par.Format.List());
    if (!list || par.Format.IsUnset(ppListLevel))
        return nullptr;
    return &list->LevelFor(par.Format.Get(ppListLevel));
}

class DocStructures : public test::ImportTest {
protected:
    std::unique_ptr<TDoc> Read(const TDocFixture& fixture)
    {
        TDocStreams streams = test::MakeDocStreams(fixture);
        auto doc = std::make_unique<TDoc>(false);
        TDocOpeningOptions options;
        options.Format = dfDoc;
        TLoadFlags flags;
        TDocLoadState state(*doc, options, flags);
        doc->FormatCode = dfDoc;
        state.CurPar = doc->Pars.front().get();
        bool reported = false;
        EXPECT_TRUE(ReadWordBinaryStreams(state, streams, reported));
        damage = state.Damage;
        return doc;
    }
    uint8_t damage = 0;
};

// --- lists

TEST_F(DocStructures, ListParagraphsTakeTheirLevelsNumbersAndBullets)
{
    auto loaded = test::LoadFile(test::PrivateCopy(Saved("lists.doc")));
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    struct TCase {
        const char* text;
        int level;
        int32_t format;
        std::u16string label;
    };
    for (const TCase& c : { TCase { "one", 0, nfDecimal, std::u16string(u"\0.", 2) },
             TCase { "a<2>", 1, nfLowerLetter, std::u16string(u"\1.", 2) },
             // The bullet of a symbol font is stored in the private area and shows as its low byte.
             TCase { "Same list", 0, nfBullet, u"\u00B7" } }) {
        SCOPED_TRACE(c.text);
        const TPar* par = ParStartingWith(doc, c.text);
        ASSERT_NE(par, nullptr);
        EXPECT_EQ(par->Format.Get(ppListLevel), c.level);
        const TListLevel* level = LevelOf(*par);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->NumberFormat, c.format);
        EXPECT_EQ(level->NumberText, c.label);
        // The level's indents are the paragraph's.
        EXPECT_EQ(par->Format.Get(ppLeftIndent), level->ParFormat.Get(ppLeftIndent));
    }
    // "one" and "two" are numbered in one list; the text between lists has none.
    EXPECT_EQ(ParStartingWith(doc, "one")->Format.List(), ParStartingWith(doc, "two")->Format.List());
    EXPECT_EQ(ParStartingWith(doc, "Some nested lists")->Format.List(), kNilHandle);
}

TEST_F(DocStructures, OverridesThatRestartNumberingGetTheirOwnList)
{
    auto loaded = test::LoadFile(test::PrivateCopy(Saved("lists_restarting.doc")));
    ASSERT_TRUE(loaded.ok);
    std::vector<TListHandle> lists;
    for (const auto& par : loaded.doc->Pars)
        if (par->Format.List() != kNilHandle
            && std::find(lists.begin(), lists.end(), par->Format.List()) == lists.end())
            lists.push_back(par->Format.List());
    ASSERT_GE(lists.size(), 2u);
    // Every list the paragraphs use is the document's own, and each restart starts at its number.
    for (const TListHandle handle : lists) {
        const TAutoList* list = ListOfHandle(handle);
        ASSERT_NE(list, nullptr);
        EXPECT_GE(list->Levels[0].UsableStartAt(), 1);
    }
}

// --- tables

TEST_F(DocStructures, TablesBecomeRowsWithTheirCellsBordersAndShading)
{
    auto loaded = test::LoadFile(test::PrivateCopy(Saved("tables.doc")));
    ASSERT_TRUE(loaded.ok);
    const std::vector<const TTableRow*> rows = test::RowsOf(*loaded.doc);
    ASSERT_EQ(rows.size(), 8u); // 4 + 2 + 2
    const size_t cellsOfRows[] = { 4, 4, 4, 4, 2, 2, 2, 2 };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(rows[i], nullptr);
        const TRowFormat& f = rows[i]->Format;
        ASSERT_EQ(size_t(f.CellCount), cellsOfRows[i]);
        int32_t left = f.Left;
        for (int32_t c = 0; c < f.CellCount; ++c) {
            EXPECT_GT(f.Cells[c].Right, left);
            left = f.Cells[c].Right;
        }
    }
    // The header table's second row is shaded; the plain tables have borders all round.
    EXPECT_NE(rows[1]->Format.Cells[0].BackColor, kAutoColor);
    EXPECT_EQ(rows[2]->Format.Cells[0].BackColor, kAutoColor);
    for (int side = 0; side < 4; ++side)
        EXPECT_GT(rows[4]->Format.Cells[0].Borders[side].Width, 0) << side;
    // Cells end with cell ends and the row with its own paragraph.
    int cellEnds = 0;
    for (const auto& par : loaded.doc->Pars)
        cellEnds += test::ParText(*par).find("<4>") != std::string::npos;
    EXPECT_EQ(cellEnds, 4 * 4 + 2 * 2 + 2 * 2);
}

// The paragraph properties of a row end: in table, row end, `before`, the row definition `def`
// (cell count, boundaries, TCs), then `after`.
std::vector<uint8_t> RowEndPapx(std::initializer_list<uint8_t> before, const std::vector<uint8_t>& def,
    std::initializer_list<uint8_t> after)
{
    std::vector<uint8_t> papx = { 0x16, 0x24, 1, 0x17, 0x24, 1 };
    papx.insert(papx.end(), before);
    papx.push_back(0x08);
    papx.push_back(0xD6);
    Put16(papx, uint16_t(def.size() + 1));
    papx.insert(papx.end(), def.begin(), def.end());
    papx.insert(papx.end(), after);
    return papx;
}

// A row-end paragraph of three cells 100, 200 and 300 twips wide from 0 (the cells past them 100
// wide), without TCs, then the row SPRMs given.
std::vector<uint8_t> RowDefinition(std::initializer_list<uint8_t> more, uint8_t cells = 3)
{
    std::vector<uint8_t> def;
    def.push_back(cells);
    for (int i = 0; i <= cells; ++i)
        Put16(def, uint16_t(i == 0 ? 0 : i == 1 ? 100 : i == 2 ? 300 : 600 + 100 * (i - 3)));
    return RowEndPapx({}, def, more);
}

struct TRowSprmCase {
    const char* name;
    std::vector<uint8_t> papx;
    int32_t left;
    std::vector<int32_t> rights;
    int valign = 0; // of every cell
};

class DocRowSprms : public DocStructures, public ::testing::WithParamInterface<TRowSprmCase> { };

TEST_P(DocRowSprms, ChangeTheRowsCells)
{
    const TRowSprmCase& c = GetParam();
    TDocFixture f;
    f.text = "\x07";
    f.papx = c.papx;
    auto doc = Read(f);
    const std::vector<const TTableRow*> rows = test::RowsOf(*doc);
    ASSERT_EQ(rows.size(), 1u);
    const TRowFormat& row = rows[0]->Format;
    EXPECT_EQ(row.Left, c.left);
    ASSERT_EQ(size_t(row.CellCount), c.rights.size());
    for (size_t i = 0; i < c.rights.size(); ++i) {
        EXPECT_EQ(row.Cells[i].Right, c.rights[i]) << i;
        EXPECT_EQ(row.Cells[i].VAlign, c.valign) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DocRowSprms,
    ::testing::Values(TRowSprmCase { "Definition", RowDefinition({}), 0, { 100, 300, 600 } },
        // Width 200 for cells 0-2: each 200 wide.
        TRowSprmCase { "SetWidths", RowDefinition({ 0x23, 0x76, 0, 3, 200, 0 }), 0, { 200, 400, 600 } },
        // Only cell 1 set to 50: the cells after it move by the change.
        TRowSprmCase { "SetOneWidth", RowDefinition({ 0x23, 0x76, 1, 2, 50, 0 }), 0, { 100, 150, 450 } },
        // The left edge moves to 500 - gap 0: the row moves, widths stay.
        TRowSprmCase { "MoveLeft", RowDefinition({ 0x01, 0x96, 0xF4, 0x01 }), 500, { 600, 800, 1100 } },
        // The gap only moves boundary 0.
        TRowSprmCase { "GapHalf", RowDefinition({ 0x02, 0x96, 50, 0 }), -50, { 100, 300, 600 } },
        // Two cells of 70 inserted before cell 1.
        TRowSprmCase { "Insert", RowDefinition({ 0x21, 0x76, 1, 2, 70, 0 }), 0, { 100, 170, 240, 440, 740 } },
        // Cells 0-1 deleted: the last cell keeps its width.
        TRowSprmCase { "Delete", RowDefinition({ 0x22, 0x56, 0, 2 }), 0, { 300 } },
        // All cells vertically centred.
        TRowSprmCase { "VertAlign", RowDefinition({ 0x2C, 0xD6, 3, 0, 6, 1 }), 0, { 100, 300, 600 }, 1 },
        // A row declaring 70 cells keeps the first 63.
        TRowSprmCase { "TooManyCells", RowDefinition({}, 70), 0,
            [] {
                std::vector<int32_t> rights = { 100, 300 };
                for (int i = 3; i <= 63; ++i)
                    rights.push_back(600 + 100 * (i - 3));
                return rights;
            }() },
        // Out-of-range cell indexes change nothing.
        TRowSprmCase { "IndexesPastTheCells", RowDefinition({ 0x2C, 0xD6, 3, 5, 60, 2, 0x22, 0x56, 7, 9 }), 0,
            { 100, 300, 600 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocStructures, CellMarksOutsideATableEndParagraphs)
{
    TDocFixture f;
    f.text = "a\x07"
             "b\r";
    auto doc = Read(f);
    const std::vector<std::string> texts = test::ParTexts(*doc);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "a<2>");
    EXPECT_EQ(texts[1], "b<2>");
    EXPECT_TRUE(test::RowsOf(*doc).empty());
}

// The paragraph properties of a row end: in table, row end, then `before`, a row definition of
// three cells 1000 twips wide whose TCs carry the given flags, then `after`.
std::vector<uint8_t> RowOfThree(std::array<uint16_t, 3> tcFlags, std::initializer_list<uint8_t> before = {},
    std::initializer_list<uint8_t> after = {})
{
    std::vector<uint8_t> def = { 3 };
    for (int i = 0; i <= 3; ++i)
        Put16(def, uint16_t(1000 * i));
    for (const uint16_t flags : tcFlags) {
        Put16(def, flags);
        def.resize(def.size() + 18, 0); // width, four borders
    }
    return RowEndPapx(before, def, after);
}

// Cells merged across a row (Word 97's first-merged and merged cell flags) become one cell as wide
// as all of them, holding the first cell's text; the row below keeps its three cells.
TEST_F(DocStructures, CellsMergedAcrossBecomeOneWideCell)
{
    TDocFixture f;
    f.text = "Title\x07\x07\x07\x07"
             "A\x07"
             "B\x07"
             "C\x07\x07"
             "After\r";
    f.rowEnds = { 8, 15 };
    f.papx = { 0x16, 0x24, 1 };
    f.rowPapx = { RowOfThree({ 1, 2, 3 }), RowOfThree({ 0, 0, 0 }) };
    auto doc = Read(f);
    EXPECT_EQ(test::ParTexts(*doc),
        (std::vector<std::string> { "Title<4>", "<5>", "A<4>", "B<4>", "C<4>", "<5>", "After<2>", "" }));
    const std::vector<const TTableRow*> rows = test::RowsOf(*doc);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0]->Format.CellCount, 1);
    EXPECT_EQ(rows[0]->Format.Cells[0].Right, 3000);
    ASSERT_EQ(rows[1]->Format.CellCount, 3);
    EXPECT_EQ(rows[1]->Format.Cells[2].Right, 3000);
    // A merged-away cell that holds text keeps it, as a paragraph of the wide cell.
    f.text = "Title\x07"
             "more\x07\x07\x07";
    f.rowEnds = { 12 };
    f.rowPapx = { RowOfThree({ 1, 2, 2 }) };
    doc = Read(f);
    EXPECT_EQ(test::ParTexts(*doc), (std::vector<std::string> { "Title<2>", "more<4>", "<5>", "" }));
    ASSERT_EQ(test::RowsOf(*doc).size(), 1u);
    EXPECT_EQ(test::RowsOf(*doc)[0]->Format.CellCount, 1);
}

// A vertical merge given before the row definition holds: the last cell starts a merge in the first
// row and continues it in the second.
TEST_F(DocStructures, VerticalMergeBeforeTheRowDefinitionHolds)
{
    TDocFixture f;
    f.text = "A\x07"
             "B\x07"
             "C\x07\x07"
             "D\x07"
             "E\x07\x07\x07";
    f.rowEnds = { 6, 12 };
    f.papx = { 0x16, 0x24, 1 };
    f.rowPapx = { RowOfThree({ 0, 0, 0 }, { 0x2B, 0xD6, 2, 2, 3 }),
        RowOfThree({ 0, 0, 0 }, { 0x2B, 0xD6, 2, 2, 1 }) };
    auto doc = Read(f);
    const std::vector<const TTableRow*> rows = test::RowsOf(*doc);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0]->Format.Cells[2].Merged && rows[0]->Format.Cells[2].MergeFirst);
    EXPECT_TRUE(rows[1]->Format.Cells[2].Merged && !rows[1]->Format.Cells[2].MergeFirst);
    EXPECT_FALSE(rows[0]->Format.Cells[0].Merged);
}

// Shadings given before the row definition reach their cells; a dotted shading (20 % black on white)
// shows as the grey it makes, a solid one as its colour, a clear automatic one as none.
TEST_F(DocStructures, CellShadingsBeforeTheRowDefinitionAndAsPercentages)
{
    TDocFixture f;
    f.text = "A\x07"
             "B\x07"
             "C\x07\x07";
    f.rowEnds = { 6 };
    f.papx = { 0x16, 0x24, 1 };
    // Word 97 shadings: 20 % of black (1) on white (8), then none.
    const uint16_t dotted = 1 | 8 << 5 | 4 << 10;
    const std::vector<uint8_t> shd80 = { 0x09, 0xD6, 6, uint8_t(dotted), uint8_t(dotted >> 8), 0, 0, 0, 0 };
    // Word 2000 shadings (foreground, background, pattern): 20 % automatic, solid navy, clear
    // automatic.
    std::vector<uint8_t> shd = { 0x12, 0xD6, 30 };
    for (const std::array<uint8_t, 10>& cell :
        { std::array<uint8_t, 10> { 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 4, 0 },
            std::array<uint8_t, 10> { 0x00, 0x00, 0x80, 0x00, 0, 0, 0, 0xFF, 1, 0 },
            std::array<uint8_t, 10> { 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0 } })
        shd.insert(shd.end(), cell.begin(), cell.end());
    // Both stand before the row definition, the newer after the older, as Word writes them.
    auto rowWith = [](std::initializer_list<const std::vector<uint8_t>*> shadings) {
        std::vector<uint8_t> papx = RowOfThree({ 0, 0, 0 });
        size_t at = 6;
        for (const std::vector<uint8_t>* s : shadings) {
            papx.insert(papx.begin() + std::ptrdiff_t(at), s->begin(), s->end());
            at += s->size();
        }
        return papx;
    };
    f.rowPapx = { rowWith({ &shd80, &shd }) };
    auto doc = Read(f);
    const std::vector<const TTableRow*> rows = test::RowsOf(*doc);
    ASSERT_EQ(rows.size(), 1u);
    const TRowFormat& row = rows[0]->Format;
    ASSERT_EQ(row.CellCount, 3);
    EXPECT_EQ(row.Cells[0].BackColor, 0xCCCCCC) << std::hex << row.Cells[0].BackColor;
    EXPECT_EQ(row.Cells[1].BackColor, 0x800000) << std::hex << row.Cells[1].BackColor;
    EXPECT_EQ(row.Cells[2].BackColor, kAutoColor) << std::hex << row.Cells[2].BackColor;
    // The Word 97 shadings alone: cell 0 dotted grey, the others none.
    f.rowPapx = { rowWith({ &shd80 }) };
    doc = Read(f);
    const std::vector<const TTableRow*> alone = test::RowsOf(*doc);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0]->Format.Cells[0].BackColor, 0xCCCCCC)
        << std::hex << alone[0]->Format.Cells[0].BackColor;
    EXPECT_EQ(alone[0]->Format.Cells[1].BackColor, kAutoColor);
}

TEST_F(DocStructures, ACutRowDefinitionIsBoundedAndMarked)
{
    TDocFixture f;
    f.text = "\x07";
    // Claims 40 cells but holds the boundaries of two.
    f.papx = { 0x16, 0x24, 1, 0x17, 0x24, 1, 0x08, 0xD6, 7, 0, 40, 0, 0, 100, 0, 200, 0 };
    auto doc = Read(f);
    const std::vector<const TTableRow*> rows = test::RowsOf(*doc);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_LE(rows[0]->Format.CellCount, 2);
    EXPECT_NE(damage, 0);
}

} // namespace
} // namespace vel

namespace vel {
namespace {

// --- fields and bookmarks

TEST_F(DocStructures, FieldsBecomeMarksAroundTheirResults)
{
    TDocFixture f;
    f.chpx = { 0x55, 0x08, 1 }; // special characters
    f.text = "P\x13 PAGE \x14"
             "7\x15 \x13 NUMPAGES \x15 \x13 HYPERLINK \"x\" \x13 PAGE \x14"
             "2\x15\x14"
             "L\x15 \x13 bogus \x14"
             "kept\x15\r";
    auto doc = Read(f);
    // An empty result is one space; a field inside another's instruction is part of that
    // instruction; an unknown field keeps its result as text.
    EXPECT_EQ(test::Describe(*doc->Pars.front()), "P[F337]F33 [F26 ]F26 [F88L]F88 kept<2>");
}

TEST_F(DocStructures, BookmarksAndFieldsOfASavedDocumentMatchItsRtfTwin)
{
    auto doc = test::LoadFile(test::PrivateCopy(Saved("cross_reference.doc")));
    auto rtf = test::LoadFile(
        test::PrivateCopy(test::CorpusDir() / "libreoffice" / "rtf" / "cross_reference.rtf"));
    ASSERT_TRUE(doc.ok && rtf.ok);
    EXPECT_EQ(test::DescribeStory(*doc.doc, stMain), test::DescribeStory(*rtf.doc, stMain));
}

} // namespace
} // namespace vel

namespace vel {
namespace {

// --- notes, headers and footers

TEST_F(DocStructures, NotesAreReadAsTheirRtfTwinHasThem)
{
    for (const char* name : { "notes", "link_in_notes", "sdt_in_footnote" }) {
        SCOPED_TRACE(name);
        auto doc = test::LoadFile(test::PrivateCopy(Saved(std::string(name) + ".doc")));
        auto rtf = test::LoadFile(
            test::PrivateCopy(test::CorpusDir() / "libreoffice" / "rtf" / (std::string(name) + ".rtf")));
        ASSERT_TRUE(doc.ok && rtf.ok);
        // The note's own number is marked as such in ours (as a note made in the program has it).
        auto withoutNumberMarks = [](std::vector<std::string> lines) {
            for (std::string& line : lines)
                for (const std::string tag : { "[n", "]n" })
                    for (size_t at; (at = line.find(tag)) != std::string::npos;)
                        line.erase(at, tag.size());
            return lines;
        };
        for (const int story : { stMain, stFootnotes, stEndnotes })
            EXPECT_EQ(withoutNumberMarks(test::DescribeStory(*doc.doc, story)),
                test::DescribeStory(*rtf.doc, story))
                << story;
    }
}

TEST_F(DocStructures, HeadersAndFootersTakeTheirSectionsSlots)
{
    auto loaded = test::LoadFile(test::PrivateCopy(test::CorpusDir() / "poi" / "DiffFirstPageHeadFoot.doc"));
    ASSERT_TRUE(loaded.ok);
    TDoc& doc = *loaded.doc;
    ASSERT_EQ(doc.Sections.size(), 1u);
    TSection& section = *doc.Sections[0];
    // Odd header and footer, first-page header and footer; no even ones.
    EXPECT_EQ(HeaderFooterSlot(section, 0), nullptr);
    EXPECT_EQ(HeaderFooterSlot(section, 2), nullptr);
    for (const int slot : { 1, 3, 4, 5 })
        EXPECT_NE(HeaderFooterSlot(section, slot), nullptr) << slot;
    const std::vector<std::string> story = test::DescribeStory(doc, stHeadersFooters);
    std::string all;
    for (const std::string& line : story)
        all += line + "\n";
    EXPECT_NE(all.find("I am the header on the first page"), std::string::npos) << all;
    EXPECT_NE(all.find("Footer Left"), std::string::npos) << all;
    EXPECT_NE(all.find("[H"), std::string::npos);
}

} // namespace
} // namespace vel

namespace vel {
namespace {

// --- pictures

TEST_F(DocStructures, InlinePicturesBecomeShapesWithTheirPicturesAndSizes)
{
    auto loaded = test::LoadFile(test::PrivateCopy(test::CorpusDir() / "poi" / "testPictures.doc"));
    ASSERT_TRUE(loaded.ok);
    std::vector<const TShape*> shapes;
    for (const auto& par : loaded.doc->Pars) {
        TContentReader reader(par->Content);
        TContentItem item;
        while (reader.Next(item))
            if (item.IsCode && item.Entry.Code == pcShape)
                shapes.push_back(ShapeOfHandle(item.Entry.Value));
    }
    ASSERT_EQ(shapes.size(), 6u);
    std::set<int> kinds;
    for (const TShape* shape : shapes) {
        ASSERT_NE(shape, nullptr);
        kinds.insert(shape->Graphic->PictureKind);
        EXPECT_GT(shape->Props.NaturalWidth, 1);
        EXPECT_GT(shape->Props.NaturalHeight, 1);
        EXPECT_TRUE(shape->Graphic->LoadError().empty()) << shape->Graphic->LoadError();
    }
    // JPEG, PNG (a DIB made one too) and metafiles.
    EXPECT_TRUE(kinds.count(pkJpeg));
    EXPECT_TRUE(kinds.count(pkPng));
    EXPECT_TRUE(kinds.count(pkMetafile));
}

} // namespace
} // namespace vel

namespace vel {
namespace {

TEST_F(DocStructures, FloatingPicturesHangOnAnchorMarksWithTheirAnchorsRectangle)
{
    auto loaded = test::LoadFile(test::PrivateCopy(test::CorpusDir() / "poi" / "pictures_escher.doc"));
    ASSERT_TRUE(loaded.ok);
    std::vector<const TShape*> floating;
    for (const auto& mark : loaded.doc->Marks)
        if (mark && mark->Kind == mkShapeAnchor)
            floating.push_back(ShapeOfHandle(mark->DataValue));
    ASSERT_EQ(floating.size(), 2u);
    for (const TShape* shape : floating) {
        ASSERT_NE(shape, nullptr);
        EXPECT_NE(shape->Props.WrapKind, wkInline);
        EXPECT_EQ(
            shape->Props.PositionRect.right - shape->Props.PositionRect.left, shape->Props.NaturalWidth);
        EXPECT_NE(shape->Graphic->PictureKind, pkNone);
    }
}

} // namespace
} // namespace vel

namespace vel {
namespace {

// --- text boxes and Word 6/95 headers

std::string StoryText(const TDoc& doc, int story)
{
    std::string all;
    for (const std::string& line : test::DescribeStory(doc, story))
        all += line + "\n";
    return all;
}

struct TTextBoxCase {
    const char* file;
    int story;
    const char* needle;
};

class DocTextBoxes : public test::ImportTest, public ::testing::WithParamInterface<TTextBoxCase> { };

// The text of a text box stands at its anchor, in the story the anchor is in, with its fields and
// pictures.
TEST_P(DocTextBoxes, StandAtTheirAnchors)
{
    const TTextBoxCase& c = GetParam();
    auto loaded = test::LoadFile(test::PrivateCopy(Saved(c.file)));
    ASSERT_TRUE(loaded.ok);
    const std::string text = StoryText(*loaded.doc, c.story);
    EXPECT_NE(text.find(c.needle), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Saved, DocTextBoxes,
    ::testing::Values(TTextBoxCase { "text_in_shape_format.doc", stMain, "Valter Kiisk" },
        TTextBoxCase { "text_in_shape_format.doc", stMain, "Last update: [F" },
        TTextBoxCase { "image_with_textbox_caption.doc", stMain, "Daniel Schliebner" },
        TTextBoxCase { "textbox_image.doc", stMain, "<pic>" },
        TTextBoxCase { "image_vml.doc", stHeadersFooters, "[F33" }));

TEST_F(DocStructures, TextBoxKeepsTheMainTextAroundIt)
{
    auto loaded = test::LoadFile(test::PrivateCopy(Saved("textbox_image.doc")));
    ASSERT_TRUE(loaded.ok);
    const std::vector<std::string> texts = test::ParTexts(*loaded.doc);
    // The main text keeps its own paragraphs around the box's.
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().rfind("The image is below.", 0), 0u) << texts.front();
    EXPECT_EQ(texts.back().rfind("The image is above.", 0), 0u) << texts.back();
}

TEST_F(DocStructures, Word6HeadersAndFootersTakeTheSlotsTheirSectionNames)
{
    // One section whose header bits name the odd header and the odd footer: the file lists only
    // those two stories.
    auto fax = test::LoadFile(test::PrivateCopy(test::CorpusDir() / "poi" / "Bug60942.doc"));
    ASSERT_TRUE(fax.ok);
    ASSERT_EQ(fax.doc->Sections.size(), 1u);
    TSection& section = *fax.doc->Sections[0];
    EXPECT_EQ(HeaderFooterSlot(section, 0), nullptr);
    EXPECT_EQ(HeaderFooterSlot(section, 2), nullptr);
    EXPECT_NE(HeaderFooterSlot(section, 3), nullptr);
    EXPECT_NE(StoryText(*fax.doc, stHeadersFooters).find("rue Guilloud"), std::string::npos)
        << StoryText(*fax.doc, stHeadersFooters);

    // All six bits: the footer with its file-name field lands in the odd-footer slot.
    auto statement = test::LoadFile(test::PrivateCopy(test::CorpusDir() / "poi" / "Word6_sections2.doc"));
    ASSERT_TRUE(statement.ok);
    ASSERT_FALSE(statement.doc->Sections.empty());
    EXPECT_NE(HeaderFooterSlot(*statement.doc->Sections[0], 3), nullptr);
    EXPECT_NE(StoryText(*statement.doc, stHeadersFooters).find("sco.doc"), std::string::npos)
        << StoryText(*statement.doc, stHeadersFooters);
}

TEST_F(DocStructures, Word6EndnotesAreReadWithTheirReferences)
{
    // "onex two": the x is the reference of an automatically numbered endnote whose text is "note".
    test::TWord6Fixture fixture;
    fixture.text = "onex two\rnote\r\r";
    fixture.endnoteChars = 6;
    std::vector<uint8_t> references, texts;
    for (const uint32_t cp : { 3u, 9u })
        test::Put32(references, cp);
    test::Put16(references, 1);
    for (const uint32_t cp : { 0u, 5u, 6u })
        test::Put32(texts, cp);
    fixture.blocks = { { 466, references }, { 474, texts } };
    TDocStreams streams = test::MakeWord6Streams(fixture);
    auto doc = std::make_unique<TDoc>(false);
    TDocOpeningOptions options;
    options.Format = dfDoc;
    TLoadFlags flags;
    TDocLoadState state(*doc, options, flags);
    doc->FormatCode = dfDoc;
    state.CurPar = doc->Pars.front().get();
    bool reported = false;
    ASSERT_TRUE(ReadWordBinaryStreams(state, streams, reported));
    EXPECT_EQ(test::DescribeStory(*doc, stMain).front(), "one[Rx]R two<2>");
    // The note's paragraphs wait in the load for the story they go to.
    const auto& notes = state.StoryPars[size_t(stEndnotes)];
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(test::Describe(*notes[0]).find("[Nnote"), std::string::npos) << test::Describe(*notes[0]);
}

} // namespace
} // namespace vel
