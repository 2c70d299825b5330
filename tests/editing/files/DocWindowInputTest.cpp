// The document window's input decisions on documents read through the load method, laid out and
// shown in a headless window the program's way: what lies under a point, where the caret keys take
// the caret, what clicks and drags select, and what typing and character codes put in the text.
#include "TestPaths.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/hit/HitTest.h"
#include "document/paint/lines/LinePainter.h"
#include "document/pictures/Shape.h"
#include "document/text/TextExtraction.h"
#include "editing/executor/DocCommands.h"
#include "editing/input/KeyNavigation.h"
#include "editing/input/MouseSelection.h"
#include "editing/input/PictureMouse.h"
#include "editing/input/ScrollHint.h"
#include "editing/input/TypedInput.h"
#include "editing/paste/DropText.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/UndoStack.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "platform/TextConv.h"
#include "services/settings/ConfigMan.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vel {
namespace {

// Three paragraphs: a long one that wraps, a short one, and one more.
const char* const kLinesRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\plain\f0\fs24 Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma tau upsilon phi chi psi omega and then the alphabet once more from the start.\par
\pard\plain\f0\fs24 Short.\par
\pard\plain\f0\fs24 The last paragraph of the text.\par
})";

class DocWindowInputTest : public test::EngineTest {
protected:
    void SetUp() override { EngineTest::SetUp(); }

    std::unique_ptr<TDoc> Load(const std::filesystem::path& file)
    {
        auto doc = test::LoadFixture(file);
        ArrangePages(*doc);
        return doc;
    }
    std::unique_ptr<TDoc> LoadRtf(const char* rtf)
    {
        const std::filesystem::path file = temp / "in.rtf";
        std::ofstream(file, std::ios::binary) << rtf;
        return Load(file);
    }

    // The document-pixel point in the middle of a character's cell (its line's vertical middle).
    static TPoint PointOf(TDoc& doc, int32_t par, int32_t offset, int32_t dx = 0)
    {
        TTextPos pos { par, offset, 0, 0 };
        LocatePos(doc, pos);
        TLine* line = doc.ParAt(par)->Lines[size_t(pos.Line)];
        const TPoint origin = LineBoxOrigin(doc, *line);
        const int32_t left = LineDocX(doc, *line, offset), right = LineDocX(doc, *line, offset + 1);
        return { (left + right) / 2 + dx,
            origin.y + TwipsToPixels(doc, line->Top) + LinePixelHeight(*line) / 2 };
    }
    static THitRecord Hit(TDoc& doc, TPoint p)
    {
        THitRecord hit;
        HitTestDoc(doc, p, hit);
        return hit;
    }
    static std::string Selected(TDoc& doc)
    {
        if (!HasSelection(doc))
            return "";
        return Utf16ToUtf8(GetRangeTextFull(doc, doc.Selection->GetRange(0), 0));
    }
    static std::string ParText(TDoc& doc, int32_t par)
    {
        const TPar* p = doc.ParAt(par);
        return Utf16ToUtf8(GetRangeTextInPar(doc, { { par, 0, 0, 0 }, { par, p->CharCount - 1, 0, 0 } }, 0));
    }
};

// A point on a character finds it and the nearer boundary; left of the text is the selection margin
// (the caret at the line start), right of it the line end before the paragraph mark; the band above
// the page is the page gap, with no position.
TEST_F(DocWindowInputTest, HitRecordsOnALaidOutDocument)
{
    auto doc = LoadRtf(kLinesRtf);
    const THitRecord onE = Hit(*doc, PointOf(*doc, 1, 2, -1));
    ASSERT_TRUE(onE.HasPosition());
    EXPECT_EQ(onE.Character.Par, 1);
    EXPECT_EQ(onE.Character.Offset, 2);
    EXPECT_EQ(onE.Position.Offset, 2); // left half: the boundary before it
    EXPECT_TRUE(onE.InLineText);
    EXPECT_TRUE(onE.InLineHeight);
    EXPECT_FALSE(onE.InMargin);

    const THitRecord right = Hit(*doc, PointOf(*doc, 1, 2, 1));
    EXPECT_EQ(right.Character.Offset, 2);
    EXPECT_EQ(right.Position.Offset, 3); // right half: the boundary after it

    TPoint left = PointOf(*doc, 1, 0);
    left.x -= 40;
    const THitRecord margin = Hit(*doc, left);
    EXPECT_TRUE(margin.InMargin);
    EXPECT_EQ(margin.Position.Offset, 0);
    EXPECT_FALSE(margin.InLineText);

    TPoint beyond = PointOf(*doc, 1, 0);
    beyond.x += 300; // still on the page, right of the text
    const THitRecord end = Hit(*doc, beyond);
    EXPECT_EQ(end.Position.Par, 1);
    EXPECT_EQ(end.Position.Offset, int32_t(std::string("Short.").size()));

    const TRect page = GetPageViewRect(*doc, 0);
    const THitRecord gap = Hit(*doc, { page.left + 50, page.top - 2 });
    EXPECT_TRUE(gap.InPageGap);
    EXPECT_FALSE(gap.HasPosition());
}

