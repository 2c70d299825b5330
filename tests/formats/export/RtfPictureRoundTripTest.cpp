// Pictures and floating shapes written as RTF and read back: the picture's kind, size and bytes (or,
// where the writer turns it into a metafile, its pixels), and the floating shape's rectangle,
// wrapping, wrap polygon and description come back as they were, and stay so when written again.
#include "ExportTestSupport.h"

#include "containers/pictures/JpegImage.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/rtf/PictureTestSupport.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::AppendAnchor;
using test::NewPicture;
using test::TDocBuilder;
using test::TParEnd;

// At 30 by 10 pixels, the 450 by 150 given to NewPicture below is 15 units a pixel. The text is
// compared whole after the round trip, so the writer may not reformat it.
const std::string kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"10\">"
                         "<rect width=\"30\" height=\"10\" fill=\"#00ff00\"/></svg>";

// The paragraph stores only the shape's handle, so the shape must already belong to the same
// document.
void AppendInline(TPar& par, const TShape& shape)
{
    par.AppendCode(pcShape, shape.Handle());
}

// Saves to RTF in memory and loads the result into a new document, leaving the source available
// for comparison. A failed load is reported with EXPECT because ASSERT cannot be used in a
// function that returns a value.
test::TLoaded ReadBack(TDoc& doc, const TSaveSettings& settings = {})
{
    const std::string rtf = test::SaveToMemory(doc, 0, 0, 0, settings);
    auto loaded = test::LoadMemory(rtf, 0, true);
    EXPECT_TRUE(loaded.ok);
    return loaded;
}

class RtfPictureRoundTrip : public test::EngineTest { };

TEST_F(RtfPictureRoundTrip, NativePicturesKeepKindSizeAndBytes)
{
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    const std::vector<uint8_t> png = test::PatternPng(20, 10);
    const std::vector<uint8_t> jpeg = EncodeJpeg(test::PatternRaster(24, 12));
    // The natural size is 150 units a pixel here (3000 / 20) but 15 for the JPEG (360 / 24), so a
    // size worked out from the pixels on reading would fail for one of them. The two scales differ
    // so that swapping them shows.
    TShape* first = NewPicture(*doc, png, pkPng, 3000, 1500);
    first->Props.ScaleX = 50;
    first->Props.ScaleY = 75;
    TShape* second = NewPicture(*doc, jpeg, pkJpeg, 360, 180);
    TPar* par = &build.Par(u"x", { .end = TParEnd::None });
    AppendInline(*par, *first);
    par->AppendText(u"y");
    AppendInline(*par, *second);
    par->AppendCode(pcSpecialChar, scParEnd);

    // The same document is written twice, so saving must not change it. The trace names the pass
    // that failed, since both run the same checks.
    for (const bool binary : { false, true }) {
        SCOPED_TRACE(binary ? "binary" : "hexadecimal");
        TSaveSettings compact;
        // Compact mode is what keeps the PNG a PNG; with default settings it comes back as a
        // metafile, as the next test shows.
        compact.CompactRtf = true;
        compact.BinaryRtfPictures = binary;
        auto loaded = ReadBack(*doc, compact);
        const auto pictures = test::PicturesInText(*loaded.doc);
        ASSERT_EQ(pictures.size(), 2u);
        const TShape& a = *pictures[0].shape;
        EXPECT_EQ(a.Graphic->PictureKind, pkPng);
        // Comparing the file's bytes rather than its pixels also catches a picture that was
        // decoded and encoded again.
        EXPECT_EQ(test::DataFileBytes(*a.Graphic), png);
        EXPECT_EQ(a.Props.NaturalWidth, 3000);
        EXPECT_EQ(a.Props.NaturalHeight, 1500);
        EXPECT_EQ(a.Props.ScaleX, 50);
        EXPECT_EQ(a.Props.ScaleY, 75);
        const TShape& b = *pictures[1].shape;
        EXPECT_EQ(b.Graphic->PictureKind, pkJpeg);
        EXPECT_EQ(test::DataFileBytes(*b.Graphic), jpeg);
        EXPECT_EQ(b.Props.NaturalWidth, 360);
        // Equal texts show that the pictures still stand at their places between the letters.
        EXPECT_EQ(test::ParTexts(*loaded.doc), test::ParTexts(*doc));
    }
}

