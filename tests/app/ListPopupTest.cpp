// The list pop-up through its first caller, Show Bookmarks: the bookmarks of a document read from a
// file are listed in order, typing picks an entry by its start (a letter no entry continues empties
// what was typed), Enter goes to the chosen bookmark; an empty list shows nothing.
#include "app/DocWindowFixture.h"
#include "services/CommandIds.h"
#include "ui/widgets/BrowseStrListForm.h"

#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cstdio>

namespace vel {
namespace {

class ListPopupTest : public test::DocWindowTest { };

TEST_F(ListPopupTest, ShowBookmarksPicksByTypingAndGoesThere)
{
    OpenText("Marks.rtf",
        "{\\rtf1\\ansi First paragraph\\par {\\*\\bkmkstart gamma}Second{\\*\\bkmkend gamma}\\par "
        "{\\*\\bkmkstart alpha}Third{\\*\\bkmkend alpha}\\par {\\*\\bkmkstart gale}Fourth{\\*\\bkmkend "
        "gale}\\par}");
    GetCommandManager()->Execute(cmShowBookmarks);
    auto* popup = qobject_cast<TBrowseStrListForm*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr) << "no pop-up";
    QListWidget& list = popup->List();
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("alpha"));
    QTest::keyClicks(&list, "ga");
    EXPECT_EQ(list.currentItem()->text(), QStringLiteral("gale"));
    QTest::keyClicks(&list, "m");
    EXPECT_EQ(list.currentItem()->text(), QStringLiteral("gamma"));
    QTest::keyClicks(&list, "x");
    EXPECT_TRUE(popup->TypeAhead().isEmpty());
    EXPECT_EQ(list.currentItem()->text(), QStringLiteral("gamma"));
    QTest::keyClick(&list, Qt::Key_Return);
    Settle();
    EXPECT_EQ(doc->Caret.Par, 1);
    EXPECT_EQ(ShowBrowseStrListPopup({}, QPoint(0, 0), nullptr, nullptr), nullptr);
}

// Many bookmarks: the pop-up fits three quarters of the screen and pages with its buttons and the
// wheel; the last entry is still reached and gone to.
TEST_F(ListPopupTest, ManyEntriesOpenInPagedMode)
{
    constexpr int kMarks = 500;
    std::string rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < kMarks; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "b%03d", i);
        rtf += std::string("{\\*\\bkmkstart ") + name + "}Mark{\\*\\bkmkend " + name + "}\\par ";
    }
    OpenText("ManyMarks.rtf", rtf + "}");
    GetCommandManager()->Execute(cmShowBookmarks);
    auto* popup = qobject_cast<TBrowseStrListForm*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr) << "no pop-up";
    ASSERT_EQ(popup->List().count(), kMarks);
    ASSERT_TRUE(popup->Paged());
    const int rows = popup->Rows();
    ASSERT_GT(rows, 1);
    ASSERT_LT(rows, kMarks);
    EXPECT_LE(popup->height(), QApplication::primaryScreen()->availableGeometry().height() * 3 / 4);
    for (int i = 0; i < TBrowseStrListForm::nbCount; ++i)
        EXPECT_TRUE(popup->NavButton(i)->isVisible()) << i;
    popup->NavButton(TBrowseStrListForm::nbPageDown)->click();
    EXPECT_EQ(popup->TopRow(), rows - 1);
    popup->NavButton(TBrowseStrListForm::nbLineUp)->click();
    EXPECT_EQ(popup->TopRow(), rows - 2);
    popup->NavButton(TBrowseStrListForm::nbLast)->click();
    EXPECT_EQ(popup->TopRow(), kMarks - rows);
    popup->NavButton(TBrowseStrListForm::nbFirst)->click();
    EXPECT_EQ(popup->TopRow(), 0);
    QWheelEvent wheel(QPointF(5, 5), popup->List().viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
        QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(popup->List().viewport(), &wheel);
    EXPECT_EQ(popup->TopRow(), rows - 1) << "a notch of the wheel turns a page";
    QTest::keyClick(&popup->List(), Qt::Key_End);
    QTest::keyClick(&popup->List(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(doc->Caret.Par, kMarks - 1);
}

} // namespace
} // namespace vel