// A point exactly on the boundary between two characters reports the right-hand boundary.
TEST_F(DocWindowInputTest, APointBetweenTwoCharactersTakesTheRightBoundary)
{
    auto doc = LoadRtf(kLinesRtf);
    TTextPos pos { 2, 4, 0, 0 };
    LocatePos(*doc, pos);
    TLine* line = doc->ParAt(2)->Lines[0];
    const int32_t a = LineDocX(*doc, *line, 3), b = LineDocX(*doc, *line, 4);
    ASSERT_LT(a, b);
    const TPoint mid = PointOf(*doc, 2, 3);
    if ((b - a) % 2 == 0) {
        const THitRecord hit = Hit(*doc, { (a + b) / 2, mid.y });
        EXPECT_EQ(hit.Position.Offset, 4);
    }
    EXPECT_EQ(Hit(*doc, { b, mid.y }).Position.Offset, 4);
}

// Keys pressed from a caret position. PgDn scrolls the 600-pixel window by 90 % of a 400-pixel
// page height at a time; once the view is at the bottom the next PgDn goes to the end of the text.
struct TKeyCase {
    const char* name;
    TTextPos start;
    std::vector<std::pair<int, uint8_t>> keys;
    TTextPos caret;
    const char* selected;
};

class KeyTableTest : public DocWindowInputTest, public ::testing::WithParamInterface<TKeyCase> { };