TEST_F(RtfPictureRoundTrip, DefaultModeKeepsJpegAndSvgAndThePixelsOfPng)
{
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    const std::vector<uint8_t> png = test::PatternPng(12, 6);
    const std::vector<uint8_t> jpeg = EncodeJpeg(test::PatternRaster(8, 8));
    // All three are sized at 15 units a pixel, for example 12 by 6 pixels as 180 by 90, which lets
    // the metafile be drawn back at exactly 12 by 6.
    TShape* shapes[] = { NewPicture(*doc, png, pkPng, 180, 90), NewPicture(*doc, jpeg, pkJpeg, 120, 120),
        NewPicture(*doc, std::vector<uint8_t>(kSvg.begin(), kSvg.end()), pkSvg, 450, 150) };
    TPar* par = &build.Par(u"", { .end = TParEnd::None });
    for (TShape* shape : shapes)
        AppendInline(*par, *shape);
    par->AppendCode(pcSpecialChar, scParEnd);

    // Written to memory (the clipboard and internal copies), as a metafile with the program's own data.
    auto loaded = ReadBack(*doc);
    const auto pictures = test::PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 3u);

    TShape& fromPng = *pictures[0].shape;
    EXPECT_EQ(fromPng.Graphic->PictureKind, pkMetafile);
    EXPECT_EQ(fromPng.Props.NaturalWidth, 180);
    EXPECT_EQ(fromPng.Props.NaturalHeight, 90);
    // The PNG's bytes are gone once it is a metafile, so the drawing is compared instead. The size
    // is asserted first, as pixels can only match in rasters of equal size.
    const TRaster drawn = fromPng.Graphic->CreateBitmap();
    ASSERT_EQ(drawn.Width(), 12);
    ASSERT_EQ(drawn.Height(), 6);
    EXPECT_TRUE(drawn.SamePixels(test::PatternRaster(12, 6)));

    // The JPEG must keep its bytes even in this mode, because encoding it again would lose
    // quality.
    EXPECT_EQ(pictures[1].shape->Graphic->PictureKind, pkJpeg);
    EXPECT_EQ(test::DataFileBytes(*pictures[1].shape->Graphic), jpeg);
    EXPECT_EQ(pictures[1].shape->Props.NaturalWidth, 120);

    EXPECT_EQ(pictures[2].shape->Graphic->PictureKind, pkSvg);
    const std::vector<uint8_t> svg = test::DataFileBytes(*pictures[2].shape->Graphic);
    EXPECT_EQ(std::string(svg.begin(), svg.end()), kSvg);
    EXPECT_EQ(pictures[2].shape->Props.NaturalWidth, 450);
}

TEST_F(RtfPictureRoundTrip, InlinePictureKeepsItsPropertiesAndDescription)
{
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    TShape* shape = NewPicture(*doc, test::PatternPng(4, 4), pkPng, 600, 600);
    shape->Props.SetProp(spLockAspectRatio, 1);
    shape->Props.SetProp(spFillColor, 0x123456);
    // The name mixes a Latin letter, a character outside the Western code page, and the braces and
    // backslash that are RTF syntax. Written unescaped, those would break the group structure or
    // be read as control words.
    shape->Props.ShapeName = u"Caf\u00e9 \u4E2D {braces} \\";
    TPar* par = &build.Par(u"", { .end = TParEnd::None });
    AppendInline(*par, *shape);
    par->AppendCode(pcSpecialChar, scParEnd);
    TSaveSettings compact;
    compact.CompactRtf = true;
    auto loaded = ReadBack(*doc, compact);
    const auto pictures = test::PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 1u);
    const TShapeProps& props = pictures[0].shape->Props;
    EXPECT_EQ(props.ShapeName, shape->Props.ShapeName);
    EXPECT_EQ(props.GetProp(spLockAspectRatio), 1);
    EXPECT_EQ(props.GetProp(spFillColor), 0x123456);
    EXPECT_EQ(props.WrapKind, wkInline);
}

TEST_F(RtfPictureRoundTrip, HorizontalRuleComesBackAsARule)
{
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    // The shape is prepared while the test still owns it. AddShape then takes ownership, and the
    // pointer it returns is the one to use from there on.
    auto rule = std::make_unique<TShape>(doc.get());
    rule->Props.SetProp(spPctHR, 600);
    rule->Props.SetProp(spAlignHR, 1);
    rule->Props.SetProp(spFillColor, 0x0000FF);
    SetHorizontalLineProps(rule->Props);
    // Makes the rule's picture from its fill colour, so the colour has to be set before this call.
    ASSERT_TRUE(rule->SetSolidColorPicture());
    rule->Props.NaturalWidth = 5000;
    TShape* added = doc->AddShape(std::move(rule));
    TPar* par = &build.Par(u"", { .end = TParEnd::None });
    AppendInline(*par, *added);
    par->AppendCode(pcSpecialChar, scParEnd);
    auto loaded = ReadBack(*doc);
    const auto pictures = test::PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 1u);
    TShape& back = *pictures[0].shape;
    EXPECT_TRUE(back.IsHorizontalRule());
    // Compares the whole property set, so a property lost, changed or added on the way fails the
    // test.
    EXPECT_EQ(back.Props.Pairs(), added->Props.Pairs());
    // The picture must read back as a raster; the mask below leaves alpha out of the colour
    // comparison.
    const TRaster* pixel = back.Graphic->GetRasterGraphic();
    ASSERT_NE(pixel, nullptr);
    EXPECT_EQ(pixel->ColorAt(0, 0) & 0xFFFFFF, 0xFF0000u); // 0x0000FF is red (0x00BBGGRR)
}

