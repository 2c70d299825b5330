// Shapes and their pictures: property pairs, data files (own and in place), lazy decoding and memory
// accounting, undecodable pictures, geometry of handles, resizing and wrapping.
#include "containers/pictures/JpegImage.h"
#include "containers/pictures/SavePicture.h"
#include "document/pictures/Shape.h"
#include "platform/Files.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/graphics/metafile/MetafileBuilder.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using Bytes = std::vector<uint8_t>;

// Fills a picture with one colour and returns it encoded as PNG, so that tests can feed real file
// bytes to SetDataFile without a file on disk.
Bytes PngBytes(int w, int h, uint32_t argb)
{
    TPNGImage png;
    png.Allocate(w, h, TPixelFormat::Rgb24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            png.Row32(y)[x] = argb;
    TMemory stream;
    png.SaveToStream(stream);
    return Bytes(stream.Bytes().begin(), stream.Bytes().end());
}

TEST(ShapeProps, DefaultsAreStoredAsAbsentExceptTwoFlags)
{
    TShapeProps p;
    // Setting a property to its default stores no pair, yet GetProp still answers with the
    // default. The two flags below are the exception: they stay stored even at a default value.
    p.SetProp(spPosRelH, 2); // its default
    EXPECT_FALSE(p.HasProp(spPosRelH));
    EXPECT_EQ(p.GetProp(spPosRelH), 2);
    p.SetProp(spLayoutInCell, 1); // its default, kept
    EXPECT_TRUE(p.HasProp(spLayoutInCell));
    p.SetProp(spLockAspectRatio, 0);
    EXPECT_TRUE(p.HasProp(spLockAspectRatio));
    p.SetProp(spPosH, 3);
    p.SetProp(spShapeType, 75);
    p.SetProp(spFillColor, 0xFF);
    p.SetProp(spPosH, 1); // overwritten in place
    std::vector<int32_t> ids;
    for (const auto& [id, value] : p.Pairs())
        ids.push_back(id);
    // Pairs come out in ascending id order, whatever order they were set in. The second write to
    // spPosH changes the pair under 911 instead of adding a sixth one.
    EXPECT_EQ(ids, (std::vector<int32_t> { 1, 120, 385, 911, 944 }));
    EXPECT_EQ(p.GetProp(spPosH), 1);
    // Writing kPropAbsent removes the pair, and the same value is what GetProp returns for an id
    // that has neither a pair nor a default.
    p.SetProp(spPosH, kPropAbsent);
    EXPECT_FALSE(p.HasProp(spPosH));
    EXPECT_EQ(p.GetProp(12345), kPropAbsent);
}

TEST(ShapeProps, RtfTextHoldsOnlyNamedPropertiesInOrder)
{
    TShapeProps p;
    p.SetProp(spShapeType, 75);
    // The property is stored like the others, but the text output skips it because {\sn} needs a
    // name.
    p.SetProp(777, 5); // no RTF name
    p.SetProp(spBehindDocument, 1);
    EXPECT_EQ(p.SaveToRtfText(), "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fBehindDocument}{\\sv 1}}");
}

TEST(ShapeProps, WrapPolygonOfItsOwn)
{
    TShapeProps p;
    EXPECT_FALSE(p.HasWrapPolygon());
    // Having a polygon of its own is judged by content: one equal to the default counts as none,
    // even when it was assigned explicitly.
    p.WrapPolygon = DefaultWrapPolygon();
    EXPECT_FALSE(p.HasWrapPolygon());
    p.WrapPolygon = { { 0, 0 }, { 21600, 0 }, { 10800, 21600 } };
    EXPECT_TRUE(p.HasWrapPolygon());
    TShapeProps q;
    q.Assign(p);
    EXPECT_TRUE(q.Equals(p));
    // Assign copies the points. If both objects shared them, removing one here would shorten both
    // and they would still compare equal.
    q.WrapPolygon.pop_back();
    EXPECT_FALSE(q.Equals(p));
}

class DocPictures : public test::EngineTest { };

TEST_F(DocPictures, OwnDataFileGoesWithThePictureButAFileUsedInPlaceStays)
{
    const auto userFile = temp / "user.png";
    const Bytes png = PngBytes(3, 2, MakeArgb(255, 1, 2, 3));
    std::error_code ec;
    ASSERT_TRUE(WriteFileAtomic(userFile, png, ec));
    // Declared outside the block below because the shapes are destroyed at its end, and the checks
    // after it need the path to see which files that destruction removed.
    std::filesystem::path ownCopy;
    {
        TShape inPlace(nullptr);
        // The last argument chooses between using the given file in place (true) and working on a
        // private copy (false). Only the private copy belongs to the picture and is deleted with
        // it.
        ASSERT_TRUE(inPlace.Graphic->SetDataFile(&userFile, {}, true));
        EXPECT_EQ(inPlace.Graphic->FileName, userFile);
        EXPECT_FALSE(inPlace.Graphic->OwnsDataFile());
        // Replacing the picture's data must not touch the user's file either.
        ASSERT_TRUE(inPlace.SetSolidColorPicture());
        EXPECT_NE(inPlace.Graphic->FileName, userFile);

        TShape copied(nullptr);
        ASSERT_TRUE(copied.Graphic->SetDataFile(&userFile, {}, false));
        ownCopy = copied.Graphic->FileName;
        EXPECT_NE(ownCopy, userFile);
        EXPECT_TRUE(copied.Graphic->OwnsDataFile());
        EXPECT_EQ(ReadFileBytes(ownCopy), ReadFileBytes(userFile));
    }
    EXPECT_TRUE(std::filesystem::exists(userFile));
    EXPECT_EQ(ReadFileBytes(userFile), std::string(png.begin(), png.end()));
    EXPECT_FALSE(std::filesystem::exists(ownCopy));
}

TEST_F(DocPictures, DecodesOnDemandAndAccountsForDecodedMemory)
{
    // The total is shared by all pictures in the process, so the test compares against its
    // starting value rather than against zero.
    const int64_t before = PictureMemoryTotal();
    TShape shape(nullptr);
    ASSERT_TRUE(shape.Graphic->SetDataFile(nullptr, PngBytes(20, 10, MakeArgb(255, 9, 8, 7)), false));
    // SetDataFile only takes over the bytes. The first call of GetRasterGraphic decodes them, and
    // that is when the memory is counted.
    EXPECT_TRUE(shape.Graphic->IsUnloaded());
    const TRaster* raster = shape.Graphic->GetRasterGraphic();
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->ColorAt(5, 5), MakeArgb(255, 9, 8, 7));
    // Three bytes a pixel for a 24-bit picture: 20 x 10 x 3 = 600, the same amount by which the
    // total grows.
    EXPECT_EQ(shape.Graphic->DecodedSize, 20 * 10 * 3);
    EXPECT_EQ(PictureMemoryTotal(), before + 600);
    // Unloading drops the decoded pixels and takes their 600 bytes off the total again.
    shape.Graphic->SetUnloaded(true);
    EXPECT_EQ(PictureMemoryTotal(), before);
    EXPECT_FALSE(IsPictureMemoryHigh());
}

