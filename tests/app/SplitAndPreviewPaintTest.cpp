// What the document window paints in its split view and in print preview, grabbed from the window:
// the other pane is dimmed all over and has its own scroll bar, a press on which goes on in that
// pane; print preview draws no caret; two Draft documents compared side by side wrap to their halves.
#include "app/DocWindowFixture.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/view/SplitView.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "ui/widgets/ScrollBarEx.h"

#include <QMenu>
#include <QTimer>

namespace vel {
namespace {

class SplitAndPreviewPaintTest : public test::DocWindowTest {
protected:
    void OpenLongText()
    {
        std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs24 ";
        for (int i = 0; i < 120; ++i)
            rtf += "\\pard Paragraph " + std::to_string(i) + " of a document long enough to scroll.\\par ";
        OpenText("long.rtf", rtf + "}");
    }
    static int WhitePixels(const QImage& image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        return count;
    }
};

TEST_F(SplitAndPreviewPaintTest, TheLowerPaneIsDimmedAllOverAndScrollsByItsOwnBar)
{
    int32_t& viewFlags = GetConfigMan().View().flags;
    const int32_t flagsWere = viewFlags;
    viewFlags = (viewFlags & ~kViewSideBySide) | kViewDimInactivePane;
    OpenLongText();
    GetCommandManager()->Execute(cmSplit);
    Settle();
    ASSERT_TRUE(DocSplitState(*doc).SplitOn);
    auto* pane = form->findChild<TSplitPane*>();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    const QRect paneAt(pane->mapTo(form, QPoint(0, 0)), pane->size());
    const QRect viewAt(form->View().mapTo(form, QPoint(0, 0)), form->View().size());
    EXPECT_GT(paneAt.top(), viewAt.top()) << "the pane left to the live one is the lower one";

    // The live pane shows the page white; no pixel of the other pane's picture is left undimmed.
    EXPECT_GT(WhitePixels(form->View().grab().toImage()), 1000);
    // Its bar stands at its right edge, where the pane's view is.
    TScrollBarEx& paneBar = pane->VerticalBar();
    ASSERT_TRUE(paneBar.isVisible());
    const QImage picture = pane->grab(QRect(0, 0, paneBar.x(), pane->height())).toImage();
    EXPECT_EQ(WhitePixels(picture), 0);
    EXPECT_EQ(paneBar.geometry().right(), pane->rect().right());
    EXPECT_EQ(paneBar.height(), pane->height());
    EXPECT_EQ(paneBar.Position(), InactivePaneData(*doc)->ScrollPos[1]);
    EXPECT_EQ(paneBar.Maximum(), form->VerticalBar().Maximum());

    // A click on its lower arrow makes the lower pane the live one and scrolls it one step.
    const int32_t active = DocSplitState(*doc).ActivePane;
    const int32_t top = paneBar.Position();
    EXPECT_EQ(paneBar.AvailableParts(), form->VerticalBar().AvailableParts());
    const QPoint arrow = paneBar.PartRect(spSecondArrow).center();
    QTest::mousePress(&paneBar, Qt::LeftButton, {}, arrow);
    QTest::mouseRelease(&paneBar, Qt::LeftButton, {}, arrow);
    Settle();
    EXPECT_NE(DocSplitState(*doc).ActivePane, active);
    EXPECT_EQ(doc->ScrollPos[1], top + form->VerticalBar().SmallStep());
    viewFlags = flagsWere;
}

// The split settings button's menu switches dimming of the other pane (its picture is painted
// again at once) and following hyperlinks into it, each with its check mark.
TEST_F(SplitAndPreviewPaintTest, TheSplitSettingsMenuDimsTheOtherPaneAndFollowsLinks)
{
    const std::unique_ptr<IToolbarManager> toolbars = shell->CreateToolbarManager();
    toolbars->ApplyLayout();
    int32_t& viewFlags = GetConfigMan().View().flags;
    const int32_t flagsWere = viewFlags;
    viewFlags &= ~(kViewSideBySide | kViewDimInactivePane | kViewFollowLinksIntoNextPane);
    OpenLongText();
    GetCommandManager()->Execute(cmSplit);
    Settle();
    main->UpdateBarsNow();
    auto* pane = form->findChild<TSplitPane*>();
    ASSERT_NE(pane, nullptr);
    const auto paneWhite = [&] {
        return WhitePixels(pane->grab(QRect(0, 0, pane->VerticalBar().x(), pane->height())).toImage());
    };
    EXPECT_GT(paneWhite(), 1000);
    // Drops the button's menu and runs the item; gives the item's check mark as the menu showed it.
    const auto choose = [&](int id) {
        int checked = -1;
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, id, &checked] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            timer->stop();
            timer->deleteLater();
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions())
                if (action->data().toInt() == id)
                    chosen = action;
            checked = chosen ? chosen->isChecked() : -1;
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        timer->start();
        GetCommandManager()->Execute(cmSplitSettings);
        Settle();
        return checked;
    };
    struct Case {
        int id;
        int32_t flag;
        bool on;
        bool dimmed;
    };
    for (const Case& c : { Case { cmSplitDimInactivePane, kViewDimInactivePane, true, true },
             Case { cmSplitFollowHyperlinksIntoNextPane, kViewFollowLinksIntoNextPane, true, true },
             Case { cmSplitDimInactivePane, kViewDimInactivePane, false, false },
             Case { cmSplitFollowHyperlinksIntoNextPane, kViewFollowLinksIntoNextPane, false, false } }) {
        EXPECT_EQ(choose(c.id), c.on ? 0 : 1) << c.id;
        EXPECT_EQ((viewFlags & c.flag) != 0, c.on) << c.id;
        EXPECT_EQ(GetCommandManager()->GetCommandState(c.id), c.on ? 1 : 0) << c.id;
        EXPECT_EQ(paneWhite() == 0, c.dimmed) << c.id;
    }
    viewFlags = flagsWere;
}

