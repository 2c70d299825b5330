/*
 * Checks a box that lays out text with embedded control codes, together with the glyphs, previews
 * and colours drawn around it. Most tests assign Text, call FormatText to build the lines and
 * links, and then send mouse events or count pixels in a grabbed image. Link clicks are gathered
 * by the fixture through the LinkClicked signal. Tests that need a certain colour mode write it
 * into the shared configuration, so they save the old value first and put it back at the end.
 */
#include "ui/widgets/HyperBox.h"
#include "document/colors/ColorModes.h"
#include "services/settings/ConfigMan.h"
#include "ui/widgets/ColorModeRepaint.h"
#include "ui/widgets/ScrollBarEx.h"
#include "ui/widgets/SharedGlyphs.h"
#include "ui/widgets/TreeView.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace vel {
namespace {

// Keeps copies of the link's values, so the checks don't depend on the link object after the
// signal has returned.
struct TClick {
    int id;
    int param;
    int doubleClick;
};

class HyperBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        box.resize(300, 120);
        QObject::connect(&box, &THyperBox::LinkClicked, [this](const THyperBoxHLink& link, QPoint, int dbl) {
            clicks.push_back({ link.id, link.param, dbl });
        });
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }
    // A point over the link with the id, found through the box's own hit test.
    QPoint PointOf(int id) const
    {
        // Scans from the top left and returns a point two pixels inside the first hit, so that the
        // mouse doesn't land on the very edge of the link. It needs a finished layout, so
        // FormatText has to run first.
        for (int y = 0; y < box.height(); y += 2)
            for (int x = 0; x < box.width(); ++x)
                if (const THyperBoxHLink* link = box.LinkAtPoint(x, y); link && link->id == id)
                    return QPoint(x + 2, y + 2);
        // A negative point means that no link has this id; the click test checks for it before it
        // uses the point.
        return QPoint(-1, -1);
    }

    THyperBox box;
    std::vector<TClick> clicks;
};

TEST_F(HyperBoxTest, SingleAndDoubleClickLinksReactToTheirOwnClicks)
{
    // The double-click link is spelled out code by code: the opening code, the id between its two
    // marks, the words, and the same code again to close.
    const std::u16string doubleLink
        = std::u16string(1, hb::kDoubleLink) + hb::kIdStart + u"9" + hb::kIdEnd + u"twice" + hb::kDoubleLink;
    box.Text = u"Go " + MakeHyperBoxLinkParam(42, 7, u"there") + hb::kBreak + doubleLink;
    box.FormatText();
    ASSERT_EQ(box.Links().size(), 2u);
    const QPoint single = PointOf(42);
    ASSERT_GE(single.x(), 0);
    QTest::mouseClick(&box, Qt::LeftButton, {}, single);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].id, 42);
    EXPECT_EQ(clicks[0].param, 7);
    EXPECT_EQ(clicks[0].doubleClick, 0);

    // Emptied so that the checks below count only what the second link reports.
    clicks.clear();
    const QPoint twice = PointOf(9);
    ASSERT_GE(twice.x(), 0);
    QTest::mouseClick(&box, Qt::LeftButton, {}, twice);
    EXPECT_TRUE(clicks.empty()) << "a double-click link ignores a single click";
    QTest::mouseDClick(&box, Qt::LeftButton, {}, twice);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].id, 9);
    EXPECT_EQ(clicks[0].doubleClick, 1);
}

TEST_F(HyperBoxTest, TheHoveredLinkIsDrawnInTheHoverColour)
{
    box.ApplyColors(ControlColorsFor(RGBColor(255, 255, 255)));
    box.Text = MakeHyperBoxLink(3, u"WWWWWW");
    box.FormatText();
    // The pointer of an earlier test may still rest over the box: it leaves first.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&box, &leave);
    ASSERT_EQ(box.HoveredLink(), nullptr);
    // Counts only pixels that match the colour exactly. Blended pixels at the edges of letters
    // don't count, which is why the link is made of wide letters and the threshold is low.
    const auto countColour = [&](TColor c) {
        const QImage image = box.grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
        return n;
    };
    EXPECT_GT(countColour(box.LinkColor), 10);
    // Before the pointer arrives the hover colour must be absent, otherwise the count after the
    // move would prove nothing.
    EXPECT_EQ(countColour(box.HoverColor), 0);
    QTest::mouseMove(&box, PointOf(3));
    ASSERT_NE(box.HoveredLink(), nullptr);
    EXPECT_GT(countColour(box.HoverColor), 10);
}

