/*
 * Sends key events to a combo box on screen and checks when it reports a choice. The fixture
 * stores the index carried by each Change signal, so a test can tell moving through the open list
 * from choosing in it. Keys sent to the combo box open the list, while keys sent to its view act
 * inside the list. The last test needs no widget: it gives plain numbers to PlaceComboHint and
 * checks where the hint lands.
 */
#include "ui/widgets/AdvComboBox.h"
#include "commands/controls/ComboHintPlace.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace vel {
namespace {

class AdvComboBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        combo.addItems({ QStringLiteral("Arial"), QStringLiteral("Courier"), QStringLiteral("Times") });
        // Connected only after the items are added, so nothing emitted while filling the box can
        // end up in changes.
        QObject::connect(&combo, &TAdvComboBox::Change, [this](int index) { changes.push_back(index); });
        combo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
        combo.setFocus();
    }
    QWidget* List() const { return combo.view()->window(); }

    TAdvComboBox combo;
    std::vector<int> changes;
};

TEST_F(AdvComboBoxTest, DownOpensTheListWithoutChangingTheSelection)
{
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_TRUE(combo.ListDropped());
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_TRUE(changes.empty());
    combo.hidePopup();
}

TEST_F(AdvComboBoxTest, BrowsingAndEscapeFireNothingAndKeepTheText)
{
    combo.setEditable(true);
    combo.setEditText(QStringLiteral("Cour"));
    combo.showPopup();
    QTest::keyClick(combo.view(), Qt::Key_Down);
    QTest::keyClick(combo.view(), Qt::Key_Down);
    QTest::keyClick(combo.view(), Qt::Key_Escape);
    combo.hidePopup();
    EXPECT_FALSE(combo.ListDropped());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(combo.currentText(), QStringLiteral("Cour"));
}

TEST_F(AdvComboBoxTest, AChoiceWithEnterFiresOneChangeAfterTheListCloses)
{
    bool closedBeforeChange = false;
    // The flag starts false, so the check below also fails if Change never arrives.
    QObject::connect(&combo, &TAdvComboBox::Change, [&] { closedBeforeChange = !combo.ListDropped(); });
    combo.showPopup();
    QTest::keyClick(combo.view(), Qt::Key_Down);
    QTest::keyClick(combo.view(), Qt::Key_Down);
    QTest::keyClick(combo.view(), Qt::Key_Return);
    // Two Down presses from row 0 reach row 2, and the vector holds that one index, with no entry
    // for row 1.
    EXPECT_EQ(changes, std::vector<int> { 2 });
    EXPECT_TRUE(closedBeforeChange);
    EXPECT_EQ(combo.currentIndex(), 2);
    // Setting the index in code is no choice.
    combo.setCurrentIndex(0);
    EXPECT_EQ(changes.size(), 1u);
}

TEST(ComboHintPlaceTest, LeftOfTheComboNearTheRightEdge)
{
    TComboHintInput in;
    in.comboLeft = 100;
    in.comboTop = 50;
    in.comboWidth = 120;
    in.comboHeight = 20;
    in.listWidth = 150;
    in.hintWidth = 200;
    in.workLeft = 0;
    in.workRight = 1280;
    in.monitorWidth = 1280;
    TComboHintPlace place = PlaceComboHint(in);
    // The list's right edge is 100 + 150 = 250, and the combo box's bottom is 50 + 20 = 70.
    EXPECT_EQ(place.x, 250);
    EXPECT_EQ(place.y, 70);
    in.comboLeft = 1000;
    place = PlaceComboHint(in);
    // To the right the hint would end at 1000 + 150 + 200 = 1350, past 1280, so it starts at 1000
    // - 200 = 800.
    EXPECT_EQ(place.x, 800) << "beside the list would cross the edge: left of the combo box";
    // Crossing the edge from the left half of the screen keeps the usual side.
    in.comboLeft = 500;
    in.listWidth = 700;
    // Here 500 + 700 + 200 = 1400 is past 1280 too, but 500 is less than half of 1280, so x stays
    // 500 + 700 = 1200.
    EXPECT_EQ(PlaceComboHint(in).x, 1200);
}

} // namespace
} // namespace vel
