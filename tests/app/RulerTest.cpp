// The horizontal ruler of a window opened from a real file: dragging the margin, the indent markers
// and a column edge, and clicking a tab place, each change the document by one undo step that the
// saved RTF shows exactly.
#include "ui/shell/docwindow/Ruler.h"
#include "app/DocWindowFixture.h"
#include "document/measurement/MeasureUnits.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "platform/Memory.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <regex>

namespace vel::test {
namespace {

// A Letter page with inch margins in two equal columns 720 twips apart, one plain paragraph.
constexpr const char* kRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw12240\\paperh15840\\margl1440\\margr1440"
      "\\margt1440\\margb1440\\sectd\\cols2\\colsx720\\f0\\fs24 "
      "\\pard Ruler words for a paragraph\\par}";

class RulerTest : public DocWindowTest {
protected:
    // The window's horizontal ruler, shown (View > Horizontal Ruler) when the settings hide it.
    TRuler& Horizontal()
    {
        if (!form->Parts().horizontalRuler) {
            RunCommand(cmHorizontalRuler);
            Settle();
        }
        for (TRuler* ruler : form->findChildren<TRuler*>())
            if (ruler->Orientation() == Qt::Horizontal)
                return *ruler;
        throw std::runtime_error("no horizontal ruler");
    }
    void Drag(TRuler& ruler, QPoint from, QPoint to)
    {
        QTest::mousePress(&ruler, Qt::LeftButton, {}, from);
        QTest::mouseMove(&ruler, (from + to) / 2);
        QTest::mouseMove(&ruler, to);
        QTest::mouseRelease(&ruler, Qt::LeftButton, {}, to);
        Settle();
    }
    std::string SavedRtf()
    {
        TMemory out;
        TDocSavingOptions options;
        options.Destination = 1;
        options.Output = &out;
        options.Format = 0;
        options.Flags = sfCopy;
        options.Range = MainTextRange(*doc);
        EXPECT_EQ(SaveDocument(*doc, options), srOk);
        return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
    }
    static int Control(const std::string& rtf, const std::string& word)
    {
        std::smatch m;
        if (!std::regex_search(rtf, m, std::regex("\\\\" + word + "(-?[0-9]+)")))
            return INT32_MIN;
        return std::stoi(m[1]);
    }
    int Px(int32_t twips) const { return TwipsToPixelsX(*doc, twips); }
    int32_t UndoCount() const { return UndoHistoryCount(*doc); }
};

TEST_F(RulerTest, DragsAndAClickGiveExactValuesEachOneUndoStep)
{
    OpenText("ruler.rtf", kRtf);
    SetCurrentMeasureUnit(TMeasureUnit::Inch);
    Click(0, 3);
    TRuler& ruler = Horizontal();
    ASSERT_TRUE(ruler.isVisible());
    ruler.Refresh();
    const int t = ruler.Thickness();
    const int32_t undoBefore = UndoCount();

    // A click on the upper half of the text area places a left tab at two inches.
    QTest::mouseClick(&ruler, Qt::LeftButton, {}, QPoint(ruler.XOfTwips(2880), t / 2 - 3));
    Settle();
    // The first-line marker half an inch right, then the box (both markers) a quarter inch.
    Drag(ruler, QPoint(ruler.XOfTwips(0), 3), QPoint(ruler.XOfTwips(0) + Px(720), 3));
    Drag(ruler, QPoint(ruler.XOfTwips(0), t - 3), QPoint(ruler.XOfTwips(0) + Px(360), t - 3));
    // The right edge of the first column a quarter inch left: both columns narrow, the gap widens.
    const TRulerSnapshot& s = ruler.State();
    ASSERT_EQ(s.ColumnCount, 2);
    const int edge = ruler.XOfTwips(s.ColumnWidth[0]);
    // (On the upper half: the right indent marker stands at the same place on the lower half.)
    Drag(ruler, QPoint(edge, 3), QPoint(edge - Px(360), 3));
    // The left margin's band a half inch right.
    const int band = ruler.XOfTwips(0) - 2;
    Drag(ruler, QPoint(band, t / 2), QPoint(band + Px(720), t / 2));

    const std::string rtf = SavedRtf();
    EXPECT_EQ(Control(rtf, "tx"), 2880);
    EXPECT_EQ(Control(rtf, "fi"), 720);
    EXPECT_EQ(Control(rtf, "li"), 360);
    EXPECT_EQ(Control(rtf, "colsx"), 1440);
    EXPECT_EQ(Control(rtf, "margl"), 2160);
    EXPECT_EQ(UndoCount(), undoBefore + 5) << "one undo step each";
}

TEST_F(RulerTest, ADraggedOffTabIsDeletedAndAClickOnAStopPlacesNothing)
{
    OpenText(
        "tabs.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24\\pard\\tx1440\\tx2880 Tabs here\\par}");
    Click(0, 2);
    TRuler& ruler = Horizontal();
    ruler.Refresh();
    const int t = ruler.Thickness();
    const int32_t undoBefore = UndoCount();
    // Centimetres: the grid alone would take the click to 1,417 twips; the stop draws it.
    QTest::mouseClick(&ruler, Qt::LeftButton, {}, QPoint(ruler.XOfTwips(1440), t / 2 - 3));
    Settle();
    EXPECT_EQ(UndoCount(), undoBefore);
    Drag(ruler, QPoint(ruler.XOfTwips(1440), t - 3), QPoint(ruler.XOfTwips(1440), t + 60));
    const std::string rtf = SavedRtf();
    EXPECT_EQ(rtf.find("\\tx1440"), std::string::npos);
    EXPECT_NE(rtf.find("\\tx2880"), std::string::npos);
}

// Escape, pressed in the document while the mouse still holds a marker, drops the drag: nothing
// changes, and the release that follows applies nothing either.
TEST_F(RulerTest, EscapeCancelsARunningDrag)
{
    OpenText("ruler.rtf", kRtf);
    SetCurrentMeasureUnit(TMeasureUnit::Inch);
    Click(0, 3);
    TRuler& ruler = Horizontal();
    ruler.Refresh();
    const int t = ruler.Thickness();
    const int32_t undoBefore = UndoCount();
    const QPoint from(ruler.XOfTwips(0), 3);
    const QPoint to = from + QPoint(Px(720), 0);
    QTest::mousePress(&ruler, Qt::LeftButton, {}, from);
    QTest::mouseMove(&ruler, to);
    ASSERT_EQ(ruler.DragMode(), 2);
    QTest::keyClick(&form->View(), Qt::Key_Escape);
    EXPECT_EQ(ruler.DragMode(), 0);
    QTest::mouseRelease(&ruler, Qt::LeftButton, {}, to);
    Settle();
    EXPECT_EQ(UndoCount(), undoBefore);
    EXPECT_EQ(Control(SavedRtf(), "fi"), INT32_MIN);
    // The next drag works as usual.
    Drag(ruler, QPoint(ruler.XOfTwips(0), t - 3), QPoint(ruler.XOfTwips(0) + Px(360), t - 3));
    EXPECT_EQ(Control(SavedRtf(), "li"), 360);
}

TEST_F(RulerTest, TheVerticalRulerMovesTheTopMargin)
{
    OpenText("top.rtf", kRtf);
    SetCurrentMeasureUnit(TMeasureUnit::Inch);
    Click(0, 3);
    if (!form->Parts().verticalRuler) {
        RunCommand(cmVerticalRuler);
        Settle();
    }
    TRuler* vertical = nullptr;
    for (TRuler* ruler : form->findChildren<TRuler*>())
        if (ruler->Orientation() == Qt::Vertical)
            vertical = ruler;
    ASSERT_NE(vertical, nullptr);
    ASSERT_TRUE(vertical->isVisible());
    vertical->Refresh();
    const int t = vertical->Thickness();
    const int band = vertical->TextStart() - 2;
    Drag(*vertical, QPoint(t / 2, band), QPoint(t / 2, band + TwipsToPixels(*doc, 720)));
    EXPECT_EQ(Control(SavedRtf(), "margt"), 2160);
}

// With white space hidden a page shows only its text: the vertical ruler's margins collapse and its
// text area runs over the page as shown, not over the whole page's height past it.
TEST_F(RulerTest, TheVerticalRulersMarginsCollapseWhenWhiteSpaceIsHidden)
{
    // Two pages: the first is not the document's last, so hiding white space may cut it at both ends.
    OpenText("hidden.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw12240\\paperh15840\\margl1440\\margr1440"
        "\\margt1440\\margb1440\\f0\\fs24 \\pard Ruler words\\par\\pard\\page Second page\\par}");
    Click(0, 3);
    if (!form->Parts().verticalRuler) {
        RunCommand(cmVerticalRuler);
        Settle();
    }
    TRuler* vertical = nullptr;
    for (TRuler* ruler : form->findChildren<TRuler*>())
        if (ruler->Orientation() == Qt::Vertical)
            vertical = ruler;
    ASSERT_NE(vertical, nullptr);
    vertical->Refresh();
    const int shown = vertical->TextEnd() - vertical->TextStart();
    EXPECT_NEAR(shown, TwipsToPixels(*doc, 15840 - 2 * 1440), 2) << "the page's text height";
    const bool wasHidden = (GetConfigMan().View().flags & 0x8) != 0;
    if (!wasHidden)
        RunCommand(cmHideShowWhiteSpace);
    Settle();
    vertical->Refresh();
    ASSERT_TRUE(vertical->State().HideWhiteSpace);
    // The margins collapse: the text area starts at the page's top as shown and stops 200 twips
    // short of its end, never reaching the gap before the next page.
    const TRulerSnapshot& state = vertical->State();
    const int pageTop = vertical->TextStart();
    EXPECT_LT(vertical->TextEnd(), pageTop + state.PageView.Height());
    EXPECT_NEAR(vertical->TextEnd(), pageTop + state.PageView.Height() - TwipsToPixels(*doc, 200), 1);
    if (!wasHidden)
        RunCommand(cmHideShowWhiteSpace);
}

TEST_F(RulerTest, TheSelectorChoosesTheTabKindAndARightClickShowsTheRulersMenu)
{
    OpenText("kinds.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24\\pard Kinds of tabs\\par}");
    SetCurrentMeasureUnit(TMeasureUnit::Inch);
    Click(0, 2);
    TRuler& ruler = Horizontal();
    ruler.Refresh();
    const int t = ruler.Thickness();
    const QPoint selector(t / 2, t / 2);
    ASSERT_EQ(CurrentRulerTabKind(), 0);
    QTest::mouseClick(&ruler, Qt::LeftButton, {}, selector);
    EXPECT_EQ(CurrentRulerTabKind(), 1) << "left, then centre";
    QTest::mouseClick(&ruler, Qt::LeftButton, {}, QPoint(ruler.XOfTwips(2160), t / 2 - 3));
    Settle();
    // Four more clicks go round to the left tab again (bar wraps to left).
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(&ruler, Qt::LeftButton, {}, selector);
    EXPECT_EQ(CurrentRulerTabKind(), 0);
    EXPECT_NE(SavedRtf().find("\\tqc\\tx2160"), std::string::npos);

    std::vector<int> items;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            poll.stop();
            for (QAction* action : menu->actions())
                items.push_back(action->data().toInt());
            menu->close();
        }
    });
    poll.start(20);
    const QPoint at(ruler.XOfTwips(720), t / 2);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, ruler.mapToGlobal(at));
    QApplication::sendEvent(&ruler, &menuEvent);
    EXPECT_NE(std::find(items.begin(), items.end(), cmParagraphFormat), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), cmHorizontalRuler), items.end());
}

} // namespace
} // namespace vel::test