TEST_F(HyperBoxTest, ColourCodesDrawNothingOfTheirNumbers)
{
    box.ApplyColors(ControlColorsFor(RGBColor(255, 255, 255)));
    // Red text, then back to black with nothing after it: the numbers of the codes are not drawn.
    const auto color
        = [](char16_t code, const char16_t* digits) { return code + std::u16string(digits) + code; };
    // The numbers are colours written in decimal: 255 fills only the lowest byte, which is red,
    // and 16777215 fills all three, which is white. Each number stands between two copies of its
    // code.
    box.Text = color(hb::kTextColor, u"255") + color(hb::kBackColor, u"16777215") + u"WWW"
        + color(hb::kTextColor, u"0") + hb::kBreak;
    // Without the border, the pixels counted below come from the text and its background only.
    box.Border = false;
    box.FormatText();
    const QImage image = box.grab().toImage();
    int red = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            dark += c.red() < 100 && c.green() < 100 && c.blue() < 100;
        }
    EXPECT_GT(red, 10);
    // Black is the text colour from the last code on, so a digit drawn after the switch would show
    // up as dark pixels.
    EXPECT_EQ(dark, 0);
}

// A link's id, its parameter and its hint are not text: a link with no words draws nothing at all
// (they once left a stroke of their first digit before the link's first letter).
TEST_F(HyperBoxTest, LinkIdsAndHintsDrawNothing)
{
    box.ApplyColors(ControlColorsFor(RGBColor(255, 255, 255)));
    box.Border = false;
    // This link has a parameter after the colon and a hint between two hidden marks, but no words
    // before its closing code.
    const std::u16string hinted = std::u16string(1, hb::kLink) + hb::kIdStart + u"12345:678" + hb::kIdEnd
        + hb::kHidden + u"A hint" + hb::kHidden + hb::kLink;
    for (const std::u16string& text :
        { MakeHyperBoxLinkParam(7, 123456, u""), MakeHyperBoxLink(908, u""), hinted }) {
        box.Text = text + hb::kBreak;
        box.FormatText();
        const QImage image = box.grab().toImage();
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += image.pixelColor(x, y) != image.pixelColor(0, 0);
        // The corner pixel stands for the background, which holds because the border is off; one
        // differing pixel anywhere fails the check.
        EXPECT_EQ(ink, 0);
    }
}

TEST_F(HyperBoxTest, MoreLinesThanFitShowTheScrollBarAndLayOutNarrower)
{
    std::u16string text;
    for (int i = 0; i < 30; ++i)
        text += u"line " + std::u16string(1, u'a' + i % 26) + hb::kBreak;
    box.Text = text;
    box.VisibleLines = 5;
    box.FormatText();
    EXPECT_TRUE(box.ScrollBar().isVisible());
    // The maximum is the index of the last line, not the highest position that can be reached. If
    // the layout gives 30 lines, the maximum is 29 and the page is 5, so asking for 100 stops at
    // 30 - 5 = 25.
    EXPECT_EQ(box.ScrollBar().Maximum(), int(box.Lines().size()) - 1);
    EXPECT_EQ(box.ScrollBar().Page(), 5);
    box.ScrollBar().SetPosition(100);
    EXPECT_EQ(box.ScrollPosition(), int(box.Lines().size()) - 5) << "the last position shows the last line";
    // An owner's variable keeps the position across layouts.
    int kept = 3;
    // The box takes its starting position from the variable and writes later scrolling back
    // through the pointer, so the variable must outlive that use.
    box.FormatText(0, &kept);
    EXPECT_EQ(box.ScrollPosition(), 3);
    box.ScrollBar().SetPosition(4);
    EXPECT_EQ(kept, 4);

    box.VisibleLines = 100;
    box.FormatText();
    EXPECT_FALSE(box.ScrollBar().isVisible());
    // Once all lines fit, the position goes back to 0 and the bar is hidden.
    EXPECT_EQ(box.ScrollPosition(), 0);
}