TEST_F(DocPictures, ContentDecidesTheKindOfAMislabelledPicture)
{
    TRaster r;
    r.Allocate(8, 8, TPixelFormat::Rgb24);
    TShape shape(nullptr);
    ASSERT_TRUE(shape.Graphic->SetDataFile(nullptr, EncodeJpeg(r), false));
    // The wrong label is set after the data, so it is still in place when decoding starts.
    // Decoding looks at the bytes, succeeds as JPEG and corrects PictureKind.
    shape.Graphic->SetPictureKind(pkPng);
    ASSERT_NE(shape.Graphic->GetRasterGraphic(), nullptr);
    EXPECT_EQ(shape.Graphic->PictureKind, pkJpeg);
}

TEST_F(DocPictures, UndecodablePictureIsReportedAndPaintedAsPlaceholder)
{
    TShape shape(nullptr);
    // A valid eight-byte PNG signature followed by three bytes, too few for even one chunk. The
    // data looks like a PNG but cannot be decoded.
    const Bytes garbage = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3 };
    ASSERT_TRUE(shape.Graphic->SetDataFile(nullptr, garbage, false));
    // Taking the data succeeded; the failure shows up only on decoding. The picture then stays
    // unloaded and keeps an error text, and painting falls back to a frame with a label.
    EXPECT_EQ(shape.Graphic->GetRasterGraphic(), nullptr);
    EXPECT_TRUE(shape.Graphic->IsUnloaded());
    EXPECT_FALSE(shape.Graphic->LoadError().empty());
    TRecordingCanvas canvas(200, 200);
    shape.Paint({ &canvas, { 10, 10, 110, 60 }, 0, 0 });
    EXPECT_NE(canvas.Text().find("FrameRect 10,10,110,60"), std::string::npos) << canvas.Text();
    EXPECT_NE(canvas.Text().find("\"Picture\""), std::string::npos) << canvas.Text();
}