TEST_P(KeyTableTest, CaretKeysMoveAndExtend)
{
    const TKeyCase& c = GetParam();
    auto doc = LoadRtf(kLinesRtf);
    SetCaret(*doc, c.start.Par, c.start.Offset, mcDropSelection, 0);
    TKeyNavState state;
    for (const auto& [key, shift] : c.keys)
        ASSERT_TRUE(NavigateByKey(*doc, key, shift, state, 400));
    EXPECT_EQ(doc->Caret.Par, c.caret.Par) << c.name;
    EXPECT_EQ(doc->Caret.Offset, c.caret.Offset) << c.name;
    EXPECT_EQ(Selected(*doc), c.selected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTableTest,
    ::testing::Values(TKeyCase { "right", { 1, 0 }, { { nkRight, 0 }, { nkRight, 0 } }, { 1, 2 }, "" },
        TKeyCase { "left across a paragraph", { 2, 0 }, { { nkLeft, 0 } }, { 1, 6 }, "" },
        TKeyCase { "right across a paragraph", { 1, 6 }, { { nkRight, 0 } }, { 2, 0 }, "" },
        TKeyCase {
            "ctrl right by words", { 2, 0 }, { { nkRight, ksCtrl }, { nkRight, ksCtrl } }, { 2, 9 }, "" },
        TKeyCase { "ctrl left by words", { 2, 9 }, { { nkLeft, ksCtrl } }, { 2, 4 }, "" },
        TKeyCase { "shift right selects", { 2, 0 },
            { { nkRight, ksShift }, { nkRight, ksShift }, { nkRight, ksShift } }, { 2, 3 }, "The" },
        TKeyCase { "shift ctrl right selects a word", { 2, 4 }, { { nkRight, ksShift | ksCtrl } }, { 2, 9 },
            "last " },
        TKeyCase { "left collapses a selection", { 2, 0 },
            { { nkRight, ksShift }, { nkRight, ksShift }, { nkLeft, 0 } }, { 2, 0 }, "" },
        TKeyCase { "end before the paragraph mark", { 1, 1 }, { { nkEnd, 0 } }, { 1, 6 }, "" },
        TKeyCase { "home", { 1, 4 }, { { nkHome, 0 } }, { 1, 0 }, "" },
        TKeyCase { "ctrl end", { 0, 3 }, { { nkEnd, ksCtrl } }, { 2, 31 }, "" },
        TKeyCase { "ctrl home", { 2, 3 }, { { nkHome, ksCtrl } }, { 0, 0 }, "" },
        TKeyCase { "ctrl down to the next paragraph", { 0, 3 }, { { nkDown, ksCtrl } }, { 1, 0 }, "" },
        TKeyCase { "ctrl up to the paragraph start", { 2, 3 }, { { nkUp, ksCtrl } }, { 2, 0 }, "" },
        TKeyCase { "up at the first line goes to the start", { 0, 3 }, { { nkUp, 0 } }, { 0, 0 }, "" },
        TKeyCase { "pgdn at the bottom goes before the last mark", { 2, 3 },
            { { nkPageDown, 0 }, { nkPageDown, 0 }, { nkPageDown, 0 } }, { 2, 31 }, "" },
        TKeyCase { "shift pgdn selects to the end", { 2, 19 },
            { { nkPageDown, ksShift }, { nkPageDown, ksShift }, { nkPageDown, ksShift } }, { 2, 31 },
            "of the text." }),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Down through a short line and on keeps the column of the first press; a horizontal move forgets it.
TEST_F(DocWindowInputTest, VerticalMovesKeepThePreferredColumn)
{
    auto doc = LoadRtf(kLinesRtf);
    // Far along the first line of the long paragraph.
    SetCaret(*doc, 0, 20, mcDropSelection, 0);
    ASSERT_EQ(doc->Caret.Line, 0);
    TKeyNavState state;
    const int32_t column = LineDocX(*doc, *doc->ParAt(0)->Lines[0], 20);
    // Down through the rest of the long paragraph's lines to the short one.
    const int32_t lines = int32_t(doc->ParAt(0)->Lines.size());
    for (int32_t i = 0; i < lines; ++i)
        NavigateByKey(*doc, nkDown, 0, state, 400);
    EXPECT_EQ(doc->Caret.Par, 1);
    EXPECT_EQ(doc->Caret.Offset, 6); // the short line's end
    NavigateByKey(*doc, nkDown, 0, state, 400);
    EXPECT_EQ(doc->Caret.Par, 2);
    TTextPos caret = doc->Caret;
    LocatePos(*doc, caret);
    EXPECT_NEAR(LineDocX(*doc, *doc->ParAt(2)->Lines[0], caret.Offset), column, 12);
    NavigateByKey(*doc, nkLeft, 0, state, 400);
    EXPECT_EQ(state.PreferredX, kNoPreferredColumn);
}

// Clicks: a click places the caret, a double click selects the word, a triple click (inside the
// word just selected) the paragraph, Shift+click extends from the anchor, a drag after a double
// click grows by whole words, and a click inside the selection collapses it only at button-up.
TEST_F(DocWindowInputTest, ClicksAndDragsSelectByTheirUnit)
{
    auto doc = LoadRtf(kLinesRtf);
    TMouseSelection state;
    MouseDown(*doc, Hit(*doc, PointOf(*doc, 2, 5, -2)), 0, false, state);
    EXPECT_FALSE(HasSelection(*doc));
    EXPECT_EQ(doc->Caret.Par, 2);
    EXPECT_EQ(doc->Caret.Offset, 5);
    MouseUp(*doc, Hit(*doc, PointOf(*doc, 2, 5, -2)), state);

    MouseDoubleClick(*doc, Hit(*doc, PointOf(*doc, 2, 5)), 0, state);
    EXPECT_EQ(Selected(*doc), "last");
    // Dragging on to "of" takes whole words.
    MouseSelectTo(*doc, Hit(*doc, PointOf(*doc, 2, 19)), state);
    EXPECT_EQ(Selected(*doc), "last paragraph of");
    MouseUp(*doc, Hit(*doc, PointOf(*doc, 2, 19)), state);

    MouseDoubleClick(*doc, Hit(*doc, PointOf(*doc, 2, 5)), 0, state);
    const THitRecord inside = Hit(*doc, PointOf(*doc, 2, 5));
    EXPECT_TRUE(inside.InSelection);
    MouseDown(*doc, inside, 0, true, state);
    EXPECT_EQ(Selected(*doc), "The last paragraph of the text.\r\n");
    MouseUp(*doc, inside, state);

    // A single click inside the selection keeps it until the button goes up.
    const THitRecord again = Hit(*doc, PointOf(*doc, 2, 8, -2));
    MouseDown(*doc, again, 0, false, state);
    EXPECT_TRUE(HasSelection(*doc));
    MouseUp(*doc, again, state);
    EXPECT_FALSE(HasSelection(*doc));
    EXPECT_EQ(doc->Caret.Offset, 8);

    MouseDown(*doc, Hit(*doc, PointOf(*doc, 1, 0, -2)), ksShift, false, state);
    EXPECT_EQ(Selected(*doc), "Short.\r\nThe last");
}

// Typed characters go in one by one and undo a word with its space at a time; a typed character
// replaces the selection.
TEST_F(DocWindowInputTest, TypedCharactersGroupInUndo)
{
    GetConfigMan().Edit().flags |= 2; // group undo
    GetConfigMan().autocorrect.flags &= ~1; // the typed text as it stands, without AutoCorrect
    auto doc = LoadRtf(kLinesRtf);
    SetCaret(*doc, 1, 0, mcDropSelection, 0);
    for (char16_t c : std::u16string(u"ab cd "))
        ASSERT_TRUE(TypeCharacter(*doc, c));
    EXPECT_EQ(ParText(*doc, 1), "ab cd Short.");
    EXPECT_FALSE(TypeCharacter(*doc, u'\x07'));
    Undo(*doc);
    EXPECT_EQ(ParText(*doc, 1), "ab Short.");
    Undo(*doc);
    EXPECT_EQ(ParText(*doc, 1), "Short.");
    SetSelection(*doc, 1, 0, 1, 2, ssReplace);
    ASSERT_TRUE(TypeCharacter(*doc, u'X'));
    EXPECT_EQ(ParText(*doc, 1), "Xort.");
}

struct TCodeCase {
    const char* code;
    char32_t ch;
};

class CharCodeTest : public ::testing::TestWithParam<TCodeCase> { };

TEST_P(CharCodeTest, CodesTypedWithAltAndTheKeypad)
{
    const std::optional<char32_t> ch = CharOfCode(GetParam().code);
    if (GetParam().ch == 0)
        EXPECT_FALSE(ch.has_value()) << GetParam().code;
    else {
        ASSERT_TRUE(ch.has_value()) << GetParam().code;
        EXPECT_EQ(uint32_t(*ch), uint32_t(GetParam().ch)) << GetParam().code;
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, CharCodeTest,
    ::testing::Values(TCodeCase { "0233", 0xE9 }, // ANSI code page
        TCodeCase { "233", 0x398 }, // OEM code page 437
        TCodeCase { "1", 0x263A }, // OEM glyph of a control code
        TCodeCase { "0128", 0x20AC }, TCodeCase { "00233", 0xE9 }, TCodeCase { "8364", 0x20AC },
        TCodeCase { "X00e9", 0xE9 }, TCodeCase { "X2603", 0x2603 }, TCodeCase { "0173", 31 },
        TCodeCase { "", 0 }, TCodeCase { "12a", 0 }, TCodeCase { "031", 0 }, TCodeCase { "65534", 0 },
        TCodeCase { "0", 0 }));

// Alt+X turns "e9" before the caret into U+00E9 and back into "00e9"; after a single digit it turns
// that digit into its code.
TEST_F(DocWindowInputTest, AltXTogglesBetweenACharacterAndItsCode)
{
    auto doc = LoadRtf(kLinesRtf);
    SetCaret(*doc, 1, 5, mcDropSelection, 0);
    for (char16_t c : std::u16string(u" e9"))
        TypeCharacter(*doc, c);
    EXPECT_EQ(InsertCharCode(*doc, "X"), TCharCodeResult::Toggled);
    EXPECT_EQ(ParText(*doc, 1), "Short \xC3\xA9.");
    EXPECT_EQ(InsertCharCode(*doc, "X"), TCharCodeResult::Toggled);
    EXPECT_EQ(ParText(*doc, 1), "Short 00e9.");
    SetCaret(*doc, 2, 0, mcDropSelection, 0);
    TypeCharacter(*doc, u'1');
    EXPECT_EQ(InsertCharCode(*doc, "X"), TCharCodeResult::Toggled);
    EXPECT_EQ(ParText(*doc, 2).substr(0, 8), "0031The ");
}

// A corpus document read through the load method: every character of its first lines is found
// again under its own middle.
TEST_F(DocWindowInputTest, EveryCharacterOfACorpusPageIsFoundUnderItsMiddle)
{
    auto doc = Load(test::PrivateCopy(test::SharedDir() / "corpus" / "pandoc" / "rtf" / "heading.rtf"));
    int checked = 0;
    for (int32_t par = 0; par < std::min<int32_t>(doc->StoryCounts[stMain], 6); ++par) {
        const TPar* p = doc->ParAt(par);
        for (int32_t offset = 0; offset + 1 < p->CharCount; ++offset) {
            TTextPos pos { par, offset, 0, 0 };
            LocatePos(*doc, pos);
            TLine* line = p->Lines[size_t(pos.Line)];
            if (LineDocX(*doc, *line, offset + 1) - LineDocX(*doc, *line, offset) < 2)
                continue;
            const THitRecord hit = Hit(*doc, PointOf(*doc, par, offset));
            EXPECT_EQ(hit.Character.Par, par);
            EXPECT_EQ(hit.Character.Offset, offset) << "paragraph " << par;
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
}

// In a table: a point just inside a cell's left edge is the cell strip and a click there selects the
// cell; a point left of the table is the row strip and a click there selects the row; a point in the
// text of the cell is neither.
TEST_F(DocWindowInputTest, TableStripsSelectCellsAndRows)
{
    auto doc = LoadRtf(R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\plain\f0\fs24 Before.\par
\trowd\trleft1000\cellx3000\cellx5000\pard\plain\intbl\f0\fs24 one\cell two\cell\row
\pard\plain\f0\fs24 After.\par
})");
    TTextPos pos { 2, 1, 0, 0 }; // in "two"
    LocatePos(*doc, pos);
    TLine* line = doc->ParAt(2)->Lines[size_t(pos.Line)];
    TCellBox* cell = GetCellBox(line->Box);
    ASSERT_TRUE(cell);
    const TRect page = GetPageViewRect(*doc, pos.Page);
    const TPoint origin = PointToPagePixels(*cell, { 0, 0 });
    const int32_t left = page.left + origin.x, middle = PointOf(*doc, 2, 1).y;

    const THitRecord strip = Hit(*doc, { left + kCellStripInset + 2, middle });
    EXPECT_TRUE(strip.InCellStrip);
    EXPECT_FALSE(strip.InRowStrip);
    TMouseSelection state;
    MouseDown(*doc, strip, 0, false, state);
    EXPECT_EQ(state.Unit, suCell);
    EXPECT_EQ(Selected(*doc).substr(0, 3), "two");
    MouseUp(*doc, strip, state);

    const THitRecord text = Hit(*doc, PointOf(*doc, 2, 1));
    EXPECT_FALSE(text.InCellStrip || text.InRowStrip);

    TTextPos first { 1, 0, 0, 0 };
    LocatePos(*doc, first);
    const TPoint firstCell = PointToPagePixels(*GetCellBox(doc->ParAt(1)->Lines[0]->Box), { 0, 0 });
    const THitRecord row = Hit(*doc, { page.left + firstCell.x - 20, middle });
    EXPECT_TRUE(row.InRowStrip);
    MouseDown(*doc, row, 0, false, state);
    EXPECT_EQ(state.Unit, suRow);
    EXPECT_EQ(Selected(*doc).substr(0, 3), "one");
}

// A press on a HYPERLINK field asks for the link to be followed (at button-up): with Ctrl when the
// setting "Ctrl+click follows hyperlinks" is on, a plain click when it is off.
TEST_F(DocWindowInputTest, AClickOnAHyperlinkFollowsItAsTheSettingSays)
{
    auto doc = LoadRtf(R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\plain\f0\fs24 See {\field{\*\fldinst{HYPERLINK "http://example.org/abc"}}{\fldrslt{example link}}} now.\par
})");
    int32_t& flags = GetConfigMan().Edit().flags;
    const int32_t saved = flags;
    const THitRecord onLink = Hit(*doc, PointOf(*doc, 0, 6));
    TMouseSelection state;
    flags |= 1 << 15;
    EXPECT_EQ(MouseDown(*doc, onLink, 0, false, state), TClickAction::Capture);
    EXPECT_EQ(state.Link, nullptr);
    EXPECT_EQ(MouseDown(*doc, onLink, ksCtrl, false, state), TClickAction::FollowLink);
    EXPECT_NE(state.Link, nullptr);
    flags &= ~(1 << 15);
    EXPECT_EQ(MouseDown(*doc, onLink, 0, false, state), TClickAction::FollowLink);
    EXPECT_EQ(MouseDown(*doc, Hit(*doc, PointOf(*doc, 0, 1)), 0, false, state), TClickAction::Capture);
    flags = saved;
}

// With "select whole words automatically", dragging from inside one word into another takes both
// words whole; inside one word the selection stays exact.
TEST_F(DocWindowInputTest, DraggingSelectsWholeWordsWhenTheSettingSaysSo)
{
    auto doc = LoadRtf(kLinesRtf);
    int32_t& flags = GetConfigMan().Edit().flags;
    const int32_t saved = flags;
    flags |= 1 << 4;
    TMouseSelection state;
    // "The last paragraph of the text.": from inside "last" to inside "paragraph".
    MouseDown(*doc, Hit(*doc, PointOf(*doc, 2, 5, -2)), 0, false, state);
    MouseSelectTo(*doc, Hit(*doc, PointOf(*doc, 2, 7, -2)), state);
    EXPECT_EQ(Selected(*doc), "as");
    MouseSelectTo(*doc, Hit(*doc, PointOf(*doc, 2, 12, -2)), state);
    EXPECT_EQ(Selected(*doc), "last paragraph");
    flags &= ~(1 << 4);
    MouseSelectTo(*doc, Hit(*doc, PointOf(*doc, 2, 12, -2)), state);
    EXPECT_EQ(Selected(*doc), "ast par");
    flags = saved;
}

// Alt+drag selects a block: on each line between the press and the pointer, the characters between
// the two pixel columns.
TEST_F(DocWindowInputTest, AltDragSelectsABlockLineByLine)
{
    auto doc = LoadRtf(R"({\rtf1\ansi\deff0{\fonttbl{\f0\fmodern Courier New;}}
\pard\plain\f0\fs24 abcdefgh\par
\pard\plain\f0\fs24 ijklmnop\par
\pard\plain\f0\fs24 qrstuvwx\par
})");
    TMouseSelection state;
    MouseDown(*doc, Hit(*doc, PointOf(*doc, 0, 2, -2)), ksAlt, false, state);
    EXPECT_TRUE(state.Block);
    MouseSelectTo(*doc, Hit(*doc, PointOf(*doc, 2, 5, -2)), state);
    ASSERT_TRUE(doc->Selection);
    ASSERT_EQ(doc->Selection->Count(), 3);
    EXPECT_EQ(doc->Selection->Kind, 1);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(doc->Selection->GetRange(i).Start.Offset, 2);
        EXPECT_EQ(doc->Selection->GetRange(i).End.Offset, 5);
    }
    MouseUp(*doc, Hit(*doc, PointOf(*doc, 2, 5, -2)), state);
    EXPECT_FALSE(state.Block);
}

// The thumb-drag hint names the page in the window's middle and the heading outline that governs it;
// a page under no heading shows only its number.
TEST_F(DocWindowInputTest, TheScrollHintNamesThePageAndItsHeadings)
{
    std::string rtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}})";
    for (int i = 0; i < 60; ++i)
        rtf += R"(\pard\plain\f0\fs24 Body text before any heading, long enough to fill the page.\par)";
    rtf += R"(\pard\plain\outlinelevel0\f0\fs32 Chapter\par\pard\plain\outlinelevel1\f0\fs28 Section\par)";
    for (int i = 0; i < 60; ++i)
        rtf += R"(\pard\plain\f0\fs24 More body text under the section, long enough to fill pages.\par)";
    rtf += "}";
    auto doc = LoadRtf(rtf.c_str());
    ASSERT_GT(PageCount(*doc), 2);
    EXPECT_EQ(ScrollHintAt(*doc, 0, 400).Text, "Page 1");
    const TScrollHint last = ScrollHintAt(*doc, GetPageViewRect(*doc, PageCount(*doc) - 1).top, 400);
    EXPECT_EQ(last.Page, PageCount(*doc) - 1);
    EXPECT_EQ(
        last.Text, "Page " + std::to_string(PageCount(*doc)) + "\n       Chapter\n              Section");
}

