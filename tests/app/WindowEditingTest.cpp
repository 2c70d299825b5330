// Editing in the program's own document window (offscreen) as a user edits: a real RTF file opened
// through the dispatcher, keys and clicks sent to the view. Typed text must look like the text at
// the caret wherever the caret went (after opening, clicks, keys, a selection elsewhere, Tab and
// Shift+Tab in a table), Up and Down keep their column in a table, typing over several ranges
// replaces each, and Backspace at the start of a list item takes its label first.
#include "app/DocWindowFixture.h"
#include "commands/manager/CommandManager.h"
#include "document/fonts/RegFont.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/model/CompoundFragment.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/lines/CollapseButton.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "editing/content/FontFallback.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/undo/UndoStack.h"
#include "services/CommandIds.h"
#include "ui/shell/docwindow/DocInput.h"

#include <optional>

namespace vel {
namespace {

// Paragraph 0 in Arial 18 pt, 1 in Courier New 10 pt, a 2 x 2 table (A1 Arial 14, B1 Courier 8,
// A2 and B2 Liberation Serif 12), then a bulleted list item and a last paragraph in Arial 18.
constexpr const char* kWindowEditingFixture
    = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}{\f1 Arial;}{\f2 Courier New;}}
{\*\listtable{\list\listtemplateid1{\listlevel\levelnfc23\leveljc0\levelfollow0\levelstartat1{\leveltext\'01\u8226 ?;}{\levelnumbers;}\fi-360\li720}\listid1}}
{\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1}}
\pard\plain\f1\fs36 Big words here\par
\pard\plain\f2\fs20 small mono text\par
\trowd\cellx3000\cellx6000\pard\intbl\plain\f1\fs28 A1\cell\pard\intbl\plain\f2\fs16 B1\cell\row
\trowd\cellx3000\cellx6000\pard\intbl\plain\f0\fs24 A2\cell\pard\intbl\plain\f0\fs24 B2\cell\row
\pard\ls1\fi-360\li720\plain\f0\fs24 item one\par
\pard\plain\f1\fs36 last line\par
})";

// Paragraph indices of the fixture.
constexpr int32_t kBig = 0, kMono = 1, kA1 = 2, kB1 = 3, kA2 = 5, kB2 = 6, kItem = 8, kLast = 9;

struct TLook {
    std::string font;
    int32_t halfPoints = 0;
    bool operator==(const TLook&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TLook& look)
{
    return out << look.font << " " << look.halfPoints / 2.0 << " pt";
}

class WindowEditingTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        OpenText("looks.rtf", kWindowEditingFixture);
        ASSERT_EQ(Text(kB2), "B2");
        ASSERT_EQ(Text(kItem), "item one");
    }
    // The font and size of the character at an offset.
    TLook LookAt(int32_t par, int32_t offset) const
    {
        TCharFormat format;
        GetCharFormat(*doc, par, offset + 1, format);
        const TRegFont* font = FontEntryOf(TFontHandle(format[csFont]));
        return { font ? Utf16ToUtf8(font->Name) : "?", format[csSize] };
    }
};

const TLook kArial18 { "Arial", 36 };
const TLook kCourier10 { "Courier New", 20 };

