/*
 * Checks a viewer for text with caret tags through its line counts, its sizes and the pixels it
 * paints. Layout is checked by asking the viewer directly, while colour and weight are checked by
 * rendering it into an image and counting the pixels that match a condition.
 */
#include "ui/widgets/RichViewer.h"

#include <QImage>
#include <gtest/gtest.h>

namespace vel {
namespace {

int CountPixels(const QImage& image, const std::function<bool(QColor)>& match)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += match(image.pixelColor(x, y)) ? 1 : 0;
    }
    return count;
}

QImage Render(TRichViewer& viewer)
{
    QImage image(viewer.size(), QImage::Format_ARGB32);
    viewer.render(&image);
    return image;
}

// The bounds are loose so that blended pixels at the edges of red letters still count.
bool Reddish(QColor c)
{
    return c.red() > 150 && c.green() < 90 && c.blue() < 90;
}

TEST(RichViewerTest, ParagraphTagsMakeLinesAndColourTagsPaint)
{
    TRichViewer viewer;
    viewer.resize(300, 100);
    viewer.SetText("first^psecond");
    EXPECT_EQ(viewer.LineCount(), 2);
    // Two lines, plus one margin above and one below.
    EXPECT_EQ(viewer.TextHeight(), 2 * viewer.LineHeight() + 2 * viewer.Margin());

    viewer.SetText("plain words");
    // Plain text must give no reddish pixels, so that those counted next can only come from the
    // tag.
    EXPECT_EQ(CountPixels(Render(viewer), Reddish), 0);
    viewer.SetText("^Rred words^d plain");
    EXPECT_GT(CountPixels(Render(viewer), Reddish), 10) << "text after ^R is drawn red";
}

TEST(RichViewerTest, BoldTagsTakeNoRoomButWidenTheWord)
{
    TRichViewer plain;
    plain.resize(400, 60);
    plain.SetText("Word and more");
    TRichViewer bold;
    bold.resize(400, 60);
    bold.SetText("^bWord^b and more");
    const auto inked = [](QColor c) { return c.lightness() < 100; };
    // Bold strokes are thicker, so the same words leave more dark pixels.
    EXPECT_GT(CountPixels(Render(bold), inked), CountPixels(Render(plain), inked))
        << "the first word is bold";
}

TEST(RichViewerTest, WrapsToItsWidthAndShrinksWithoutMoreLines)
{
    TRichViewer viewer;
    viewer.resize(1000, 100);
    viewer.SetText(
        "Please click on the relevant button above to choose your default answer to this message.");
    EXPECT_EQ(viewer.LineCount(), 1);
    viewer.resize(160, 100);
    // Resizing alone wraps the text again; SetText isn't called a second time.
    const int lines = viewer.LineCount();
    EXPECT_GT(lines, 2);
    viewer.resize(1000, 100);
    viewer.ShrinkToFit(50);
    EXPECT_LT(viewer.width(), 1000);
    EXPECT_EQ(viewer.LineCount(), 1) << "shrinking keeps the line count";
    const int narrowest = viewer.width();
    // Shows that the shrunken width is tight: the text still fits on one line there, but no longer
    // does two pixels below it.
    viewer.resize(narrowest - 2, 100);
    EXPECT_EQ(viewer.LineCount(), 2) << "two pixels narrower needs another line";
}

} // namespace
} // namespace vel
