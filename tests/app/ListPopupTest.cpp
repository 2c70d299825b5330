// The list pop-up through its first caller, Show Bookmarks: the bookmarks of a document read from a
// file are listed in order, typing picks an entry by its start (a letter no entry continues empties
// what was typed), Enter goes to the chosen bookmark; an empty list shows nothing.
#include "app/DocWindowFixture.h"
#include "dialogs/BrowseStrListForm.h"
#include "services/CommandIds.h"

#include <QListWidget>
#include <QTest>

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

} // namespace
} // namespace vel