TEST_F(SplitAndPreviewPaintTest, PrintPreviewDrawsNoCaret)
{
    // A caret that does not blink is drawn at every paint it is shown in.
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    OpenLongText();
    Click(3, 5);
    Settle();
    ASSERT_TRUE(form->View().CaretVisible());
    GetCommandManager()->Execute(cmPrintPreview);
    Settle();
    ASSERT_EQ(doc->PrintPreview, 1);
    // The user clicks the grey beside the page, the view taking the keys again.
    form->View().setFocus();
    Settle();
    QTest::mouseClick(&form->View(), Qt::LeftButton, {}, QPoint(4, 4));
    Settle();
    EXPECT_FALSE(form->View().CaretVisible());
    // A paint of the place the caret had (as its blinking asks for) draws the preview alone.
    TDocView& view = form->View();
    const QRegion caretPlace(view.CaretRect().adjusted(-2, -2, 2, 2));
    QImage shown(view.size(), QImage::Format_RGB32), withoutCaret(view.size(), QImage::Format_RGB32);
    shown.fill(Qt::black);
    withoutCaret.fill(Qt::black);
    view.render(&shown, QPoint(), caretPlace);
    view.SetCaretVisible(false);
    view.render(&withoutCaret, QPoint(), caretPlace);
    QApplication::setCursorFlashTime(flash);
    EXPECT_TRUE(shown == withoutCaret) << "a caret is drawn over the preview";
    GetCommandManager()->Execute(cmClosePrintPreview);
    Settle();
}

TEST_F(SplitAndPreviewPaintTest, DraftDocumentsComparedSideBySideWrapToTheirHalves)
{
    std::string words;
    for (int i = 0; i < 12; ++i)
        words += "The quick brown fox jumps over the lazy dog near the riverbank today. ";
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs24 " + words + "\\par}";
    OpenText("first.rtf", rtf);
    TDoc* first = doc;
    SetViewMode(*first, TViewMode::DraftWrap);
    OpenText("second.rtf", rtf);
    TDoc* second = doc;
    dispatcher->CompareSideBySide(first, second);
    Settle();
    for (TDoc* compared : { first, second }) {
        ASSERT_EQ(compared->ViewMode, TViewMode::DraftWrap);
        TDocView& view = DocFormOf(*compared)->View();
        view.repaint();
        const QImage image = view.grab().toImage();
        int right = -1, rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 90) {
                    ink = true;
                    right = std::max(right, x);
                }
            rows += ink;
        }
        // Whole lines across the half the document has, and more than a few of them.
        EXPECT_GT(right, image.width() * 6 / 10) << "lines end far before the edge of the view";
        EXPECT_LT(right, image.width());
        EXPECT_GT(rows, 40);
    }
}

} // namespace
} // namespace vel