TEST_F(DocPictures, MetafilePictureRendersAtItsNaturalSize)
{
    TRaster r;
    r.Allocate(30, 20, TPixelFormat::Rgb24);
    // Two flat halves, red and blue, give exactly two colours to count and make a shifted or
    // scaled rendering show up in the pixel comparison.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            r.Row32(y)[x] = x < 15 ? MakeArgb(255, 255, 0, 0) : MakeArgb(255, 0, 0, 255);
    TShape shape(nullptr);
    ASSERT_TRUE(shape.Graphic->SetDataFile(nullptr, EncodeBitmapAsEmf(r), false));
    EXPECT_EQ(shape.Graphic->GetRasterGraphic(), nullptr) << "metafiles have no raster";
    EXPECT_EQ(shape.Graphic->PictureKind, pkMetafile);
    // A metafile has to be drawn to get pixels. At its natural size the drawing must match the
    // source exactly, and so must the PNG made from it below.
    const TRaster bitmap = shape.Graphic->CreateBitmap();
    EXPECT_TRUE(bitmap.SamePixels(r));
    EXPECT_EQ(shape.Graphic->GetColorCount(), 2);
    const TMemory* png = shape.Graphic->EnsurePngData();
    ASSERT_NE(png, nullptr);
    TPNGImage back;
    back.LoadFromBytes(png->Bytes());
    EXPECT_TRUE(back.SamePixels(r));
}

TEST(Shape, ShrinkToFitNeverEnlarges)
{
    TShape shape(nullptr);
    shape.Props.NaturalWidth = 2000;
    shape.Props.NaturalHeight = 1000;
    // The natural width of 2000 already fits into 4000, so the scale stays at 100 instead of
    // growing to 200.
    shape.ShrinkToFit(4000, 4000, true, false);
    EXPECT_EQ(shape.Props.ScaleX, 100);
    shape.ShrinkToFit(1000, 4000, false, false);
    EXPECT_EQ(shape.Props.ScaleX, 100) << "neither forced nor asked for";
    // The width is the tighter limit: 1000 / 2000 = 50%. The height would fit unscaled, but it
    // takes the same factor to keep the proportions.
    shape.ShrinkToFit(1000, 4000, false, true);
    EXPECT_EQ(shape.Props.ScaleX, 50);
    EXPECT_EQ(shape.Props.ScaleY, 50);
}

TEST(Shape, CornerDragWithLockedAspectKeepsTheOppositeCorner)
{
    TShape shape(nullptr);
    shape.Rect = { 1000, 1000, 2000, 1500 };
    shape.Props.SetProp(spLockAspectRatio, 1);
    // The last two arguments are the wanted width and height, not a point. Handle 1 is the top
    // left corner, so (2000, 1500) stays fixed. At the locked ratio of 2:1 a width of 2000 gives a
    // height of 1000, and the wanted 500 is overruled.
    EXPECT_EQ(shape.ResizeByHandle(1, 2000, 500), (TRect { 0, 500, 2000, 1500 }));
    shape.Props.SetProp(spLockAspectRatio, 0);
    // Starts again from the same rectangle, because ResizeByHandle returns its result and leaves
    // shape.Rect as it was. Unlocked, the height of 500 is taken as asked.
    EXPECT_EQ(shape.ResizeByHandle(1, 2000, 500), (TRect { 0, 1000, 2000, 1500 }));
    // Never below 72 twips.
    EXPECT_EQ(shape.ResizeByHandle(8, 10, 10), (TRect { 1000, 1000, 1072, 1072 }));
}

