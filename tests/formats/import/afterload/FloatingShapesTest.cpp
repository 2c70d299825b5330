// Floating pictures of documents read from RTF and DOCX, laid out and painted as doctool render paints a
// page: the picture shows where its position settings put it, text keeps clear of its rectangle or of
// its wrap polygon as its wrap kind says, behind-text pictures lie under the text, in-front ones over
// it, a picture anchored in a table cell stays in the cell, and one in a header pushes the body text
// aside.
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/model/Par.h"
#include "document/paint/view/ViewPainter.h"
#include "document/pictures/Shape.h"
#include "editing/executor/CommandTable.h"
#include "editing/shapes/ShapeCommands.h"
#include "editing/undo/UndoStack.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/docx/DocxTestSupport.h"
#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// An 8 x 8 red PNG.
constexpr const char* kRedPng
    = "89504e470d0a1a0a0000000d49484452000000080000000808020000004b6d29dc00000012494441"
      "54789c63f8cfc0801561171db4120028ff3fc16eecdf610000000049454e44ae426082";

// A floating picture two inches square, two inches right of the column's left edge, at the top of its
// paragraph, as an RTF shape group.
std::string ShapeGroup(
    int wrap, const std::string& props = "", int left = 2880, int right = 5760, int bottom = 2880)
{
    return "{\\shp{\\*\\shpinst\\shpleft" + std::to_string(left) + "\\shptop0\\shpright"
        + std::to_string(right) + "\\shpbottom" + std::to_string(bottom) + "\\shpwr" + std::to_string(wrap)
        + "\\shpz0{\\sp{\\sn shapeType}{\\sv 75}}" + props
        + "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw8\\pich8\\picwgoal2880\\pichgoal2880 " + kRedPng
        + "}}}}}";
}

std::string Lorem(int sentences)
{
    std::string text;
    for (int i = 0; i < sentences; ++i)
        text += "Lorem ipsum dolor sit amet consectetur. ";
    return text;
}

const std::string kHead = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 ";

