/*
 * Paints an underline sample into an off-screen image and tells the styles apart by the shape of
 * their ink, without a stored reference picture. Sample draws one code in black on white and boils
 * the pixels down to three counts. The test then holds these against fixed limits or against the
 * counts of the single line.
 */
#include "ui/editing/formatting/UnderlineSample.h"
#include "document/paint/decorations/Underlines.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace vel {
namespace {

struct TInk {
    int bands = 0; // runs of rows with ink
    int rows = 0; // rows with ink
    int runsInFullestRow = 0; // stretches of ink along the row with most ink
};

TInk Sample(int code)
{
    QImage image(120, 24, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawUnderlineSample(painter, image.rect(), code, false, Qt::black);
    painter.end();
    TInk ink;
    bool previous = false;
    int fullest = -1, fullestCount = 0;
    for (int y = 0; y < image.height(); ++y) {
        int count = 0;
        // Pixels lighter than mid grey do not count, so a faint smoothed edge adds no row.
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 128;
        const bool any = count > 0;
        ink.rows += any;
        // A band counts at its top row: ink in rows 10, 11 and 14 gives three rows but two bands.
        ink.bands += any && !previous;
        previous = any;
        // The strict comparison keeps the topmost of equally full rows and leaves fullest at -1
        // for a blank image, whose runs stay 0.
        if (count > fullestCount) {
            fullestCount = count;
            fullest = y;
        }
    }
    if (fullest >= 0) {
        bool inInk = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool dark = qGray(image.pixel(x, fullest)) < 128;
            if (dark && !inInk)
                ++ink.runsInFullestRow;
            inInk = dark;
        }
    }
    return ink;
}

TEST(UnderlineSampleTest, EachStyleDrawsItsOwnFigure)
{
    const TInk single = Sample(ulSingle);
    EXPECT_EQ(single.bands, 1);
    EXPECT_EQ(single.runsInFullestRow, 1);
    EXPECT_EQ(Sample(ulDouble).bands, 2);
    EXPECT_GT(Sample(ulDotted).runsInFullestRow, 5) << "dots leave gaps along the line";
    EXPECT_GT(Sample(ulDash).runsInFullestRow, 2);
    EXPECT_GT(Sample(ulWave).rows, single.rows) << "a wave rises and falls";
    EXPECT_GT(Sample(ulThick).rows, single.rows);
    // Codes 0 and 2 write their names: ink in many short runs.
    EXPECT_GT(Sample(ulNone).runsInFullestRow, 3);
}

} // namespace
} // namespace vel
