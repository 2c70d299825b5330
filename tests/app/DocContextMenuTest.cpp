// The document window's context menu on screen: a right click (or the menu key) in a window opened
// from a real file shows one pop-up merged from the named menus of what lies there, and its items
// run their commands.
#include "app/DocWindowFixture.h"
#include "services/CommandIds.h"

#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <functional>

namespace vel::test {
namespace {

// Plain text, a numbered item in a one-row table, and a TOC whose entry is a hyperlink.
constexpr const char* kRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
      "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
      "\\f0\\fs24 Plain words here\\par "
      "\\trowd\\cellx3000\\cellx6000\\pard\\intbl\\ls1\\fi-360\\li720 Numbered one\\cell\\pard\\intbl "
      "Second\\cell\\row "
      "\\pard{\\field{\\*\\fldinst TOC \\\\o \"1-3\" \\\\h}{\\fldrslt {\\field{\\*\\fldinst HYPERLINK \\\\l "
      "\"_Toc1\"}{\\fldrslt Entry one}}}}\\par "
      "\\pard After\\par}";

// The command ids of the pop-up's top-level items in order, 0 for a separator.
std::vector<int> TopLevel(QMenu& menu)
{
    std::vector<int> ids;
    for (QAction* action : menu.actions())
        if (action->isVisible())
            ids.push_back(action->isSeparator() ? 0 : action->data().toInt());
    return ids;
}

class DocContextMenuTest : public DocWindowTest {
protected:
    // Runs `act` on the pop-up once it shows, then closes it.
    static void OnPopup(std::function<void(QMenu&)> act)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            timer->stop();
            timer->deleteLater();
            act(*menu);
            if (menu->isVisible())
                menu->close();
        });
        timer->start();
    }
    void RightClick(int32_t par, int32_t offset)
    {
        QTest::mouseClick(&form->View(), Qt::RightButton, {}, ViewPointOf(par, offset));
        Settle();
    }
    int32_t ParStarting(const std::string& words) const
    {
        for (int32_t p = 0; p < doc->ParCount(); ++p)
            if (Text(p).rfind(words, 0) == 0)
                return p;
        ADD_FAILURE() << "no paragraph starts with " << words;
        return 0;
    }
};

TEST_F(DocContextMenuTest, ARightClickInATableCellOffersItsMenusAndInsertsARowBelow)
{
    OpenText("menus.rtf", kRtf);
    const int32_t cell = ParStarting("Numbered");
    const int32_t parsBefore = doc->ParCount();
    std::vector<int> shown;
    bool triggered = false;
    OnPopup([&](QMenu& menu) {
        shown = TopLevel(menu);
        for (QAction* action : menu.actions())
            if (QMenu* sub = action->menu())
                for (QAction* item : sub->actions())
                    if (item->data().toInt() == cmInsertRowsBelow) {
                        item->trigger();
                        triggered = true;
                    }
    });
    RightClick(cell, 3);
    ASSERT_FALSE(shown.empty());
    // CLIPBRD, TXTFMT, NLIST and TABLE, each group after a separator.
    EXPECT_EQ(shown.front(), cmCut);
    auto at = [&](int id) { return std::find(shown.begin(), shown.end(), id) - shown.begin(); };
    EXPECT_LT(at(cmCut), at(cmFontFormat));
    EXPECT_LT(at(cmFontFormat), at(cmNumberedListSubmenu));
    EXPECT_LT(at(cmNumberedListSubmenu), at(cmTableProperties));
    EXPECT_EQ(shown[size_t(at(cmNumberedListSubmenu) - 1)], 0);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), cmBulletedListSubmenu), 0);
    ASSERT_TRUE(triggered);
    // A new row of two empty cells and its row end.
    EXPECT_EQ(doc->ParCount(), parsBefore + 3);
    EXPECT_EQ(doc->Caret.Par, cell + 3);
}

TEST_F(DocContextMenuTest, OnAHyperlinkInATocTheFieldMenusStandTogether)
{
    OpenText("menus.rtf", kRtf);
    std::vector<int> shown;
    bool tocAfterLink = false;
    OnPopup([&](QMenu& menu) {
        shown = TopLevel(menu);
        // The TOC menu is one submenu ("Table Of Contents") right after the hyperlink's.
        QAction* previous = nullptr;
        for (QAction* action : menu.actions()) {
            if (!action->isVisible())
                continue;
            if (previous && previous->data().toInt() == cmHyperlinkSubmenu && action->menu())
                for (QAction* item : action->menu()->actions())
                    tocAfterLink = tocAfterLink || item->data().toInt() == cmModifyTableOfContents;
            previous = action;
        }
    });
    RightClick(ParStarting("Entry"), 2);
    const auto field = std::find(shown.begin(), shown.end(), cmFieldSubmenu);
    ASSERT_NE(field, shown.end());
    ASSERT_LT(field + 1, shown.end());
    EXPECT_EQ(*(field - 1), 0) << "a separator before the group";
    EXPECT_EQ(*(field + 1), cmHyperlinkSubmenu);
    EXPECT_TRUE(tocAfterLink);
}

TEST_F(DocContextMenuTest, TheMenuKeyShowsTheMenuOfTheCaretsPlace)
{
    OpenText("menus.rtf", kRtf);
    Click(ParStarting("Plain"), 2);
    std::vector<int> shown;
    OnPopup([&](QMenu& menu) { shown = TopLevel(menu); });
    Key(Qt::Key_Menu);
    Settle();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), cmCut);
    EXPECT_NE(std::find(shown.begin(), shown.end(), cmFontFormat), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), cmTableProperties), shown.end());
}

// Near the bottom of the screen the menu key's menu goes above the caret's line, not over it.
TEST_F(DocContextMenuTest, TheMenuKeysMenuLeavesTheCaretsLineUncovered)
{
    OpenText("menus.rtf", kRtf);
    const int32_t plain = ParStarting("Plain");
    Click(plain, 2);
    const QRect screen = main->screen()->availableGeometry();
    // The window moved down until the caret's line is some 40 pixels above the screen's bottom.
    const QRect caret = form->View().CaretRect();
    const int lineBottom = form->View().mapToGlobal(caret.bottomLeft()).y();
    main->move(main->x(), main->y() + (screen.bottom() - 40 - lineBottom));
    Settle();
    const QRect line(
        form->View().mapToGlobal(QPoint(0, caret.top())), QSize(form->View().width(), caret.height()));
    ASSERT_GT(line.bottom(), screen.bottom() - 60);
    QRect shown;
    OnPopup([&](QMenu& menu) { shown = menu.geometry(); });
    Key(Qt::Key_Menu);
    Settle();
    ASSERT_TRUE(shown.isValid());
    EXPECT_FALSE(shown.intersects(line))
        << "menu " << shown.top() << "-" << shown.bottom() << ", line " << line.top() << "-" << line.bottom();
    EXPECT_LE(shown.bottom(), line.top());
}

} // namespace
} // namespace vel::test