// Pictures in the text: a press on one selects its character and arms a drag of it; a press on a
// corner handle of the selected one starts a resize; the frame keeps between 5 % and 1000 % of the
// picture's own size and, at a corner that keeps the proportions, its width-to-height ratio; the
// release scales the picture in one undo step and leaves every picture in the text.
class InlinePictureInputTest : public DocWindowInputTest {
protected:
    void SetUp() override
    {
        DocWindowInputTest::SetUp();
        file_ = temp / "pictures.docx";
        std::filesystem::copy_file(
            test::PrivateCopy(test::SharedDir() / "corpus" / "pandoc" / "docx" / "inline_images.docx"), file_,
            std::filesystem::copy_options::overwrite_existing);
        doc_ = Load(file_);
        for (int32_t p = 0; p <= doc_->LastParOfStory(stMain) && !picture_; ++p)
            for (TLine* line : doc_->ParAt(p)->Lines)
                for (int32_t k = line ? line->FirstChar : 0; line && k < line->EndChar() && !picture_; ++k)
                    if ((picture_ = InlinePictureAt(*doc_, *line, k, rect_)))
                        at_ = { p, k, 0, line->Index };
    }
    int PictureCount()
    {
        int count = 0;
        for (int32_t p = 0; p <= doc_->LastParOfStory(stMain); ++p)
            for (int32_t k = 0; k < doc_->ParAt(p)->CharCount; ++k)
                count += ShapeAtPos(*doc_, p, k) != nullptr;
        return count;
    }
    std::filesystem::path file_;
    std::unique_ptr<TDoc> doc_;
    TShape* picture_ = nullptr;
    TRect rect_ {};
    TTextPos at_ {};
};