TEST(Shape, HandlesOfSmallShapesAreOnlyTheCorners)
{
    TShape shape(nullptr);
    std::array<TRect, 8> rects;
    // The result is a bit mask of the handles in use. Bits 0, 2, 5 and 7 are the corners; the
    // handles in the middle of the edges are left out when they would crowd them.
    EXPECT_EQ(shape.GetHandleRects({ 0, 0, 20, 20 }, rects), 0b10100101u);
    // Handles are 8 pixels square, so an edge of 24 pixels has just enough room for three.
    EXPECT_EQ(shape.GetHandleRects({ 0, 0, 24, 30 }, rects), 0xFFu);
    EXPECT_EQ(rects[7], (TRect { 16, 22, 24, 30 }));
}

TEST(Shape, WrapRectangleFollowsKindAndSide)
{
    TShape shape(nullptr);
    const TRect r { 1000, 1000, 2000, 2000 };
    shape.Props.WrapKind = wkSquare;
    shape.Props.WrapSide = wsLargest;
    // Default distances: 180 twips left and right, none above and below.
    EXPECT_EQ(shape.GetWrapRect(r, 500, 6000), (TRect { 500, 1000, 2180, 2000 }))
        << "the smaller left side is blocked";
    shape.Props.WrapKind = wkTopBottom;
    EXPECT_EQ(shape.GetWrapRect(r, 500, 6000), (TRect { 500, 1000, 6000, 2000 }));
}

TEST(Shape, DefaultPolygonWrapsTheWholeRectangleAndOwnPolygonsNarrowIt)
{
    TShape shape(nullptr);
    shape.Rect = { 0, 0, 800, 800 };
    // The region is not in twips: here one unit stands for 8 of them, so 800 twips become 100.
    EXPECT_EQ(shape.GetWrapRegion(), (std::vector<TRect> { { 0, 0, 100, 100 } }));
    // Polygon points run from 0 to 21600 across the shape whatever its size. This is a triangle
    // with its tip at the top centre and its base along the bottom edge.
    shape.Props.WrapPolygon = { { 10800, 0 }, { 21600, 21600 }, { 0, 21600 } };
    shape.Props.WrapKind = wkTight;
    // The region was already computed for the default polygon above. The new points are written
    // straight into Props, so the region has to be invalidated by hand before it is asked for
    // again.
    shape.InvalidateWrapRegion();
    const auto& region = shape.GetWrapRegion();
    ASSERT_FALSE(region.empty());
    EXPECT_LT(region.front().Width(), 20) << "the triangle's tip is narrow";
    EXPECT_TRUE(shape.IsRegionWrapped());
    // The slices of a slanting edge merge only a few at a time: the base stays as wide as the shape.
    int32_t widest = 0;
    for (const TRect& r : region)
        widest = std::max(widest, r.Width());
    EXPECT_GE(widest, 95);
}

TEST(Shape, HorizontalRuleIsABarInItsFillColour)
{
    TShape shape(nullptr);
    shape.Props.SetProp(spHeightHR, 30);
    // The property keeps red in its low byte, so 0x0000FF is painted as #FF0000.
    shape.Props.SetProp(spFillColor, 0x0000FF);
    // The bar of 30 twips is centred in a height of 130, which leaves (130 - 30) / 2 = 50 above
    // it.
    shape.Props.NaturalHeight = 130;
    EXPECT_TRUE(shape.IsHorizontalRule());
    TRecordingCanvas canvas(500, 100);
    shape.Paint({ &canvas, { 0, 0, 400, 20 }, 0, 0 });
    // 50 twips = 3 pixels down, 30 twips = 2 pixels high at 96 per inch.
    EXPECT_NE(canvas.Text().find("FillRect 0,3,400,5 #FF0000"), std::string::npos) << canvas.Text();
}

} // namespace
} // namespace vel

