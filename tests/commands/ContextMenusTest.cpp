// The document window's context menu chosen the way the program chooses it: an RTF file read by the
// load method, a right click at a text position (or the menu key at the caret), the mask of named
// menus that follows and the merged menu built from it; the spelling menu with a fake spellchecker.
#include "commands/menus/ContextMenus.h"
#include "commands/LoadedDocCommandTest.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/CompoundFragment.h"
#include "document/pictures/Shape.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/SelectionQueries.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Paragraph 0 plain text; 1 a numbered item in a table cell, 2 a plain cell, 3 the row end; 4 a TOC
// whose entry is a hyperlink; 5 a bulleted item; 6 text with a footnote.
constexpr std::string_view kRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
      "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}"
      "{\\list\\listtemplateid2{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'01\\'95;}{"
      "\\levelnumbers;}"
      "\\fi-360\\li720}\\listid2}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
      "{\\listoverride\\listid2\\listoverridecount0\\ls2}}"
      "\\f0\\fs24 Plain words here\\par "
      "\\trowd\\cellx3000\\cellx6000\\pard\\intbl\\ls1\\fi-360\\li720 Numbered one\\cell\\pard\\intbl "
      "Second\\cell\\row "
      "\\pard{\\field{\\*\\fldinst TOC \\\\o \"1-3\" \\\\h}{\\fldrslt {\\field{\\*\\fldinst HYPERLINK \\\\l "
      "\"_Toc1\"}{\\fldrslt Entry one}}}}\\par "
      "\\pard\\ls2\\fi-360\\li720 Bullet item\\par "
      "\\pard Noted{\\super\\chftn{\\footnote\\pard{\\super\\chftn} The note.}} text\\par}";

struct TEntriesCase {
    uint32_t mask;
    std::vector<std::string> entries;
};

class ContextMenuEntriesTest : public ::testing::TestWithParam<TEntriesCase> { };

TEST_P(ContextMenuEntriesTest, SeparatorsStandBetweenMenusButNotInsideTheFieldGroup)
{
    EXPECT_EQ(ContextMenuEntries(GetParam().mask), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(Masks, ContextMenuEntriesTest,
    ::testing::Values(TEntriesCase { cxClipboard | cxTextFormat | cxNumberList | cxTable,
                          { "CLIPBRD", "-", "TXTFMT", "-", "NLIST", "-", "TABLE" } },
        TEntriesCase {
            cxClipboard | cxField | cxHyperlink | cxToc, { "CLIPBRD", "-", "FIELD", "HLINK", "TOC" } },
        TEntriesCase { cxHyperlink | cxToc | cxIndex, { "HLINK", "TOC", "-", "INDEX" } },
        // TOC right after a menu other than FIELD or HLINK keeps its separator.
        TEntriesCase { cxClipboard | cxToc, { "CLIPBRD", "-", "TOC" } },
        TEntriesCase { 0xFFFF,
            { "CLIPBRD", "-", "TXTFMT", "-", "PIC", "-", "HR", "-", "FIELD", "HLINK", "TOC", "-", "FOOTNOTE",
                "-", "ENDNOTE", "-", "FOOTENDNOTE", "-", "BLIST", "-", "NLIST", "-", "TABLE", "-", "INDEX",
                "-", "HEADING", "-", "DROPCAP" } }));

TEST(ContextMenuBuild, MergesTheNamedMenusIntoOneModel)
{
    TMenu menu;
    BuildContextMenu(menu, cxClipboard | cxTable);
    // CLIPBRD's Cut first, the TABLE menu's Insert > Rows Below reachable, one separator between.
    ASSERT_FALSE(menu.root.items.empty());
    EXPECT_EQ(menu.root.items.front()->tag, cmCut);
    TMenuItem* rowsBelow = FindMenuItemById(menu.root, cmInsertRowsBelow);
    ASSERT_NE(rowsBelow, nullptr);
    EXPECT_EQ(rowsBelow->parent->caption, "Insert");
    EXPECT_EQ(rowsBelow->parent->parent, &menu.root);
    EXPECT_NE(FindMenuItemById(menu.root, cmTableProperties), nullptr);
    EXPECT_EQ(FindMenuItemById(menu.root, cmFontFormat), nullptr);
}

// The picture menu's wrap and position items and the table menu's cell alignment submenu reach the
// merged pop-up.
TEST(ContextMenuBuild, PictureLayoutAndCellAlignmentItemsAreThere)
{
    struct TCase {
        uint32_t mask;
        std::vector<int> ids;
    };
    const TCase cases[] = {
        { cxClipboard | cxPicture,
            { cmPictureInLineWithText, cmPictureSquare, cmPictureTight, cmPictureThrough,
                cmPictureTopAndBottom, cmPictureBehindText, cmPictureInFrontOfText, cmPictureItem15097,
                cmPictureItem15105, cmPictureMoveWithText, cmPictureFixPositionOnPage } },
        { cxClipboard | cxTable, { cmFirstCellAlignment, cmCellAlignItem16124, cmLastCellAlignment } },
    };
    for (const TCase& c : cases) {
        TMenu menu;
        BuildContextMenu(menu, c.mask);
        for (int id : c.ids) {
            EXPECT_NE(FindMenuItemById(menu.root, id), nullptr) << id;
        }
    }
}

class ContextMenusTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kRtf);
    }
    // The paragraph whose text starts with the words.
    int32_t ParStarting(const std::string& words)
    {
        for (int32_t p = 0; p < loaded->ParCount(); ++p)
            if (ParTexts(*loaded)[size_t(p)].rfind(words, 0) == 0)
                return p;
        ADD_FAILURE() << "no paragraph starts with " << words;
        return 0;
    }
    TContextChoice RightClickAt(
        int32_t par, int32_t offset, const std::function<bool(TDoc&)>& speller = nullptr)
    {
        TContextSpot spot;
        spot.Position = spot.Character = { par, offset, 0, 0 };
        return ChooseContextMenu(*loaded, spot, speller);
    }
};