TEST_F(InlinePictureInputTest, PressSelectsHandleResizesAndUndoGivesTheSizeBack)
{
    ASSERT_TRUE(doc_);
    ASSERT_TRUE(picture_) << "no inline picture laid out";
    const int pictures = PictureCount();
    ASSERT_EQ(pictures, 2);
    const TPoint centre { (rect_.left + rect_.right) / 2, (rect_.top + rect_.bottom) / 2 };
    THitRecord hit = Hit(*doc_, centre);
    ASSERT_TRUE(hit.OnPicture);
    EXPECT_EQ(hit.Picture, picture_);
    EXPECT_EQ(hit.PictureHandle, 0) << "no handles before the picture is selected";
    TMouseSelection state;
    MouseDown(*doc_, hit, 0, false, state);
    ASSERT_TRUE(HasSelection(*doc_));
    const TTextRange selected = (*doc_->Selection)[0];
    EXPECT_EQ(selected.Start.Par, at_.Par);
    EXPECT_EQ(selected.Start.Offset, at_.Offset);
    EXPECT_EQ(selected.End.Offset, at_.Offset + 1);
    MouseUp(*doc_, Hit(*doc_, centre), state);
    EXPECT_TRUE(HasSelection(*doc_)) << "a click without a drag keeps the picture selected";

    // The bottom-right handle; a little outside the picture's corner still takes it.
    hit = Hit(*doc_, { rect_.right - kHandleSize / 2, rect_.bottom - kHandleSize / 2 });
    EXPECT_EQ(hit.PictureHandle, 8);
    hit = Hit(*doc_, { rect_.right - 1, rect_.top + 2 });
    EXPECT_EQ(hit.PictureHandle, 3);
    hit = Hit(*doc_, { rect_.right - kHandleSize / 2, rect_.bottom - kHandleSize / 2 });
    TPictureResize resize;
    const TPoint press { rect_.right - kHandleSize / 2, rect_.bottom - kHandleSize / 2 };
    ASSERT_TRUE(StartPictureResize(*doc_, hit, press, resize));
    const TRect frame = TrackPictureResize(resize, { press.x + 20, press.y + 20 }, true);
    EXPECT_EQ(frame.left, rect_.left);
    EXPECT_EQ(frame.top, rect_.top);
    EXPECT_EQ(frame.right, rect_.right + 20);
    int32_t x0 = 0, y0 = 0;
    picture_->GetScale(x0, y0);
    int32_t x = 0, y = 0;
    PictureResizeScale(*doc_, resize, frame, x, y);
    EXPECT_GT(x, x0);
    EXPECT_EQ(PictureResizeStatus(*doc_, resize, frame),
        "Picture size: " + std::to_string(x) + "% on width, " + std::to_string(y) + "% on height");
    ASSERT_TRUE(ApplyPictureResize(*doc_, resize, frame));
    int32_t sx = 0, sy = 0;
    picture_->GetScale(sx, sy);
    EXPECT_EQ(sx, x);
    EXPECT_EQ(sy, y);
    EXPECT_EQ(PictureCount(), pictures);
    Undo(*doc_);
    picture_->GetScale(sx, sy);
    EXPECT_EQ(sx, x0);
    EXPECT_EQ(sy, y0);
    EXPECT_EQ(PictureCount(), pictures);
}