namespace vel {
namespace {

class WrapPolygonTrace : public test::EngineTest { };

TEST_F(WrapPolygonTrace, AllWhitePictureGivesTheDefaultSquare)
{
    TShape shape(nullptr);
    ASSERT_TRUE(shape.Graphic->SetDataFile(nullptr, PngBytes(40, 30, MakeArgb(255, 255, 255, 255)), false));
    // White counts as background, so there is nothing to trace and the result is the default
    // polygon rather than an empty one.
    EXPECT_EQ(shape.Graphic->ComputeWrapPolygon(), DefaultWrapPolygon());
}

// A black block over the middle third of a white picture, as the picture's file bytes.
struct TBlockPicture {
    const char* name;
    // A function rather than the bytes themselves, so the large pictures are built when their case
    // runs and not when the suite is registered.
    Bytes (*make)();
};

Bytes BlockPng(int side)
{
    TPNGImage png;
    // The picture is 4:3, so columns and rows are scaled differently. For a side of 120 it is 120
    // x 90, with the block over columns 40 to 79 and rows 30 to 59.
    png.Allocate(side, side * 3 / 4, TPixelFormat::Rgb24);
    for (int y = 0; y < png.Height(); ++y)
        for (int x = 0; x < side; ++x)
            png.Row32(y)[x]
                = (x >= side / 3 && x < 2 * side / 3 && y >= png.Height() / 3 && y < 2 * png.Height() / 3)
                ? MakeArgb(255, 0, 0, 0)
                : MakeArgb(255, 255, 255, 255);
    TMemory stream;
    png.SaveToStream(stream);
    return Bytes(stream.Bytes().begin(), stream.Bytes().end());
}

// A metafile whose frame is the largest a picture may have (4,000 pixels square at 96 per inch).
Bytes BlockWmf()
{
    test::TWmfBuilder wmf(4000, 4000, 96);
    // The brush is the first object created, so it has index 0 in the select record. The rectangle
    // covers the middle third of 4000: 1333 to 2667.
    wmf.Rec(0x02FC, { 0, 0, 0, 0 }) // META_CREATEBRUSHINDIRECT: solid black
        .Rec(0x012D, { 0 }) // META_SELECTOBJECT
        .Rec(0x041B, { 2667, 2667, 1333, 1333 }); // META_RECTANGLE bottom, right, top, left
    return wmf.Finish();
}

class WrapPolygonOfBlock : public test::EngineTest, public ::testing::WithParamInterface<TBlockPicture> { };

TEST_P(WrapPolygonOfBlock, OutlineHugsTheBlockAtAnySize)
{
    TShape shape(nullptr);
    ASSERT_TRUE(shape.Graphic->SetDataFile(nullptr, GetParam().make(), false));
    const auto polygon = shape.Graphic->ComputeWrapPolygon();
    ASSERT_GE(polygon.size(), 4u) << ::testing::PrintToString(polygon);
    // The block's edges lie at a third and two thirds of 21600, that is 7200 and 14400, and the
    // limits allow 1800 beyond each. The default polygon would fail here, because it reaches the
    // edges of the picture.
    for (const auto& [x, y] : polygon) {
        // Within a cell or two (plus the sampling window) of the block's edges at 7200 and 14400.
        EXPECT_GT(x, 5400) << x;
        EXPECT_LT(x, 16200) << x;
        EXPECT_GT(y, 5400) << y;
        EXPECT_LT(y, 16200) << y;
    }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, WrapPolygonOfBlock,
    ::testing::Values(TBlockPicture { "SmallPng", [] { return BlockPng(120); } },
        // Larger than the outline's resolution: averaged down before tracing.
        TBlockPicture { "LargePng", [] { return BlockPng(1600); } },
        // Drawn at the outline's resolution rather than at 4,000 pixels (which took seconds).
        TBlockPicture { "LargestMetafile", BlockWmf }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel

namespace vel {
namespace {

class DocPictureFiles : public test::EngineTest { };

TEST_F(DocPictureFiles, SavingReportsUnreadablePicturesAndWritesReadableOnes)
{
    TShape broken(nullptr);
    // These bytes fit no picture format. SetDataFile accepts them all the same, so the error has
    // to come from saving, which must leave no file behind.
    ASSERT_TRUE(broken.Graphic->SetDataFile(nullptr, Bytes { 1, 2, 3, 4 }, false));
    std::string error;
    EXPECT_FALSE(SavePictureToFile(nullptr, *broken.Graphic, temp / "x.png", TPictureFileKind::Png, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(temp / "x.png"));

    TShape good(nullptr);
    ASSERT_TRUE(good.Graphic->SetDataFile(nullptr, PngBytes(4, 3, MakeArgb(255, 0, 128, 0)), false));
    ASSERT_TRUE(SavePictureToFile(nullptr, *good.Graphic, temp / "y.jpg", TPictureFileKind::Jpeg, error))
        << error;
    const std::string written = ReadFileBytes(temp / "y.jpg");
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(Bytes(written.begin(), written.end()));
    // JPEG is lossy, so the size is compared and not the colour.
    EXPECT_EQ(jpeg.Width(), 4);
}

} // namespace
} // namespace vel

#include "document/pictures/ShapePosition.h"

namespace vel {
namespace {

// The page of these cases: 12240 x 15840 twips, margins 1440, a 1000 x 500 shape.
struct TPositionCase {
    const char* name;
    // As the cases show, 0 is an absolute position, 1 left or top, 2 centred and 3 right or
    // bottom. The reference is 0 for the margins, 1 for the page, and 2 for the column or the
    // paragraph; 5 and 6 are margin areas.
    int32_t posh, relh, posv, relv;
    int32_t offsetX, offsetY;
    bool evenPage;
    TPoint expected; // top-left corner on the page
};

class ShapePositionTable : public ::testing::TestWithParam<TPositionCase> { };

TEST_P(ShapePositionTable, ResolvesTheTopLeftCorner)
{
    const TPositionCase& c = GetParam();
    TShape shape(nullptr);
    shape.Rect = { 0, 0, 1000, 500 };
    shape.Props.PositionRect = { c.offsetX, c.offsetY, c.offsetX + 1000, c.offsetY + 500 };
    shape.Props.SetProp(spPosH, c.posh);
    shape.Props.SetProp(spPosRelH, c.relh);
    shape.Props.SetProp(spPosV, c.posv);
    shape.Props.SetProp(spPosRelV, c.relv);
    TShapePageContext page;
    page.evenPage = c.evenPage;
    page.boxLeft = 1440;
    page.boxTop = 2000;
    // Counted from boxTop, so the paragraph starts at 2000 + 300 = 2300 on the page. An offset of
    // 200 leads to 2500, and a bottom-aligned shape of 500 starts at 1800.
    page.lineTop = 300;
    const TRect r = ResolveShapePosition(shape, page);
    EXPECT_EQ((TPoint { r.left, r.top }), c.expected);
    EXPECT_EQ(r.Width(), 1000);
    EXPECT_EQ(r.Height(), 500);
    // Turned back into offsets (an absolute placement), the place resolves to itself.
    ComputeOffsets(shape, r, page);
    EXPECT_EQ(shape.Props.GetProp(spPosH), 0);
    EXPECT_EQ(ResolveShapePosition(shape, page), r);
}

// Some of the sums: centred on the page is (12240 - 1000) / 2 = 5620 and (15840 - 500) / 2 = 7670.
// Right of the margins is 12240 - 1440 - 1000 = 9800. The left one against the page is 1440 - 1000
// = 440.
INSTANTIATE_TEST_SUITE_P(Cases, ShapePositionTable,
    ::testing::Values(TPositionCase { "AbsoluteToMargin", 0, 0, 0, 0, 100, 200, false, { 1540, 1640 } },
        TPositionCase { "AbsoluteToPage", 0, 1, 0, 1, 100, 200, false, { 100, 200 } },
        TPositionCase { "AbsoluteToColumnAndParagraph", 0, 2, 0, 2, 100, 200, false, { 1540, 2500 } },
        TPositionCase { "CentredOnPage", 2, 1, 2, 1, 0, 0, false, { 5620, 7670 } },
        TPositionCase { "CentredInMargins", 2, 0, 2, 0, 0, 0, false, { 5620, 7670 } },
        TPositionCase { "RightOfMargin", 3, 0, 3, 0, 0, 0, false, { 9800, 13900 } },
        // Against the page, "right" starts the shape at the right margin and "left" ends it at the left one.
        TPositionCase { "RightOfPage", 3, 1, 3, 1, 0, 0, false, { 10800, 15340 } },
        TPositionCase { "LeftOfPage", 1, 1, 1, 1, 0, 0, false, { 440, 0 } },
        TPositionCase { "RightMarginArea", 1, 5, 1, 5, 0, 0, false, { 10800, 14400 } },
        // Inside margin area: the right one on even pages, the left one on odd pages.
        TPositionCase { "InsideAreaEvenPage", 1, 6, 1, 1, 0, 0, true, { 10800, 0 } },
        TPositionCase { "InsideAreaOddPage", 1, 6, 1, 1, 0, 0, false, { 0, 0 } },
        TPositionCase { "BottomOfParagraph", 0, 1, 3, 2, 0, 0, false, { 0, 1800 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShapePositionDraft, PicksTheNearestAlignmentAndDropsTheVerticalOffset)
{
    TShape shape(nullptr);
    shape.Rect = { 0, 0, 1000, 500 };
    shape.Props.PositionRect = { 8000, 900, 9000, 1400 };
    TShapePageContext page;
    page.draftView = true;
    page.boxLeft = 0;
    page.boxTop = 0;
    const TRect r = ResolveShapePosition(shape, page);
    // The column is 12240 - 2 x 1440 = 9360 wide, so the shape could start at 0, 4180 or 8360. Its
    // left edge at 8000 is only 360 away from the last. The choice is recorded in UsedAlignment.
    EXPECT_EQ(shape.UsedAlignment, 3) << "nearer to the right edge of the column";
    EXPECT_EQ(r.left, 9360 - 1000);
    EXPECT_EQ(r.top, 0);
}

} // namespace
} // namespace vel

namespace vel {
namespace {

class ShapeInline : public test::EngineTest { };

TEST_F(ShapeInline, FloatingShapeKeepsItsSizeAsScaleAndLosesItsPlacement)
{
    TShape shape(nullptr);
    ASSERT_TRUE(shape.Graphic->SetDataFile(nullptr, PngBytes(40, 20, MakeArgb(255, 0, 0, 0)), false));
    shape.Props.WrapKind = wkSquare;
    shape.Props.SetProp(spPosH, 2);
    shape.Props.SetProp(spLockAspectRatio, 1);
    shape.Props.SetProp(spWrapDistLeft, 5000);
    shape.Props.SetProp(777, 3); // not a placement property: kept
    // At 15 twips a pixel the 40 x 20 picture is naturally 600 x 300. The placed size of 1200 x
    // 150 therefore becomes scales of 200% and 50%, and the locked aspect ratio does not even them
    // out.
    shape.Props.PositionRect = { 100, 100, 100 + 1200, 100 + 150 };
    ConvertToInline(shape);
    EXPECT_EQ(shape.Props.NaturalWidth, 600);
    EXPECT_EQ(shape.Props.NaturalHeight, 300);
    EXPECT_EQ(shape.Props.ScaleX, 200);
    EXPECT_EQ(shape.Props.ScaleY, 50);
    EXPECT_FALSE(shape.Props.HasProp(spPosH));
    EXPECT_FALSE(shape.Props.HasProp(spWrapDistLeft));
    EXPECT_TRUE(shape.Props.HasProp(spLockAspectRatio));
    EXPECT_TRUE(shape.Props.HasProp(777));
    EXPECT_EQ(shape.Props.PositionRect.left, kPropAbsent);
}

} // namespace
} // namespace vel