bool IsRed(uint32_t pixel)
{
    const uint32_t rgb = pixel & 0xFFFFFF;
    return ((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) < 80 && (rgb & 0xFF) < 80;
}

bool IsInk(uint32_t pixel)
{
    const uint32_t rgb = pixel & 0xFFFFFF;
    return ((rgb >> 16) & 0xFF) < 110 && ((rgb >> 8) & 0xFF) < 110 && (rgb & 0xFF) < 110;
}

class FloatingShapesTest : public ImportTest {
protected:
    // Page 1 of the file at 100 % (15 twips to the pixel).
    std::unique_ptr<TBitmap> PageOne(const std::filesystem::path& file)
    {
        doc = LoadForLayout(file);
        std::unique_ptr<TBitmap> bitmap;
        if (!doc)
            return bitmap;
        SetActualSize(*doc);
        Paginate(*doc, 0, 0x7FFFFFFF);
        EXPECT_TRUE(PaintPagePicture(*doc, 0, 100, bitmap));
        return bitmap;
    }
    std::unique_ptr<TBitmap> PageOne(const std::string& rtf)
    {
        const auto file = temp / "shapes.rtf";
        WriteBytes(file, rtf);
        return PageOne(file);
    }
    void TearDown() override
    {
        if (doc)
            FreeLayout(*doc);
        doc.reset();
        ImportTest::TearDown();
    }
    template <typename Test> static int Count(const TBitmap& b, const TRect& r, Test test)
    {
        int n = 0;
        for (int32_t y = std::max(0, r.top); y < std::min(b.Height(), r.bottom); ++y)
            for (int32_t x = std::max(0, r.left); x < std::min(b.Width(), r.right); ++x)
                n += test(b.Pixel(x, y)) ? 1 : 0;
        return n;
    }
    // Lines of page 1 placed beside floating objects.
    int WrapPieces() const
    {
        int n = 0;
        for (int32_t i = 0; i < doc->ParCount(); ++i)
            for (const TLine* line : doc->ParAt(i)->Lines)
                if (line->Box && line->Box->Page() == PageAt(*doc, 0) && (line->Flags & lfWrapPiece))
                    ++n;
        return n;
    }
    std::unique_ptr<TDoc> doc;
};

struct TWrapCase {
    const char* name;
    int wrap; // \shpwr
    const char* props;
    bool inkInside; // text shows inside the picture's inner square
    bool inkBeside; // text stands left of the picture on its rows
    bool inkInCorners; // text enters the corners of the picture's square (outside a diamond outline)
    bool pieces; // lines are broken into pieces beside the picture
};

class FloatingWrapTest : public FloatingShapesTest, public ::testing::WithParamInterface<TWrapCase> { };

// The picture stands at 1440 + 2880 twips from the page's left edge and at the body's top (1440 twips):
// two inches square: pixels 288 to 480 across, 96 to 288 down.
TEST_P(FloatingWrapTest, PictureIsPaintedWhereItsSettingsPutItAndTextWrapsByItsKind)
{
    const TWrapCase& c = GetParam();
    const auto page = PageOne(
        kHead + "\\pard " + ShapeGroup(c.wrap, c.props) + Lorem(30) + "\\par\\pard " + Lorem(30) + "\\par}");
    ASSERT_TRUE(page);
    const TRect picture { 288, 96, 480, 288 };
    const TRect inner { 372, 180, 396, 204 }; // the middle, inside a diamond outline too
    EXPECT_GT(Count(*page, picture, IsRed), 192 * 192 / 2);
    EXPECT_EQ(Count(*page, picture.Inflate(2, 2), IsRed), Count(*page, picture, IsRed)) << "no red outside";
    EXPECT_EQ(Count(*page, inner, IsInk) > 0, c.inkInside);
    EXPECT_EQ(Count(*page, { 96, 100, 270, 284 }, IsInk) > 0, c.inkBeside);
    const TRect corners[]
        = { { 290, 98, 305, 110 }, { 463, 98, 478, 110 }, { 290, 274, 305, 286 }, { 463, 274, 478, 286 } };
    int cornerInk = 0;
    for (const TRect& corner : corners)
        cornerInk += Count(*page, corner, IsInk);
    EXPECT_EQ(cornerInk > 0, c.inkInCorners);
    EXPECT_EQ(WrapPieces() > 0, c.pieces);
    // The picture is painted from the page's shape rectangles.
    const TPage& first = *PageAt(*doc, 0);
    ASSERT_EQ(first.ShapeRects.size(), 1u);
    EXPECT_EQ(first.ShapeRects[0], (TRect { 4320, 1440, 7200, 4320 }));
}

constexpr const char* kDiamond
    = "{\\sp{\\sn pWrapPolygonVertices}{\\sv 8;4;(10800,0);(21600,10800);(10800,21600);(0,"
      "10800)}}";

INSTANTIATE_TEST_SUITE_P(Kinds, FloatingWrapTest,
    ::testing::Values(TWrapCase { "Square", 2, "", false, true, false, true },
        TWrapCase { "TopAndBottom", 1, "", false, false, false, false },
        TWrapCase { "TightAroundPolygon", 4, kDiamond, false, true, true, true },
        TWrapCase { "ThroughPolygon", 5, kDiamond, false, true, true, true },
        TWrapCase { "BehindText", 3, "{\\sp{\\sn fBehindDocument}{\\sv 1}}", true, true, true, false },
        TWrapCase { "InFrontOfText", 3, "", false, true, false, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FloatingShapesTest, PictureAnchoredInACellStaysInItAndItsTextWrapsThere)
{
    // A picture 360 twips into the first cell (0 to 4680 twips), an inch square.
    const std::string cell = "\\trowd\\cellx4680\\cellx9360\\pard\\intbl "
        + ShapeGroup(2, "", 360, 1800, 1440) + "In the cell " + Lorem(6)
        + "\\cell\\pard\\intbl Other cell.\\cell\\row";
    const auto page
        = PageOne(kHead + "\\pard Before the table.\\par " + cell + "\\pard After the table.\\par}");
    ASSERT_TRUE(page);
    const TPage& first = *PageAt(*doc, 0);
    ASSERT_EQ(first.ShapeRects.size(), 1u);
    const TRect r = first.ShapeRects[0];
    // Inside the cell: right of the column's edge by its offset, below the paragraph before the table.
    EXPECT_GE(r.left, 1440 + 360);
    EXPECT_LE(r.right, 1440 + 4680);
    EXPECT_GT(r.top, 1440);
    const TRect pixels { r.left / 15, r.top / 15, r.right / 15, r.bottom / 15 };
    EXPECT_GT(Count(*page, pixels, IsRed), pixels.Width() * pixels.Height() / 2);
    EXPECT_EQ(Count(*page, pixels.Inflate(-4, -4), IsInk), 0);
    EXPECT_GT(WrapPieces(), 0);
    // The row grows to hold the picture: the paragraph after the table starts below it.
    const TPar& after = *doc->ParAt(doc->ParCount() - 1);
    ASSERT_FALSE(after.Lines.empty());
    int32_t y = after.Lines.front()->Top;
    for (const TBox* b = after.Lines.front()->Box; b && b->Parent; b = b->Parent)
        y += b->Rect.top;
    EXPECT_GE(y, r.bottom);
}

// A form whose rows hold small floating pictures, every other row one in its first cell: each row
// stays in its place and the form stays on one page, as short as it is.
TEST_F(FloatingShapesTest, PicturesAnchoredInLaterRowsKeepTheirRowsOnThePage)
{
    std::string rows;
    for (int i = 1; i <= 8; ++i)
        rows += "\\trowd\\cellx4680\\cellx9360\\pard\\intbl "
            + (i % 2 ? ShapeGroup(2, "", 0, 720, 720) : std::string()) + "Label " + std::to_string(i)
            + "\\cell\\pard\\intbl Value " + std::to_string(i) + "\\cell\\row";
    const auto page = PageOne(kHead + "\\pard Form\\par " + rows + "\\pard End of form\\par}");
    ASSERT_TRUE(page);
    EXPECT_EQ(PageCount(*doc), 1);
    const TPage& first = *PageAt(*doc, 0);
    EXPECT_EQ(first.ShapeRects.size(), 4u);
    // Each row's first cell starts where the row's second cell does, on page 1.
    const std::vector<std::string> texts = test::ParTexts(*doc);
    auto topOf = [&](const std::string& needle) {
        for (size_t p = 0; p < texts.size(); ++p) {
            const TPar& par = *doc->ParAt(int32_t(p));
            if (texts[p].find(needle) == std::string::npos || par.Lines.empty() || !par.Lines.front()->Box)
                continue;
            EXPECT_EQ(par.Lines.front()->Box->Page(), &first) << needle;
            int32_t y = par.Lines.front()->Top;
            for (const TBox* b = par.Lines.front()->Box; b && b->Parent; b = b->Parent)
                y += b->Rect.top;
            return y;
        }
        ADD_FAILURE() << needle << " is not laid out";
        return -1;
    };
    for (int i = 1; i <= 8; ++i)
        EXPECT_NEAR(topOf("Label " + std::to_string(i)), topOf("Value " + std::to_string(i)), 60) << i;
}

// A table placed away from the left margin: by its alignment or by its left edge.
struct TAlignedTableCase {
    const char* name;
    const char* row; // RTF row properties and cell edges
    int32_t shift; // twips the first cell stands right of the left margin
};

class PictureInAlignedTableTest : public FloatingShapesTest,
                                  public ::testing::WithParamInterface<TAlignedTableCase> { };

// A two-inch picture 360 twips into the first cell of a 6000-twip table in a 9360-twip column: the
// picture moves with the cell, so it stands where it stands in a table at the margin, shifted as much.
TEST_P(PictureInAlignedTableTest, PictureMovesWithItsCell)
{
    const TAlignedTableCase& c = GetParam();
    const std::string row = std::string("\\trowd\\trgaph108") + c.row + "\\cellx3000\\cellx6000\\pard\\intbl "
        + ShapeGroup(2, "", 360, 1800, 1440) + "In the cell " + Lorem(4)
        + "\\cell\\pard\\intbl Other.\\cell\\row";
    const auto page
        = PageOne(kHead + "\\pard Before the table.\\par " + row + "\\pard After the table.\\par}");
    ASSERT_TRUE(page);
    const TPage& first = *PageAt(*doc, 0);
    ASSERT_EQ(first.ShapeRects.size(), 1u);
    const TBox& cell = *doc->ParAt(1)->Lines.front()->Box->Parent;
    const int32_t cellLeft = OffsetToAncestorTwips(cell, { 0, 0 }, &first).x;
    EXPECT_EQ(cellLeft, 1440 + c.shift);
    // Inside the cell: the cell's left edge, its 108-twip padding and the picture's 360 twips.
    const TRect r = first.ShapeRects[0];
    EXPECT_EQ(r.left, cellLeft + 108 + 360);
    EXPECT_EQ(r.Width(), 1440);
    EXPECT_LE(r.right, cellLeft + cell.Width());
    const TRect pixels { r.left / 15, r.top / 15, r.right / 15, r.bottom / 15 };
    EXPECT_GT(Count(*page, pixels, IsRed), pixels.Width() * pixels.Height() / 2);
    // The cell's text keeps clear of the picture where it now stands.
    EXPECT_EQ(Count(*page, pixels.Inflate(-4, -4), IsInk), 0);
    EXPECT_GT(WrapPieces(), 0);
}

INSTANTIATE_TEST_SUITE_P(Alignments, PictureInAlignedTableTest,
    ::testing::Values(TAlignedTableCase { "AtTheMargin", "\\cellx3000\\cellx6000", 0 },
        // (9360 - 6000) / 2
        TAlignedTableCase { "Centred", "\\trqc\\cellx3000\\cellx6000", 1680 },
        // 9360 - 6000
        TAlignedTableCase { "RightAligned", "\\trqr\\cellx3000\\cellx6000", 3360 },
        TAlignedTableCase { "Indented", "\\trleft1440\\cellx4440\\cellx7440", 1440 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FloatingShapesTest, PictureInAHeaderIsPaintedBehindTheBodyAndTheBodyWrapsAroundIt)
{
    // The header picture reaches from the header's top (720 twips) to 3600 twips, into the body.
    const auto page = PageOne(kHead + "{\\header\\pard " + ShapeGroup(2, "", 0, 2880, 2880)
        + "Header\\par}\\pard " + Lorem(30) + "\\par}");
    ASSERT_TRUE(page);
    const TPage& first = *PageAt(*doc, 0);
    ASSERT_EQ(first.ShapeRects.size(), 1u);
    EXPECT_EQ(first.Shapes[0].Shape->PlacedStory, stHeadersFooters);
    EXPECT_EQ(first.ShapeRects[0], (TRect { 1440, 720, 4320, 3600 }));
    EXPECT_GT(Count(*page, { 96, 48, 288, 240 }, IsRed), 192 * 192 / 2);
    // Body lines beside the picture start right of it.
    EXPECT_EQ(Count(*page, { 100, 100, 284, 236 }, IsInk), 0);
    EXPECT_GT(Count(*page, { 300, 100, 700, 236 }, IsInk), 0);
    EXPECT_GT(WrapPieces(), 0);
}

// Two overlapping pictures in front of the text: a blue one (z 1), and a red one over it (z 2).
std::string TwoPictures()
{
    std::string front = ShapeGroup(3, "", 2880, 5760, 2880);
    std::string back = ShapeGroup(3, "", 4320, 7200, 1440);
    const std::string bluePng = "89504e470d0a1a0a0000000d49484452000000080000000808020000004b6d29dc0000001049"
                                "444154789c636060f88f030d290900a9703fc114caea730000000049454e44ae426082";
    back.replace(back.find(kRedPng), std::string(kRedPng).size(), bluePng);
    front.replace(front.find("\\shpz0"), 6, "\\shpz2");
    back.replace(back.find("\\shpz0"), 6, "\\shpz1");
    return kHead + "\\pard " + back + front + "Text.\\par}";
}

bool IsBlue(uint32_t pixel)
{
    const uint32_t rgb = pixel & 0xFFFFFF;
    return ((rgb >> 16) & 0xFF) < 80 && ((rgb >> 8) & 0xFF) < 80 && (rgb & 0xFF) > 200;
}

// Long words beside a picture in the middle of the column: the text runs in a piece left and a piece
// right of it, and a word that does not fit in what is left of a piece goes whole to the next row.
TEST_F(FloatingShapesTest, WordsBesideAPictureAreNeverSplitAtTheEndOfAPiece)
{
    std::string words;
    const char* const kLong[] = { "incomprehensibilities ", "counterrevolutionaries ",
        "uncharacteristically ", "internationalisation ", "misinterpretations " };
    for (int i = 0; i < 24; ++i)
        words += kLong[i % 5];
    // The picture covers 2880 to 5760 twips of the 9360-twip column: pieces of two and two and a half
    // inches, each wide enough for one of the words but not for two.
    PageOne(kHead + "\\pard " + words.substr(0, 66) + ShapeGroup(2, "", 2880, 5760) + words.substr(66)
        + "\\par}");
    ASSERT_TRUE(doc);
    ASSERT_GT(WrapPieces(), 2);
    const TPar& par = *doc->ParAt(0);
    const TParText text(par);
    auto isLetter = [&](int32_t k) {
        return k >= 0 && k < par.CharCount && text[size_t(k)] >= u'a' && text[size_t(k)] <= u'z';
    };
    int32_t laidOut = 0;
    for (const TLine* line : par.Lines) {
        laidOut += line->CharCount;
        EXPECT_FALSE(isLetter(line->EndChar() - 1) && isLetter(line->EndChar()))
            << "a word split after position " << line->EndChar() << " (piece at " << line->Pos(0) << ")";
    }
    EXPECT_EQ(laidOut, par.CharCount) << "every character is laid out";
}

TEST_F(FloatingShapesTest, HeaderShapesStayBehindBodyShapesWhateverTheirOrderNumbers)
{
    std::string header = ShapeGroup(3, "", 0, 2880, 2880);
    header.replace(header.find("\\shpz0"), 6, "\\shpz9");
    ASSERT_TRUE(
        PageOne(kHead + "{\\header\\pard " + header + "Header\\par}\\pard " + ShapeGroup(3) + "Body.\\par}"));
    const TPage& first = *PageAt(*doc, 0);
    ASSERT_EQ(first.Shapes.size(), 2u);
    EXPECT_EQ(first.Shapes[0].Shape->PlacedStory, stHeadersFooters) << "painted first";
    // Each layer counts on its own: a new header shape goes on top of the header layer only.
    EXPECT_EQ(NextZOrder(*doc, kHeaderShapeLayer), first.Shapes[0].Shape->Props.ZOrder + 1);
    EXPECT_EQ(NextZOrder(*doc, stMain), first.Shapes[1].Shape->Props.ZOrder + 1);
}

TEST_F(FloatingShapesTest, ShapesOfAPageArePaintedInTheirStackingOrder)
{
    const auto page = PageOne(TwoPictures());
    ASSERT_TRUE(page);
    // Where they overlap (pixels 384 to 480 across, 96 to 192 down) the front one's red shows.
    EXPECT_TRUE(IsRed(page->Pixel(430, 140)));
    EXPECT_TRUE(IsBlue(page->Pixel(520, 140)));
    const TPage& first = *PageAt(*doc, 0);
    ASSERT_EQ(first.Shapes.size(), 2u);
    EXPECT_LT(first.Shapes[0].Shape->Props.ZOrder, first.Shapes[1].Shape->Props.ZOrder);
}

class ShapeCommandsTest : public FloatingShapesTest {
protected:
    // Repaints page 1 after a command.
    std::unique_ptr<TBitmap> Repaint()
    {
        Paginate(*doc, 0, 0x7FFFFFFF);
        std::unique_ptr<TBitmap> bitmap;
        EXPECT_TRUE(PaintPagePicture(*doc, 0, 100, bitmap));
        return bitmap;
    }
    TShape* ShapeWithColor(bool red)
    {
        for (const auto& s : doc->Shapes)
            if ((s->Rect.left == 4320) == red)
                return s.get();
        return nullptr;
    }
    void Format(TFormatShapesRequest request)
    {
        ExecuteCommand<dcFormatShapes>(*doc, { .Request = &request });
    }
};

TEST_F(ShapeCommandsTest, SendToBackAndBringForwardRestackThePicturesAndUndo)
{
    ASSERT_TRUE(PageOne(TwoPictures()));
    TShape* red = ShapeWithColor(true);
    ASSERT_TRUE(red);
    Format({ .Shapes = { red->Handle() }, .Mode = fsmZOrder, .Props = {}, .Direction = zmToBack });
    EXPECT_TRUE(IsBlue(Repaint()->Pixel(430, 140))) << "the red picture went behind the blue one";
    EXPECT_EQ(red->Props.ZOrder, 0);
    // Bringing the front-most picture forward still raises it by one.
    TShape* blue = ShapeWithColor(false);
    const int32_t z = blue->Props.ZOrder;
    Format({ .Shapes = { blue->Handle() }, .Mode = fsmZOrder, .Props = {}, .Direction = zmForward });
    EXPECT_EQ(blue->Props.ZOrder, z + 1);
    Undo(*doc);
    Undo(*doc);
    EXPECT_TRUE(IsRed(Repaint()->Pixel(430, 140))) << "undone: red in front again";
    Redo(*doc);
    EXPECT_TRUE(IsBlue(Repaint()->Pixel(430, 140)));
}

TEST_F(ShapeCommandsTest, FloatingPictureMadeInlineStandsWhereItsAnchorWasAndComesBackOnUndo)
{
    ASSERT_TRUE(PageOne(kHead + "\\pard Before " + ShapeGroup(2) + "after.\\par}"));
    ASSERT_EQ(doc->Shapes.size(), 1u);
    TShape& shape = *doc->Shapes[0];
    const int32_t anchor = shape.AnchorOffset;
    TShapeProps inlineProps = shape.Props;
    inlineProps.WrapKind = wkInline;
    Format({ .Shapes = { shape.Handle() }, .Mode = fsmProperties, .Props = { inlineProps } });
    EXPECT_EQ(shape.Props.WrapKind, wkInline);
    EXPECT_EQ(doc->ParAt(0)->GetChar(anchor), u'\x0A') << "the picture's character took the anchor's place";
    auto page = Repaint();
    EXPECT_TRUE(PageAt(*doc, 0)->Shapes.empty());
    EXPECT_GT(Count(*page, { 96, 0, 816, 200 }, IsRed), 1000) << "painted in its line";
    Undo(*doc);
    EXPECT_EQ(shape.Props.WrapKind, wkSquare);
    EXPECT_NE(doc->ParAt(0)->GetChar(anchor), u'\x0A');
    page = Repaint();
    ASSERT_EQ(PageAt(*doc, 0)->ShapeRects.size(), 1u);
    EXPECT_EQ(PageAt(*doc, 0)->ShapeRects[0], (TRect { 4320, 1440, 7200, 4320 }));
}

TEST_F(ShapeCommandsTest, InlinePictureMadeFloatingIsAnchoredAndWrappedAround)
{
    const std::string inlinePicture
        = std::string("{\\pict\\pngblip\\picw8\\pich8\\picwgoal1440\\pichgoal1440 ") + kRedPng + "}";
    ASSERT_TRUE(PageOne(kHead + "\\pard " + inlinePicture + Lorem(30) + "\\par}"));
    ASSERT_EQ(doc->Shapes.size(), 1u);
    TShape& shape = *doc->Shapes[0];
    TShapeProps floating = shape.Props;
    floating.WrapKind = wkSquare;
    Format({ .Shapes = { shape.Handle() }, .Mode = fsmProperties, .Props = { floating } });
    EXPECT_EQ(shape.Props.WrapKind, wkSquare);
    EXPECT_EQ(doc->SelectedShapes, std::vector<THandle> { shape.Handle() });
    Repaint();
    ASSERT_EQ(PageAt(*doc, 0)->ShapeRects.size(), 1u);
    EXPECT_GT(WrapPieces(), 0);
    Undo(*doc);
    EXPECT_EQ(shape.Props.WrapKind, wkInline);
    Repaint();
    EXPECT_TRUE(PageAt(*doc, 0)->Shapes.empty());
    EXPECT_EQ(WrapPieces(), 0);
}

TEST_F(ShapeCommandsTest, InlinePictureInAFootnoteStaysInline)
{
    const std::string inlinePicture
        = std::string("{\\pict\\pngblip\\picw8\\pich8\\picwgoal1440\\pichgoal1440 ") + kRedPng + "}";
    ASSERT_TRUE(PageOne(kHead + "\\pard Text{\\footnote\\pard " + inlinePicture + " Note.\\par}\\par}"));
    ASSERT_EQ(doc->Shapes.size(), 1u);
    TShape& shape = *doc->Shapes[0];
    TShapeProps floating = shape.Props;
    floating.WrapKind = wkSquare;
    Format({ .Shapes = { shape.Handle() }, .Mode = fsmProperties, .Props = { floating } });
    EXPECT_EQ(shape.Props.WrapKind, wkInline);
}

TEST_F(FloatingShapesTest, AnchoredDocxPictureIsPlacedAndTextWrapsAroundIt)
{
    // A picture two inches square, 2 inches right of the margin and at the paragraph's top, square wrap.
    const std::string anchor
        = "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" "
          "relativeHeight=\"1\" behindDoc=\"0\" layoutInCell=\"1\">"
          "<wp:positionH relativeFrom=\"column\"><wp:posOffset>1828800</wp:posOffset></wp:positionH>"
          "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
          "<wp:extent cx=\"1828800\" cy=\"1828800\"/><wp:wrapSquare wrapText=\"bothSides\"/>"
          "<wp:docPr id=\"1\" name=\"Picture\"/><a:graphic><a:graphicData><pic:pic>"
          "<pic:blipFill><a:blip r:embed=\"rPic\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>"
          "</wp:anchor></w:drawing></w:r>";
    std::string png;
    for (size_t i = 0; kRedPng[i] && kRedPng[i + 1]; i += 2)
        png.push_back(char(std::stoi(std::string(kRedPng + i, 2), nullptr, 16)));
    TDocxPackage package;
    package.body = "<w:p>" + anchor + "<w:r><w:t>" + Lorem(30) + "</w:t></w:r></w:p>";
    package.entries.emplace_back("word/media/image1.png", png);
    package.relationships.push_back({ "rPic", "media/image1.png" });
    const auto file = temp / "shapes.docx";
    ASSERT_TRUE(WriteDocx(file, package));
    const auto page = PageOne(file);
    ASSERT_TRUE(page);
    EXPECT_GT(Count(*page, { 288, 96, 480, 288 }, IsRed), 192 * 192 / 2);
    EXPECT_EQ(Count(*page, { 292, 100, 476, 284 }, IsInk), 0);
    EXPECT_GT(Count(*page, { 96, 100, 270, 284 }, IsInk), 0);
    EXPECT_GT(Count(*page, { 500, 100, 700, 284 }, IsInk), 0);
}

} // namespace
} // namespace vel::test