// A picture dragged by its body goes elsewhere as text: it leaves its place, stands at the drop
// position, and undo puts it back; no picture is lost on the way, resized before or not.
class DraggedPictureTest : public InlinePictureInputTest, public ::testing::WithParamInterface<bool> { };

TEST_P(DraggedPictureTest, MovesAsTextAndUndoPutsItBack)
{
    ASSERT_TRUE(picture_);
    if (GetParam()) {
        THitRecord hit;
        hit.Picture = picture_;
        hit.PictureRect = rect_;
        hit.PictureHandle = 8;
        TPictureResize resize;
        const TPoint corner { rect_.right, rect_.bottom };
        ASSERT_TRUE(StartPictureResize(*doc_, hit, corner, resize));
        ASSERT_TRUE(ApplyPictureResize(
            *doc_, resize, TrackPictureResize(resize, { corner.x + 30, corner.y + 30 }, true)));
    }
    const int pictures = PictureCount();
    const int32_t last = doc_->LastParOfStory(stMain);
    int32_t targetPar = -1;
    for (int32_t p = at_.Par + 1; p <= last && targetPar < 0; ++p)
        if (doc_->ParAt(p)->CharCount > 1)
            targetPar = p;
    ASSERT_GE(targetPar, 0);
    const TTextPos target { targetPar, doc_->ParAt(targetPar)->CharCount - 1, 0, 0 };
    // The press on the picture selects it, as in the window.
    const TPoint centre { (rect_.left + rect_.right) / 2, (rect_.top + rect_.bottom) / 2 };
    TMouseSelection state;
    MouseDown(*doc_, Hit(*doc_, centre), 0, false, state);
    ASSERT_TRUE(HasSelection(*doc_));
    TDropTextRequest request;
    request.Source = { at_, { at_.Par, at_.Offset + 1, 0, 0 } };
    request.Target = target;
    request.Move = true;
    ExecuteCommand<dcDropText>(*doc_, { .Request = &request });
    EXPECT_EQ(PictureCount(), pictures);
    EXPECT_EQ(ShapeAtPos(*doc_, at_.Par, at_.Offset), nullptr) << "the picture left its place";
    bool moved = false;
    for (int32_t k = 0; k < doc_->ParAt(targetPar)->CharCount; ++k)
        moved = moved || ShapeAtPos(*doc_, targetPar, k) != nullptr;
    EXPECT_TRUE(moved) << "the picture stands in the paragraph it was dropped into";
    Undo(*doc_);
    EXPECT_EQ(PictureCount(), pictures);
    EXPECT_NE(ShapeAtPos(*doc_, at_.Par, at_.Offset), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Resized, DraggedPictureTest, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "ResizedFirst" : "AsLoaded"); });