TEST_F(HyperBoxTest, DraggingFromALinkClicksItThenScrolls)
{
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += MakeHyperBoxLink(i, u"item") + hb::kBreak;
    box.Text = text;
    box.VisibleLines = 4;
    box.AllowDrag = true;
    int dragMoves = 0;
    // The callback runs while the drag moves and returns the cursor shape to show.
    box.OnDragMove = [&] {
        ++dragMoves;
        return Qt::DragMoveCursor;
    };
    bool ended = false;
    QObject::connect(&box, &THyperBox::DragEnded, [&] { ended = true; });
    box.FormatText();
    const QPoint start = PointOf(0);
    QTest::mousePress(&box, Qt::LeftButton, {}, start);
    // The button is still down here, so the click counted below comes from the start of the drag
    // and not from the release.
    QTest::mouseMove(&box, start + QPoint(0, 30));
    EXPECT_TRUE(box.Dragging());
    ASSERT_EQ(clicks.size(), 1u) << "the drag selects the pressed link first";
    EXPECT_EQ(clicks[0].id, 0);
    EXPECT_GE(dragMoves, 1);
    QTest::mouseRelease(&box, Qt::LeftButton, {}, start + QPoint(0, 30));
    EXPECT_TRUE(ended);
    EXPECT_FALSE(box.Dragging());
}

TEST(SharedGlyphsTest, NarrowCellsThenWideOnes)
{
    // Narrow cells are 16 pixels wide, so cell 22 starts at 22 * 16 = 352. Cell 23 starts right
    // after it at 368 and is the first wide one, at 21 pixels.
    EXPECT_EQ(SharedGlyphRect(22), QRect(352, 0, 16, 16));
    EXPECT_EQ(SharedGlyphRect(23), QRect(368, 0, 21, 16));
    EXPECT_EQ(MakeSharedGlyphImage(23).size(), QSize(21, 16));
    EXPECT_EQ(MakeSharedGlyphImage(0).size(), QSize(16, 16));
    // An index past the last glyph gives a null image.
    EXPECT_TRUE(MakeSharedGlyphImage(500).isNull());
}

TEST(SharedGlyphsTest, PreviewsAreDrawnAgainInTheNewColourModeOnceFreed)
{
    TColorSchemeOptions& scheme = GetConfigMan().colorScheme;
    const int32_t mode = scheme.currentMode;
    scheme.currentMode = 0;
    // Previews left over from earlier use would keep their old colours, so they are dropped before
    // the mode set above can show.
    FreePictureLayoutPreviews();
    CreatePictureLayoutPreviews();
    EXPECT_EQ(WrappingPreview(4).size(), QSize(36, 36));
    EXPECT_EQ(PositionPreview(8).size(), QSize(40, 56));
    const QColor light = WrappingPreview(4).pixelColor(0, 0);
    EXPECT_EQ(light, QColor(255, 255, 255)) << "the page colour of the light mode";
    // In line (0) the picture stands at the left; behind text (5) the lines cover it, in front (6)
    // it covers them: the two differ where the picture meets the lines.
    EXPECT_NE(WrappingPreview(5), WrappingPreview(6));
    scheme.currentMode = 1;
    EXPECT_EQ(WrappingPreview(4).pixelColor(0, 0), light) << "kept until freed";
    // From here on nothing calls CreatePictureLayoutPreviews: asking for a preview after the free
    // is enough to draw it again, now in the dark mode.
    FreePictureLayoutPreviews();
    const TControlColors dark = CurrentControlColors();
    EXPECT_EQ(WrappingPreview(4).pixelColor(0, 0),
        QColor(ColorRed(dark.background), ColorGreen(dark.background), ColorBlue(dark.background)));
    // The position previews carry a frame; the top-left preview's picture sits top left.
    EXPECT_NE(PositionPreview(0), PositionPreview(8));
    scheme.currentMode = mode;
    // Drops the previews drawn in the dark mode, so that later users get them in the restored
    // mode.
    FreePictureLayoutPreviews();
}