TEST_F(RtfPictureRoundTrip, FloatingShapeKeepsPlacementWrappingAndPolygon)
{
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    const std::vector<uint8_t> png = test::PatternPng(16, 16);
    // Shown at its own size, so that its drawing can be compared pixel by pixel.
    TShape* shape = NewPicture(*doc, png, pkPng, 240, 240);
    // A reference into the shape, so the checks at the end compare with exactly the values set
    // here.
    TShapeProps& props = shape->Props;
    props.WrapKind = wkTight;
    props.WrapSide = wsLargest;
    props.ZOrder = 0;
    // The rectangle is 1440 by 1440, and its negative top checks that the sign survives.
    props.PositionRect = TRect { 120, -40, 1560, 1400 };
    // The last point lies outside the span from 0 to 21600 on both axes (-300 and 21900), so
    // coordinates must not be clamped to it.
    props.WrapPolygon = { { 0, 0 }, { 21600, 0 }, { 21600, 10000 }, { -300, 21900 } };
    props.ShapeName = u"A \u00e9 picture";
    props.SetProp(spPosH, 3);
    props.SetProp(spPosRelH, 1);
    // An explicit zero must come back as a set property, because the sets are compared as a whole.
    props.SetProp(spWrapDistLeft, 0);
    props.SetProp(spBehindDocument, 1);
    // What loading gives every floating picture frame of RTF.
    props.SetProp(spLockAspectRatio, 1);
    // Set beforehand for that same comparison: if loading added properties the source lacks, the
    // sets would differ.
    props.SetProp(spLayoutInCell, 1);
    // Has the same 1440 by 1440 size as PositionRect but another origin, so mixing up the two
    // rectangles shows.
    shape->PageRect = TRect { 2000, 3000, 3440, 4440 };
    // A second floating picture, an SVG drawn in front of the text.
    TShape* svg = NewPicture(*doc, std::vector<uint8_t>(kSvg.begin(), kSvg.end()), pkSvg, 450, 150);
    svg->Props.WrapKind = wkNone;
    // Above the first picture's order of 0, so the two must keep their stacking as well as their
    // order in the text.
    svg->Props.ZOrder = 1;
    svg->Props.PositionRect = TRect { 0, 0, 450, 150 };
    svg->Props.SetProp(spLockAspectRatio, 1);
    svg->Props.SetProp(spLayoutInCell, 1);
    TPar* par = &build.Par(u"before", { .end = TParEnd::None });
    AppendAnchor(*doc, *par, *shape);
    par->AppendText(u"after");
    AppendAnchor(*doc, *par, *svg);
    par->AppendCode(pcSpecialChar, scParEnd);

    auto once = ReadBack(*doc);
    // The second trip starts from the loaded document, which catches values that survive one trip
    // but drift or vanish when the reader's own result is written.
    auto twice = ReadBack(*once.doc);
    for (test::TLoaded* loaded : { &once, &twice }) {
        const auto pictures = test::PicturesInText(*loaded->doc);
        ASSERT_EQ(pictures.size(), 2u);
        ASSERT_TRUE(pictures[0].floating);
        ASSERT_TRUE(pictures[1].floating);
        const TShape& front = *pictures[1].shape;
        EXPECT_EQ(front.Graphic->PictureKind, pkSvg);
        const std::vector<uint8_t> source = test::DataFileBytes(*front.Graphic);
        EXPECT_EQ(std::string(source.begin(), source.end()), kSvg);
        EXPECT_EQ(front.Props.WrapKind, wkNone);
        EXPECT_EQ(front.Props.ZOrder, 1);
        // Unlike the first picture, this one never had spBehindDocument set, so the property must
        // not spread from one shape to the other.
        EXPECT_EQ(front.Props.Pairs(), svg->Props.Pairs());
        EXPECT_EQ(front.Props.PositionRect, svg->Props.PositionRect);
        const TShape& back = *pictures[0].shape;
        EXPECT_EQ(back.Props.WrapKind, wkTight);
        EXPECT_EQ(back.Props.WrapSide, wsLargest);
        EXPECT_EQ(back.Props.ZOrder, 0);
        EXPECT_EQ(back.Props.PositionRect, props.PositionRect);
        EXPECT_EQ(back.Props.WrapPolygon, props.WrapPolygon);
        EXPECT_EQ(back.Props.ShapeName, props.ShapeName);
        EXPECT_EQ(back.Props.Pairs(), props.Pairs());
        // Horizontally aligned right, so only the vertical page position is written.
        EXPECT_EQ(back.PageRect.top, 3000);
        EXPECT_EQ(back.PageRect.bottom, 4440);
        EXPECT_EQ(back.Props.NaturalWidth, 240);
        EXPECT_EQ(test::ParTexts(*loaded->doc), test::ParTexts(*doc));
        // The natural size of 240 is 16 pixels of 15 units, so the drawing has the pattern's own
        // size and needs no scaling before the comparison.
        const TRaster drawn = back.Graphic->CreateBitmap();
        EXPECT_TRUE(drawn.SamePixels(test::PatternRaster(16, 16)));
    }
}

} // namespace
} // namespace vel
