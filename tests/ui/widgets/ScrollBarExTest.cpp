#include "ui/widgets/ScrollBarEx.h"
#include "support/WaitUntil.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace vel {
namespace {

// A vertical bar 16 wide and 232 tall: the track runs from 16 to 216.
class ScrollBarExTest : public testing::Test {
protected:
    void SetUp() override
    {
        bar.resize(16, 232);
        bar.SetRange(0, 99);
        bar.SetPage(10);
        bar.SetSteps(1, 9);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }
    QPoint Centre(uint8_t part) const { return bar.PartRect(part).center(); }

    TScrollBarEx bar { Qt::Vertical };
};

// The delay and the repeat are counted in ticks of the bar's repeat timer, not in time: whenever
// the test looks, the position is the press's step plus one step for each tick from the tenth on.
TEST_F(ScrollBarExTest, AHeldArrowStepsOnceThenRepeatsFromTheTenthTick)
{
    QSignalSpy changes(&bar, &TScrollBarEx::Changed);
    auto* repeat = bar.findChild<QTimer*>();
    ASSERT_NE(repeat, nullptr);
    QSignalSpy ticks(repeat, &QTimer::timeout);
    QTest::mousePress(&bar, Qt::LeftButton, {}, Centre(spSecondArrow));
    EXPECT_EQ(bar.Position(), 1) << "one step at the press";
    const auto expected = [&] { return 1 + std::max(0, int(ticks.count()) - 9); };
    ASSERT_TRUE(test::WaitUntil([&] { return ticks.count() >= 8; }));
    EXPECT_EQ(bar.Position(), expected()) << ticks.count() << " ticks";
    ASSERT_TRUE(test::WaitUntil([&] { return ticks.count() >= 14; }));
    EXPECT_EQ(bar.Position(), expected()) << ticks.count() << " ticks";
    const int held = bar.Position();
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, Centre(spSecondArrow));
    EXPECT_FALSE(repeat->isActive()) << "the release stops the repeat";
    EXPECT_EQ(bar.Position(), held);
    EXPECT_EQ(changes.count(), held);
}

TEST_F(ScrollBarExTest, DraggingTheThumbMovesThePositionInProportion)
{
    QSignalSpy moves(&bar, &TScrollBarEx::ThumbMoved);
    QSignalSpy released(&bar, &TScrollBarEx::Released);
    const QPoint grab = Centre(spThumb);
    QTest::mousePress(&bar, Qt::LeftButton, {}, grab);
    EXPECT_EQ(bar.PressedPart(), spThumb);
    // 180 free pixels for 90 positions: 60 pixels down is 30 positions.
    QTest::mouseMove(&bar, grab + QPoint(0, 60));
    EXPECT_EQ(bar.Position(), 30);
    QTest::mouseMove(&bar, grab + QPoint(0, 500));
    EXPECT_EQ(bar.Position(), 90) << "the last position shows the last page";
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, grab + QPoint(0, 500));
    EXPECT_GE(moves.count(), 3);
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(bar.PressedPart(), spNone);
}

TEST_F(ScrollBarExTest, ExtraButtonsReportTheirClicks)
{
    bar.SetAvailableParts(kArrowParts | kExtraButtonParts);
    ASSERT_TRUE(bar.Layout().Shows(spExtraMiddle));
    QSignalSpy clicks(&bar, &TScrollBarEx::ButtonClicked);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, Centre(spExtraLast));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, Centre(spExtraFirst));
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), spExtraLast);
    EXPECT_EQ(clicks.at(1).at(0).toInt(), spExtraFirst);
    EXPECT_EQ(bar.Position(), 0) << "browse buttons do not scroll";
}

TEST_F(ScrollBarExTest, ColoursFollowTheColourMode)
{
    for (const TColor background : { RGBColor(255, 255, 255), RGBColor(0x20, 0x20, 0x20) }) {
        const TControlColors colors = ControlColorsFor(background);
        bar.SetColors(colors);
        const QImage image = bar.grab().toImage();
        const QColor arrowFill = image.pixelColor(Centre(spFirstArrow) + QPoint(-5, -5));
        EXPECT_EQ(arrowFill, QColor(ColorRed(background), ColorGreen(background), ColorBlue(background)));
        const QColor track = image.pixelColor(QPoint(8, 200));
        EXPECT_EQ(track, QColor(ColorRed(colors.track), ColorGreen(colors.track), ColorBlue(colors.track)));
        // The arrow itself is drawn in the text colour: dark on light, light on dark.
        const QColor glyph = image.pixelColor(Centre(spFirstArrow));
        EXPECT_EQ(glyph.lightness() > 128, colors.dark);
    }
}

} // namespace
} // namespace vel