struct TPictureTrackCase {
    const char* name;
    int handle;
    TPoint pointer; // from the corner the handle sits at
    bool keepAspect;
    int32_t scaleX, scaleY; // the frame's scale in percent; -1: not looked at
    bool proportional; // the frame keeps the picture's width-to-height ratio
};

class PictureTrackTest : public InlinePictureInputTest,
                         public ::testing::WithParamInterface<TPictureTrackCase> { };

TEST_P(PictureTrackTest, FrameKeepsItsLimitsAndProportions)
{
    const TPictureTrackCase& c = GetParam();
    ASSERT_TRUE(picture_);
    THitRecord hit;
    hit.Picture = picture_;
    hit.PictureRect = rect_;
    hit.PictureHandle = c.handle;
    const TPoint corner { c.handle == 1 ? rect_.left : rect_.right,
        c.handle == 1 ? rect_.top : rect_.bottom };
    TPictureResize resize;
    ASSERT_TRUE(StartPictureResize(*doc_, hit, corner, resize));
    const TRect frame
        = TrackPictureResize(resize, { corner.x + c.pointer.x, corner.y + c.pointer.y }, c.keepAspect);
    int32_t x = 0, y = 0;
    PictureResizeScale(*doc_, resize, frame, x, y);
    if (c.scaleX >= 0) {
        EXPECT_NEAR(x, c.scaleX, 1) << c.name;
    }
    if (c.scaleY >= 0) {
        EXPECT_NEAR(y, c.scaleY, 1) << c.name;
    }
    int32_t x0 = 0, y0 = 0;
    picture_->GetScale(x0, y0);
    if (c.proportional)
        EXPECT_NEAR(double(x) / y, double(x0) / y0, 0.03) << c.name;
    else if (c.scaleY < 0) {
        EXPECT_GT(x, x0) << c.name;
        EXPECT_NEAR(y, y0, 1) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, PictureTrackTest,
    ::testing::Values(
        TPictureTrackCase { "far out stops at 1000", 8, { 100000, 100000 }, false, 1000, 1000, false },
        TPictureTrackCase { "far in stops at 5", 8, { -100000, -100000 }, false, 5, 5, false },
        TPictureTrackCase {
            "top-left far out stops at 1000", 1, { -100000, -100000 }, false, 1000, 1000, false },
        TPictureTrackCase { "wider at a corner keeps the ratio", 8, { 60, 0 }, true, -1, -1, true },
        TPictureTrackCase { "taller at a corner keeps the ratio", 1, { 0, -60 }, true, -1, -1, true },
        TPictureTrackCase { "without the ratio only the width grows", 8, { 60, 0 }, false, -1, -1, false }),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace
} // namespace vel
