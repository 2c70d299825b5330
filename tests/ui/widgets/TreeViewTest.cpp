/*
 * Drives the tree view and the extended list box with mouse clicks and through their scroll bars.
 * The tree shows its nodes as links in an inner box, so a test looks up a link's position by its
 * id and clicks there. The first visible row is kept in step between the tree's bar, its box and a
 * variable of the caller, and the list box and its bar follow each other in both directions.
 */
#include "ui/widgets/TreeView.h"
#include "ui/widgets/HyperBox.h"
#include "ui/widgets/ListBoxEx.h"
#include "ui/widgets/ScrollBarEx.h"

#include <QTest>
#include <gtest/gtest.h>

namespace vel {
namespace {

// Scans every second pixel row from the top and returns a point one pixel in from the first hit,
// away from the link's very edge. Without such a link it gives (-1, -1), so a negative x means not
// found.
QPoint PointOfLink(const THyperBox& box, int id)
{
    for (int y = 0; y < box.height(); y += 2)
        for (int x = 0; x < box.width(); ++x)
            if (const THyperBoxHLink* link = box.LinkAtPoint(x, y); link && link->id == id)
                return QPoint(x + 1, y + 1);
    return QPoint(-1, -1);
}

TEST(TreeViewTest, ClickingTheIconsTogglesAndTheTextsSelect)
{
    TTreeView tree;
    tree.resize(250, 200);
    TTreeNode& one = tree.Root().Add(u"Chapter 1", 1);
    one.Add(u"Section", 2).Add(u"Detail", 3);
    tree.Root().Add(u"Chapter 2", 4);
    int toggles = 0, changes = 0, doubles = 0;
    QObject::connect(&tree, &TTreeView::Toggled, [&] { ++toggles; });
    QObject::connect(&tree, &TTreeView::Changed, [&] { ++changes; });
    QObject::connect(&tree, &TTreeView::DblClicked, [&] { ++doubles; });
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    tree.SetSelectedData(3);
    EXPECT_EQ(tree.Box().Lines().size(), 4u);

    // Collapsing "Chapter 1" hides the selected node: the chapter becomes selected.
    const QPoint icon = PointOfLink(tree.Box(), ~1);
    ASSERT_GE(icon.x(), 0);
    // An icon's link id is the complement of its node's data, ~1 = -2 here, while the text's link
    // carries the data itself; ids of the two kinds cannot clash for data from 0 up.
    QTest::mouseClick(&tree.Box(), Qt::LeftButton, {}, icon);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(tree.SelectedData(), 1);
    EXPECT_EQ(tree.Box().Lines().size(), 2u);
    EXPECT_EQ(tree.RowOf(3), -1);

    const QPoint second = PointOfLink(tree.Box(), 4);
    ASSERT_GE(second.x(), 0);
    QTest::mouseClick(&tree.Box(), Qt::LeftButton, {}, second);
    // The count covers the whole test so far, SetSelectedData() and the collapse included, yet
    // only one change is expected.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tree.SelectedData(), 4);
    QTest::mouseDClick(&tree.Box(), Qt::LeftButton, {}, PointOfLink(tree.Box(), 4));
    EXPECT_EQ(doubles, 1);
}

TEST(TreeViewTest, ManyRowsScrollWithTheirBarAndScrollIntoView)
{
    TTreeView tree;
    int firstRow = 0;
    tree.FirstRowVar = &firstRow;
    tree.MaxHeight = 120;
    tree.resize(200, 120);
    for (int i = 0; i < 50; ++i)
        tree.Root().Add(u"Node " + std::u16string(1, u'A' + i % 26), i);
    tree.show();
    tree.Rebuild();
    ASSERT_GT(tree.VisibleRows(), 0);
    EXPECT_TRUE(tree.VerticalBar().isVisible());
    EXPECT_EQ(tree.VerticalBar().Page(), tree.VisibleRows());
    tree.ScrollIntoView(40);
    // The list moves no further than needed. Coming from above, row 40 becomes the last visible
    // row: with 8 rows in view the first would be 33. Going back up, row 2 becomes the first.
    EXPECT_EQ(firstRow, 40 - tree.VisibleRows() + 1);
    tree.ScrollIntoView(2);
    EXPECT_EQ(firstRow, 2);
    tree.VerticalBar().SetPosition(10);
    EXPECT_EQ(firstRow, 10);
    EXPECT_EQ(tree.Box().ScrollPosition(), 10);
}

TEST(ListBoxExTest, TheBarShowsOnlyWhenTheItemsDoNotFit)
{
    TListBoxEx list;
    list.resize(150, 100);
    list.addItems({ QStringLiteral("one"), QStringLiteral("two") });
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.UpdateScrollBar();
    EXPECT_FALSE(list.NeedsScrolling());
    EXPECT_FALSE(list.ScrollBar().isVisible());
    for (int i = 0; i < 40; ++i)
        list.addItem(QStringLiteral("item %1").arg(i));
    // Brings the bar up to date with the added items without waiting for the event loop.
    list.UpdateScrollBar();
    EXPECT_TRUE(list.NeedsScrolling());
    EXPECT_TRUE(list.ScrollBar().isVisible());
    EXPECT_EQ(list.ScrollBar().Page(), list.VisibleRows());
    list.ScrollBar().SetPosition(10);
    // The point lies just inside the top left corner, so it hits the first visible item.
    EXPECT_EQ(list.indexAt(QPoint(5, 2)).row(), 10) << "the bar sets the top item";
    list.scrollToItem(list.item(0), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(list.ScrollBar().Position(), 0) << "the bar follows the list";
}

} // namespace
} // namespace vel