TEST_F(HyperBoxTest, PicturesLightenWhenActiveAndInvertInTheDarkMode)
{
    // The first opaque pixel of a glyph, as the box draws it.
    const auto firstInk = [](const QImage& image) {
        // Only fully opaque pixels are compared, because a half-transparent edge pixel would not
        // carry the plain ink colour. A glyph without one gives an invalid colour, which the
        // assertion below catches.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255)
                    return QColor(image.pixel(x, y));
        return QColor();
    };
    const QColor plain = firstInk(box.GlyphPicture(0, false));
    ASSERT_TRUE(plain.isValid());
    const QColor active = firstInk(box.GlyphPicture(0, true));
    // An active picture moves four tenths of the way to white, in whole numbers: a red of 100
    // becomes 100 + 155 * 4 / 10 = 162.
    EXPECT_EQ(active.red(), plain.red() + (255 - plain.red()) * 4 / 10);
    TColorSchemeOptions& scheme = GetConfigMan().colorScheme;
    const int32_t mode = scheme.currentMode;
    box.InvertPictures = true;
    EXPECT_EQ(firstInk(box.GlyphPicture(0, false)), plain) << "the light mode leaves pictures as they are";
    scheme.currentMode = 1;
    // Inverting takes both the flag and the dark mode; a red of 100 then becomes 155.
    EXPECT_EQ(firstInk(box.GlyphPicture(0, false)).red(), 255 - plain.red());
    scheme.currentMode = mode;
}

TEST(ColorModeRepaintTest, TreesAndFollowingBoxesTakeTheNewModeBoxesWithOwnColoursKeepThem)
{
    TColorSchemeOptions& scheme = GetConfigMan().colorScheme;
    const int32_t mode = scheme.currentMode;
    // Set outright, so that the colours noted before the switch are the light ones whatever mode
    // was current.
    scheme.currentMode = cmiLight;
    TTreeView tree;
    tree.resize(200, 100);
    tree.Root().Add(u"Parent", 1).Add(u"Child", 2);
    // A selected row makes the tree write colour codes into its text, and the search for the dark
    // background's number below relies on them.
    tree.SetSelectedData(2);
    THyperBox following;
    following.Text = u"Some text";
    following.FormatText(200);
    THyperBox owned;
    TControlColors own;
    own.background = RGBColor(10, 200, 10);
    // ApplyColors gives this box colours of its own; the other box never gets that call and so
    // follows the mode.
    owned.ApplyColors(own);
    const TColor light = tree.Box().BackgroundColor;

    scheme.currentMode = cmiDark;
    RepaintAfterColorModeChange();
    const TControlColors dark = CurrentControlColors();
    ASSERT_NE(dark.background, light);
    EXPECT_EQ(tree.Box().BackgroundColor, dark.background);
    // The rows are written again: after the selected row the colours go back to the new mode's.
    const std::string back = std::to_string(dark.background);
    // Colours stand in the text as decimal digits, so finding the new background's number shows
    // that the rows were rewritten and not just repainted.
    EXPECT_NE(tree.Box().Text.find(std::u16string(back.begin(), back.end())), std::u16string::npos);
    EXPECT_EQ(following.BackgroundColor, dark.background);
    EXPECT_EQ(following.TextColor, dark.text);
    EXPECT_EQ(following.Lines().size(), 1u) << "laid out again";
    EXPECT_EQ(owned.BackgroundColor, own.background);

    scheme.currentMode = mode;
    // The widgets are still alive here and take the restored mode's colours.
    RepaintAfterColorModeChange();
}

} // namespace
} // namespace vel