TEST_F(ContextMenusTest, TheMaskFollowsWhatLiesUnderThePointer)
{
    EXPECT_EQ(RightClickAt(ParStarting("Plain"), 3).Mask, cxClipboard | cxTextFormat);
    // A numbered item inside a table: its list menu and the table's, each group separated.
    const uint32_t cell = RightClickAt(ParStarting("Numbered"), 2).Mask;
    EXPECT_EQ(cell, cxClipboard | cxTextFormat | cxNumberList | cxTable);
    EXPECT_EQ(ContextMenuEntries(cell),
        (std::vector<std::string> { "CLIPBRD", "-", "TXTFMT", "-", "NLIST", "-", "TABLE" }));
    EXPECT_EQ(RightClickAt(ParStarting("Bullet"), 2).Mask, cxClipboard | cxTextFormat | cxBulletList);
    // A hyperlink field inside a TOC: FIELD (the link is the field under the pointer), HLINK and TOC.
    const uint32_t link = RightClickAt(ParStarting("Entry"), 2).Mask;
    EXPECT_EQ(link & (cxField | cxHyperlink | cxToc), uint32_t(cxField | cxHyperlink | cxToc));
    const uint32_t noted = RightClickAt(ParStarting("Noted"), 5).Mask;
    EXPECT_EQ(noted & (cxFootnote | cxEndnote | cxFootEndnote), uint32_t(cxFootnote));
}

TEST_F(ContextMenusTest, AClickOutsideTheSelectionMovesTheCaretAndOneInsideKeepsIt)
{
    const int32_t plain = ParStarting("Plain");
    SelectInPar(*loaded, plain, 0, 5, 0);
    EXPECT_EQ(RightClickAt(plain, 2).Mask, cxClipboard | cxTextFormat);
    EXPECT_TRUE(HasSelection(*loaded));
    const int32_t bullet = ParStarting("Bullet");
    RightClickAt(bullet, 4);
    EXPECT_FALSE(HasSelection(*loaded));
    EXPECT_EQ(loaded->Caret.Par, bullet);
    EXPECT_EQ(loaded->Caret.Offset, 4);
}

TEST_F(ContextMenusTest, AMisspelledWordGetsTheSpellingMenuInstead)
{
    // The fake spellchecker finds "Plain" wrong and every other word right.
    const int32_t plain = ParStarting("Plain");
    auto speller = [&](TDoc& doc) { return doc.Caret.Par == plain && doc.Caret.Offset <= 5; };
    const TContextChoice wrong = RightClickAt(plain, 2, speller);
    EXPECT_TRUE(wrong.Spelling);
    EXPECT_EQ(wrong.Mask, 0u);
    const TContextChoice right = RightClickAt(plain, 8, speller);
    EXPECT_FALSE(right.Spelling);
    EXPECT_EQ(right.Mask, cxClipboard | cxTextFormat);
}

TEST_F(ContextMenusTest, TheMenuKeyWithAShapeSelectedAndNoTextShowsThePictureMenu)
{
    CaretAt(ParStarting("Plain"), 0);
    TShape shape(loaded.get());
    loaded->SelectedShapes = { shape.Handle() };
    TContextSpot spot;
    spot.FromKeyboard = true;
    spot.Position = loaded->Caret;
    EXPECT_EQ(
        ChooseContextMenu(*loaded, spot, nullptr).Mask & (cxPicture | cxTextFormat), uint32_t(cxPicture));
    loaded->SelectedShapes.clear();
}