// Each step moves the caret as a user does and types one letter, which must look like its
// neighbours at the new place and never like the last place or the last selection.
TEST_F(WindowEditingTest, TypedTextTakesTheFormatAtTheCaretWhereverItWent)
{
    // Right after opening: the caret at the start of the 18-pt paragraph.
    Type("a");
    EXPECT_EQ(Text(kBig), "aBig words here");
    EXPECT_EQ(LookAt(kBig, 0), kArial18);

    // A click in the 10-pt paragraph.
    Click(kMono, 5);
    Type("b");
    EXPECT_EQ(Text(kMono), "smallb mono text");
    EXPECT_EQ(LookAt(kMono, 5), kCourier10);

    // A word of the 18-pt paragraph selected, then the caret taken down by a key: not the
    // selection's format but the one where the caret lands.
    DoubleClick(kBig, 6);
    Key(Qt::Key_Down);
    Key(Qt::Key_Home);
    Type("c");
    EXPECT_EQ(Text(kMono), "csmallb mono text");
    EXPECT_EQ(LookAt(kMono, 0), kCourier10);

    // Up and End: back in the 18-pt paragraph at its end.
    Key(Qt::Key_Up);
    Key(Qt::Key_End);
    Type("d");
    EXPECT_EQ(Text(kBig), "aBig words hered");
    EXPECT_EQ(LookAt(kBig, 15), kArial18);

    // Ctrl+End: the last paragraph, and a selection typed over takes its own format.
    Key(Qt::Key_End, Qt::ControlModifier);
    Type("e");
    EXPECT_EQ(Text(kLast), "last linee");
    EXPECT_EQ(LookAt(kLast, 9), kArial18);
    DoubleClick(kMono, 10);
    Type("f");
    EXPECT_EQ(Text(kMono), "csmallb f text");
    EXPECT_EQ(LookAt(kMono, 8), kCourier10);
}

// Tab and Shift+Tab go to the next and previous cell and typing there looks like the cell's text;
// Up and Down go to the cell above and below, not to the one beside.
TEST_F(WindowEditingTest, TableKeysMoveBetweenCellsAndTypingTakesTheirFormat)
{
    Click(kA1, 1);
    Key(Qt::Key_Tab);
    Type("x");
    EXPECT_EQ(Text(kB1), "x");
    EXPECT_EQ(LookAt(kB1, 0), (TLook { "Courier New", 16 }));

    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    Type("y");
    EXPECT_EQ(Text(kA1), "y");
    EXPECT_EQ(LookAt(kA1, 0), (TLook { "Arial", 28 }));

    // From the end of "y" to the same place in the cell below.
    Key(Qt::Key_Down);
    EXPECT_EQ(doc->Caret.Par, kA2);
    Type("z");
    EXPECT_EQ(Text(kA2), "Az2");
    EXPECT_EQ(LookAt(kA2, 1), (TLook { "Liberation Serif", 24 }));
    Key(Qt::Key_Up);
    EXPECT_EQ(doc->Caret.Par, kA1);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    // Below the last row the caret leaves the table.
    EXPECT_GT(doc->Caret.Par, kB2);
}

// Typing over a selection of several ranges replaces every range by the typed text, each in the
// format of its own place, and one undo brings all of them back.
TEST_F(WindowEditingTest, TypingOverSeveralRangesReplacesEachRange)
{
    // A word, and with Ctrl a second one.
    DoubleClick(kBig, 1);
    DoubleClick(kMono, 2, Qt::ControlModifier);
    ASSERT_EQ(doc->Selection->Count(), 2);
    Type("ok");
    EXPECT_EQ(Text(kBig), "ok words here");
    EXPECT_EQ(Text(kMono), "ok mono text");
    EXPECT_EQ(LookAt(kBig, 1), kArial18);
    EXPECT_EQ(LookAt(kMono, 1), kCourier10);
    Undo(*doc);
    EXPECT_EQ(Text(kBig), "Big words here");
    EXPECT_EQ(Text(kMono), "small mono text");
}

// Backspace at the start of a list item takes the bullet away (one undo step) and keeps the text
// and the paragraph before it.
TEST_F(WindowEditingTest, BackspaceAtAListItemsStartRemovesItsLabelFirst)
{
    ASSERT_NE(doc->ParAt(kItem)->Format.List(), kNilHandle);
    const int32_t pars = doc->ParCount();
    Click(kItem, 0);
    Key(Qt::Key_Backspace);
    ASSERT_EQ(doc->ParCount(), pars);
    EXPECT_EQ(doc->ParAt(kItem)->Format.List(), kNilHandle);
    EXPECT_EQ(Text(kItem), "item one");
    Undo(*doc);
    EXPECT_NE(doc->ParAt(kItem)->Format.List(), kNilHandle);
}

} // namespace
} // namespace vel