TEST_F(ContextMenusTest, TheTableMenuSelectsTheCaretsCellColumnRowAndTable)
{
    const int32_t cell = ParStarting("Numbered");
    const int32_t second = ParStarting("Second");
    struct TCase {
        int id;
        int32_t lastPar; // the selection reaches this paragraph
    };
    for (const TCase c : { TCase { cmTableSelectCell, cell }, TCase { cmTableSelectColumn, cell },
             TCase { cmTableSelectRow, second }, TCase { cmTableSelectTable, second } }) {
        CaretAt(cell, 3);
        EXPECT_TRUE(commands->IsCommandEnabled(c.id)) << c.id << ": " << commands->GetReasonText();
        RunCommand(c.id);
        ASSERT_TRUE(HasSelection(*loaded)) << c.id;
        const TCompoundFragment& selection = *loaded->Selection;
        EXPECT_EQ(selection[0].Start.Par, cell) << c.id;
        EXPECT_EQ(selection[0].Start.Offset, 0) << c.id;
        EXPECT_GE(selection[selection.Count() - 1].End.Par, c.lastPar) << c.id;
        if (c.lastPar == cell) {
            EXPECT_LT(selection[selection.Count() - 1].End.Par, second) << c.id;
        }
    }
}

TEST_F(ContextMenusTest, HintsNameTheLinkTheNoteAndTheWhiteSpace)
{
    int delay = 0;
    EXPECT_EQ(DocHintText(*loaded, { 0, 0, 0, 0 }, true, delay), u"Double-click to hide white space");
    EXPECT_EQ(delay, 200);
    EXPECT_EQ(DocHintText(*loaded, { ParStarting("Plain"), 2, 0, 0 }, false, delay), u"");
    // The footnote's text (its paragraph starts with the note number).
    const std::u16string note = DocHintText(*loaded, { ParStarting("Noted"), 5, 0, 0 }, false, delay);
    EXPECT_NE(note.find(u"The note."), std::u16string::npos);
    EXPECT_EQ(delay, 50);
}

class ContextHintsTest : public LoadedDocCommandTest { };

TEST_F(ContextHintsTest, ALinksTipOrAddressAndALongNoteCutAt1024)
{
    const std::string note(1200, 'n');
    LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 "
            "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/a\" \\\\o \"Tip text\"}{\\fldrslt "
            "Tipped}} and "
            "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/b\"}{\\fldrslt Plain}}\\par "
            "Noted{\\super\\chftn{\\footnote\\pard{\\super\\chftn} "
        + note + "}} text\\par}");
    int delay = 0;
    // A screen tip is the hint; with Ctrl+Click following links, the hint says so.
    const std::u16string tipped = DocHintText(*loaded, { 0, 2, 0, 0 }, false, delay);
    EXPECT_EQ(tipped.substr(0, 8), u"Tip text");
    EXPECT_EQ(tipped.substr(8), u"\r\rUse Ctrl+Click to follow hyperlink");
    const std::u16string plain = DocHintText(*loaded, { 0, 14, 0, 0 }, false, delay);
    EXPECT_EQ(plain.substr(0, 21), u"https://example.org/b");
    const std::u16string cut = DocHintText(*loaded, { 1, 5, 0, 0 }, false, delay);
    ASSERT_EQ(cut.size(), 1024u + 3);
    EXPECT_EQ(cut.substr(1024), u"...");
}

// A page reference or a note reference field that links to its target: the hint is the bookmarked
// text or the note, as for a hyperlink to the bookmark; without the switch, no hint.
TEST_F(ContextHintsTest, LinkingReferenceFieldsShowTheirTarget)
{
    LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 "
            "{\\*\\bkmkstart target}Target words here{\\*\\bkmkend target}\\par "
            "See {\\field{\\*\\fldinst PAGEREF target \\\\h}{\\fldrslt 1}} or "
            "{\\field{\\*\\fldinst PAGEREF target}{\\fldrslt 1}}\\par "
            "Noted{\\*\\bkmkstart _Ref1}{\\super\\chftn}{\\*\\bkmkend _Ref1}"
            "{\\footnote\\pard{\\super\\chftn} Footnote body.}\\par "
            "Cited {\\field{\\*\\fldinst NOTEREF _Ref1 \\\\h}{\\fldrslt 1}}\\par}");
    // Inside each field's result: its first character.
    std::vector<TTextPos> pageRefs;
    TTextPos noteRef {};
    for (TField* mark : MarkList(*loaded))
        if (mark->Kind == mkField && (mark->FieldType == ftPageRef || mark->FieldType == ftNoteRef)) {
            const TTextRange range = MarkRange(*loaded, *mark);
            const TTextPos inside { range.End.Par, range.End.Offset - 1, 0, 0 };
            if (mark->FieldType == ftPageRef)
                pageRefs.push_back(inside);
            else
                noteRef = inside;
        }
    ASSERT_EQ(pageRefs.size(), 2u);
    int delay = 0;
    EXPECT_EQ(DocHintText(*loaded, pageRefs[0], false, delay).substr(0, 17), u"Target words here");
    EXPECT_EQ(delay, 50);
    EXPECT_EQ(DocHintText(*loaded, pageRefs[1], false, delay), u"");
    const std::u16string note = DocHintText(*loaded, noteRef, false, delay);
    EXPECT_NE(note.find(u"Footnote body."), std::u16string::npos) << Utf16ToUtf8(note);
}

} // namespace
} // namespace vel::test