namespace vel {
namespace {

struct TDragCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    bool copies;
};

class TextDragTest : public WindowEditingTest, public ::testing::WithParamInterface<TDragCase> { };

// A word selected and dragged to the end of the next paragraph moves there (with Ctrl: is copied)
// in its own format, as one undo step; while it is dragged a drop caret shows where it will go.
TEST_P(TextDragTest, ASelectionDraggedInsideTheWindowMovesOrCopies)
{
    const TDragCase& c = GetParam();
    DoubleClick(kBig, 6); // "words"
    ASSERT_TRUE(doc->Selection && doc->Selection->Count() == 1);
    const QPoint from = ViewPointOf(kBig, 6);
    const TPar* mono = doc->ParAt(kMono);
    TTextPos end { kMono, mono->CharCount - 1, 0, 0 };
    LocatePos(*doc, end);
    TLine* line = mono->Lines[size_t(end.Line)];
    const QPoint to(LineDocX(*doc, *line, end.Offset) - doc->ScrollPos[0],
        LineBoxOrigin(*doc, *line).y + TwipsToPixels(*doc, line->Top) + LinePixelHeight(*line) / 2
            - doc->ScrollPos[1]);
    QTest::mousePress(&form->View(), Qt::LeftButton, c.modifiers, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(&form->View(), from + (to - from) * step / 4);
    // While the button is held a drop caret stands where the text will go.
    const QRect drop = DropCaretRect(*form);
    EXPECT_NEAR(drop.left(), to.x(), 1);
    EXPECT_TRUE(drop.top() <= to.y() && to.y() <= drop.bottom()) << drop.top() << " " << drop.bottom();
    QTest::mouseRelease(&form->View(), Qt::LeftButton, c.modifiers, to);
    Settle();
    EXPECT_TRUE(DropCaretRect(*form).isEmpty());
    EXPECT_EQ(Text(kBig).find("words") != std::string::npos, c.copies) << Text(kBig);
    const std::string moved = Text(kMono);
    ASSERT_NE(moved.find("words"), std::string::npos) << moved;
    EXPECT_EQ(moved.rfind("small mono text", 0), 0u) << moved;
    EXPECT_EQ(LookAt(kMono, int32_t(moved.find("words"))), kArial18);
    Undo(*doc);
    EXPECT_EQ(Text(kBig), "Big words here");
    EXPECT_EQ(Text(kMono), "small mono text");
}

INSTANTIATE_TEST_SUITE_P(Drags, TextDragTest,
    ::testing::Values(
        TDragCase { "Move", {}, false }, TDragCase { "CopyWithCtrl", Qt::ControlModifier, true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel

namespace vel {
namespace {

// The Format Brush picks up the format at the caret; the pointer shows the brush over text; the text
// then selected with the mouse takes the format, as one undo step.
TEST_F(WindowEditingTest, TheFormatBrushFormatsTheTextTheMouseSelects)
{
    Click(kBig, 2);
    RunCommand(cmFormatBrush); // Format Brush
    const QPoint from = ViewPointOf(kMono, 0), to = ViewPointOf(kMono, 4);
    QTest::mouseMove(&form->View(), from + QPoint(1, 1));
    QTest::mouseMove(&form->View(), from);
    EXPECT_EQ(form->View().cursor().shape(), Qt::BitmapCursor);
    QTest::mousePress(&form->View(), Qt::LeftButton, {}, from - QPoint(3, 0));
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(&form->View(), from + (to - from) * step / 4);
    QTest::mouseRelease(&form->View(), Qt::LeftButton, {}, to);
    Settle();
    EXPECT_EQ(LookAt(kMono, 1), kArial18);
    EXPECT_EQ(LookAt(kMono, 8), kCourier10);
    EXPECT_EQ(Text(kMono), "small mono text");
    Undo(*doc);
    EXPECT_EQ(LookAt(kMono, 1), kCourier10);
}

} // namespace
} // namespace vel

namespace vel {
namespace {

// A list item, a paragraph with a footnote reference, and a second page after a page break.
constexpr const char* kHoverFixture = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}}
{\*\listtable{\list\listtemplateid1{\listlevel\levelnfc23\leveljc0\levelfollow0\levelstartat1{\leveltext\'01\u8226 ?;}{\levelnumbers;}\fi-360\li720}\listid1}}
{\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1}}
\pard\ls1\fi-360\li720\plain\f0\fs24 item one\par
\pard\plain\f0\fs24 Note here{\super\chftn}{\footnote\pard\plain\f0\fs20{\super\chftn} Foot text.}.\par
\pard\pagebb\plain\f0\fs24 Second page.\par
})";

class HoverCursorTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        OpenText("hover.rtf", kHoverFixture);
        ASSERT_EQ(Text(0), "item one");
    }
    QCursor HoverAt(QPoint p)
    {
        QTest::mouseMove(&form->View(), p + QPoint(1, 1));
        QTest::mouseMove(&form->View(), p);
        return form->View().cursor();
    }
    static QImage Look(const QCursor& cursor) { return cursor.pixmap().toImage(); }
};

// Before a click the pointer shows what the click would do: the list label its own arrow (not the
// margin's beside it), a note reference the note cursor (a double click goes to the note), text the
// I-beam, and the gap between pages arrows that close the white space, or open it once it is closed.
TEST_F(HoverCursorTest, ThePointerShowsWhatAClickThereWouldDo)
{
    const QPoint item = ViewPointOf(0, 0);
    const QCursor label = HoverAt(item - QPoint(14, 0));
    EXPECT_EQ(label.shape(), Qt::BitmapCursor);
    const QCursor margin = HoverAt(item - QPoint(48, 0));
    EXPECT_EQ(margin.shape(), Qt::BitmapCursor);
    EXPECT_NE(Look(label), Look(margin));
    EXPECT_EQ(HoverAt(ViewPointOf(1, 2)).shape(), Qt::IBeamCursor);
    const QCursor note = HoverAt(ViewPointOf(1, 9));
    EXPECT_EQ(note.shape(), Qt::BitmapCursor);
    EXPECT_NE(Look(note), Look(margin));

    // The gap between the pages, just above the second page's top edge, brought into view.
    PaginateToEnd(*doc);
    Settle();
    auto gapPoint = [this] {
        const TRect first = GetPageViewRect(*doc, 0), second = GetPageViewRect(*doc, 1);
        return QPoint((first.left + first.right) / 2 - doc->ScrollPos[0], second.top - 2 - doc->ScrollPos[1]);
    };
    ASSERT_LT(GetPageViewRect(*doc, 0).bottom, GetPageViewRect(*doc, 1).top);
    ScrollToY(*doc, GetPageViewRect(*doc, 1).top - form->DocAreaHeight() / 2);
    Settle();
    const QCursor closing = HoverAt(gapPoint());
    EXPECT_EQ(closing.shape(), Qt::BitmapCursor);
    EXPECT_NE(Look(closing), Look(note));
    RunCommand(cmHideShowWhiteSpace);
    PaginateToEnd(*doc);
    Settle();
    const QCursor opening = HoverAt(gapPoint());
    RunCommand(cmHideShowWhiteSpace);
    EXPECT_EQ(opening.shape(), Qt::BitmapCursor);
    EXPECT_NE(Look(opening), Look(closing));
}

} // namespace
} // namespace vel

namespace vel {
namespace {

// A heading with two paragraphs under it, and a second heading of the same level.
constexpr const char* kHeadingsFixture = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}}
\pard\outlinelevel0\li720\plain\f0\fs32 First heading\par
\pard\li720\plain\f0\fs24 Body one\par
\pard\li720\plain\f0\fs24 Body two\par
\pard\outlinelevel0\li720\plain\f0\fs32 Second heading\par
\pard\li720\plain\f0\fs24 Body three\par
})";

class CollapseButtonTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        OpenText("headings.rtf", kHeadingsFixture);
        ASSERT_EQ(Text(0), "First heading");
    }
    QCursor HoverAt(QPoint p)
    {
        QTest::mouseMove(&form->View(), p + QPoint(1, 1));
        QTest::mouseMove(&form->View(), p);
        Settle();
        return form->View().cursor();
    }
    // The middle of the heading's box, in view pixels; nothing when the line has none.
    std::optional<QPoint> BoxPoint(int32_t par)
    {
        TLine* line = doc->ParAt(par)->Lines.front();
        int32_t left = 0;
        if (!CollapseButtonLeft(*doc, *line, left))
            return std::nullopt;
        const QPoint text = ViewPointOf(par, 0);
        return QPoint(LineBoxOrigin(*doc, *line).x + left + kSmallMarkSize / 2 - doc->ScrollPos[0], text.y());
    }
    // Whether the view shows red (the box's frame and sign) around a point.
    bool RedAround(QPoint p)
    {
        const QImage image = form->View().grab().toImage();
        for (int y = p.y() - kSmallMarkSize; y <= p.y() + kSmallMarkSize; ++y)
            for (int x = p.x() - kSmallMarkSize; x <= p.x() + kSmallMarkSize; ++x) {
                const QRgb c = image.pixel(x, y);
                if (qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90)
                    return true;
            }
        return false;
    }
};

// The pointer over a heading that can be collapsed brings up the box beside it; over the box the
// pointer is an arrow; a click there hides the paragraphs up to the next heading of its level, another
// brings them back. Body text has no box.
TEST_F(CollapseButtonTest, TheBoxBesideAHeadingCollapsesAndExpandsWhatFollows)
{
    ASSERT_TRUE(IsCollapsibleHeading(*doc, 0));
    EXPECT_FALSE(BoxPoint(1));
    const std::optional<QPoint> box = BoxPoint(0);
    ASSERT_TRUE(box);
    EXPECT_FALSE(RedAround(*box)) << "an expanded heading shows its box only under the pointer";
    EXPECT_EQ(HoverAt(ViewPointOf(0, 3)).shape(), Qt::IBeamCursor);
    EXPECT_EQ(HoveredHeading(*doc), 0);
    EXPECT_EQ(HoverAt(*box).shape(), Qt::ArrowCursor);
    EXPECT_TRUE(RedAround(*box));

    Click(*box);
    EXPECT_GT(doc->ParAt(0)->Format.Get(ppCollapsed), 0);
    EXPECT_TRUE(IsParHidden(*doc, 1));
    EXPECT_TRUE(IsParHidden(*doc, 2));
    EXPECT_FALSE(IsParHidden(*doc, 3));
    // The second heading now follows the first directly.
    EXPECT_NEAR(ViewPointOf(3, 0).y() - ViewPointOf(0, 0).y(), LinePixelHeight(*doc->ParAt(0)->Lines.front()),
        LinePixelHeight(*doc->ParAt(3)->Lines.front()));
    // A collapsed heading keeps its box with the pointer elsewhere.
    HoverAt(ViewPointOf(4, 2));
    EXPECT_EQ(HoveredHeading(*doc), -1);
    EXPECT_TRUE(RedAround(*BoxPoint(0)));

    HoverAt(*BoxPoint(0));
    Click(*BoxPoint(0));
    EXPECT_LE(doc->ParAt(0)->Format.Get(ppCollapsed), 0);
    EXPECT_FALSE(IsParHidden(*doc, 1));
    EXPECT_EQ(Text(1), "Body one");
}

} // namespace
} // namespace vel
