// Pictures and shapes read from RTF: picture data in its forms, sizes, picture properties,
// floating picture shapes with their anchors, and the shapes that are dropped.
#include "../ImportTestSupport.h"
#include "PictureTestSupport.h"

#include "containers/pictures/JpegImage.h"
#include "document/fields/Field.h"
#include "document/lists/AutoList.h"
#include "document/model/ParContent.h"
#include "document/pictures/PictureSettings.h"
#include "formats/export/rtf/WmfWriter.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/rtf/RtfShapes.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace vel {
namespace {

using test::HexText;
using test::LoadMemory;
using test::PicturesInText;

// Wraps short RTF bodies into documents, loads them from memory and compares the pictures, shape
// properties and paragraph texts that arrive with what was written. The pictures are generated in
// the test, so the stored data file can be compared byte for byte with the source. Paragraph texts
// show codes in angle brackets: <10> stands where an inline picture sits and <2> where a paragraph
// was ended, while a floating picture leaves no code. The last tests call the property and polygon
// parsers directly, without a document.
std::string Rtf(const std::string& body)
{
    // The blank after \ansi ends that control word; without it a body starting with a letter would
    // become part of the word.
    return "{\\rtf1\\ansi " + body + "}";
}

// Turns picture data into a string for comparing with string literals; the length is kept, so zero
// bytes inside count as well.
std::string Bytes(const std::vector<uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}

class RtfPictures : public test::ImportTest { };

TEST_F(RtfPictures, HexSplitOverLinesGivesOnePngSizedFromThePicture)
{
    // The goal sizes in the RTF are zero and so give no size. At 15 twips a pixel, 100 by 50
    // pixels must come out as 1500 by 750.
    const std::vector<uint8_t> png = test::PatternPng(100, 50);
    // Lines of an odd number of digits split byte pairs between lines, with spaces at line starts.
    const std::string rtf = Rtf(
        "a{\\pict\\pngblip\\picw100\\pich50\\picwgoal0\\pichgoal0 " + HexText(png, 37, "\r\n  ") + "}b\\par");
    auto loaded = LoadMemory(rtf, 0);
    ASSERT_TRUE(loaded.ok);
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 1u);
    const TShape& shape = *pictures[0].shape;
    EXPECT_FALSE(pictures[0].floating);
    EXPECT_EQ(shape.Graphic->PictureKind, pkPng);
    EXPECT_EQ(test::DataFileBytes(*shape.Graphic), png);
    EXPECT_EQ(shape.Props.NaturalWidth, 1500);
    EXPECT_EQ(shape.Props.NaturalHeight, 750);
    EXPECT_EQ(shape.Props.ScaleX, 100);
    EXPECT_EQ(test::ParTexts(*loaded.doc).front(), "a<10>b<2>");
}

// A picture frame whose own picture is empty and whose picture is its fill (as a diagram's fallback
// is written) shows the fill picture in its SHAPE field; a drawing that is not kept leaves the field
// empty, never a question mark.
TEST_F(RtfPictures, ShapeFieldsShowTheFramesFillPictureOrNothing)
{
    const std::vector<uint8_t> png = test::PatternPng(20, 10);
    // The pib picture has neither size nor data, so the one picture expected can only come from
    // fillBlip. The frame measures 300 by 150 twips, which is 20 by 10 pixels at 15 twips each.
    const std::string frame = "{\\field{\\*\\fldinst SHAPE }{\\fldrslt{\\shp{\\*\\shpinst\\shpleft0\\shptop0"
                              "\\shpright300\\shpbottom150{\\sp{\\sn shapeType}{\\sv 75}}"
                              "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw0\\pich0\r\n}}}"
                              "{\\sp{\\sn fillBlip}{\\sv {\\pict\\pngblip "
        + HexText(png) + "}}}}}}}";
    const std::string rectangle = "{\\field{\\*\\fldinst SHAPE }{\\fldrslt{\\shp{\\*\\shpinst"
                                  "{\\sp{\\sn shapeType}{\\sv 1}}}}}}";
    auto loaded = LoadMemory(Rtf("a" + frame + "b\\par c" + rectangle + "d\\par"), 0);
    ASSERT_TRUE(loaded.ok);
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_FALSE(pictures[0].floating);
    EXPECT_EQ(test::DataFileBytes(*pictures[0].shape->Graphic), png);
    const auto texts = test::ParTexts(*loaded.doc);
    ASSERT_GE(texts.size(), 2u);
    // The rectangle's field lies between c and d, and nothing of it may remain there.
    EXPECT_EQ(texts[1], "cd<2>");
}

TEST_F(RtfPictures, DesiredSizeAndScalesAreTakenWithinTheirLimits)
{
    const std::vector<uint8_t> png = test::PatternPng(4, 4);
    // The first picture has both scales out of range: 0 is raised to 1 and 5000 is cut to 1000.
    // The second asks for a width of 2000000000 twips, which is cut to the limit, and gives no
    // vertical scale, which then counts as 100.
    auto loaded = LoadMemory(
        Rtf("{\\pict\\pngblip\\picw4\\pich4\\picwgoal2880\\pichgoal1440\\picscalex0\\picscaley5000 "
            + HexText(png) + "}{\\pict\\jpegblip\\picwgoal2000000000\\pichgoal30\\picscalex50 " + HexText(png)
            + "}"),
        0);
    ASSERT_TRUE(loaded.ok);
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 2u);
    const TShapeProps& first = pictures[0].shape->Props;
    EXPECT_EQ(first.NaturalWidth, 2880);
    EXPECT_EQ(first.NaturalHeight, 1440);
    EXPECT_EQ(first.ScaleX, 1);
    EXPECT_EQ(first.ScaleY, 1000);
    EXPECT_EQ(pictures[0].shape->Graphic->SourceWidth, 4);
    const TShapeProps& second = pictures[1].shape->Props;
    EXPECT_EQ(second.NaturalWidth, kMaxRtfPictureTwips);
    EXPECT_EQ(second.ScaleX, 50);
    EXPECT_EQ(second.ScaleY, 100);
}

// Inputs that give no picture at all; the text around them stays.
struct EmptyPictureCase {
    // Becomes the last part of the test's name, so it has to be unique among the cases and made of
    // letters, digits or underscores.
    const char* name;
    std::string body;
};

class RtfEmptyPictures : public test::ImportTest, public ::testing::WithParamInterface<EmptyPictureCase> { };

TEST_P(RtfEmptyPictures, AddNothing)
{
    // The body stands between two letters, so the result "ab" proves both that the text around it
    // survives and that nothing of the body leaks into it.
    auto loaded = LoadMemory(Rtf("a" + GetParam().body + "b"), 0);
    ASSERT_TRUE(loaded.ok);
    EXPECT_TRUE(PicturesInText(*loaded.doc).empty());
    // A dropped picture must not stay registered in the document either, even though no text
    // refers to it.
    EXPECT_TRUE(loaded.doc->Shapes.empty());
    EXPECT_EQ(test::ParTexts(*loaded.doc), std::vector<std::string> { "ab" });
}

// Each case lacks one thing a picture needs. NoBlipWord has data but no word for its kind, and
// UndecodableWithoutSize has bytes that give no size and no goal size to replace it.
// ShapeWithoutShapeType holds a picture with data and size, yet is dropped for want of the type.
// The last two are complete enough to load but stand in groups whose content is skipped.
INSTANTIATE_TEST_SUITE_P(Cases, RtfEmptyPictures,
    ::testing::Values(EmptyPictureCase { "NoBlipWord", "{\\pict\\picwgoal100\\pichgoal100 89504e47}" },
        EmptyPictureCase { "NoData", "{\\pict\\pngblip\\picwgoal100\\pichgoal100 }" },
        EmptyPictureCase { "UndecodableWithoutSize", "{\\pict\\pngblip 0102030405}" },
        EmptyPictureCase { "BinOfZeroBytes", "{\\pict\\pngblip\\picwgoal100\\pichgoal100\\bin0 }" },
        EmptyPictureCase { "RectangleWithoutItsFrame",
            "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 1}}{\\sp{\\sn fillColor}{\\sv 255}}}}" },
        EmptyPictureCase { "DrawnShapeOfAnotherKind",
            "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright100\\shpbottom100{\\sp{\\sn shapeType}{\\sv "
            "5}}}}" },
        EmptyPictureCase {
            "PictureFrameWithoutPicture", "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 75}}}}" },
        EmptyPictureCase { "ShapeWithoutShapeType",
            "{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picwgoal10\\pichgoal10 0102}}}}}" },
        EmptyPictureCase {
            "NonShapePictureIsSkipped", "{\\nonshppict{\\pict\\pngblip\\picwgoal10\\pichgoal10 0102}}" },
        EmptyPictureCase { "DeletedPicture", "{\\deleted{\\pict\\pngblip\\picwgoal10\\pichgoal10 0102}}" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RtfPictures, BinaryDataMayHoldBracesAndBackslashes)
{
    // The explicit length of 6 keeps the zero byte, at which a plain literal would end. With the
    // five characters of "\par}" the data is 11 bytes long, so the RTF says \bin11; the one blank
    // after the number belongs to the control word and not to the data.
    const std::string data = std::string("{}\\{\0}", 6) + "\\par}";
    const std::string rtf = Rtf(
        "a{\\pict\\pngblip\\picwgoal100\\pichgoal200\\bin" + std::to_string(data.size()) + " " + data + "}b");
    auto loaded = LoadMemory(rtf, 0);
    ASSERT_TRUE(loaded.ok);
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 1u);
    // These bytes are no PNG, but the goal sizes give the picture its size, so the data is kept as
    // it stands.
    EXPECT_EQ(Bytes(test::DataFileBytes(*pictures[0].shape->Graphic)), data);
    EXPECT_EQ(test::ParText(*loaded.doc->ParAt(0)), "a<10>b");
}

// A count beyond the end of a file cut off inside the data takes what is there; followed by RTF text,
// the count is wrong, and the text is read as text.
TEST_F(RtfPictures, BinaryCountBeyondTheInputTakesWhatIsThere)
{
    // These eight bytes are the PNG signature, which is no readable text; they are all that
    // follows a count of 2000000000, and no brace closes the groups.
    const std::string cut = "\x89PNG\r\n\x1a\n";
    auto loaded = LoadMemory("{\\rtf1 {\\pict\\pngblip\\picwgoal10\\pichgoal10\\bin2000000000 " + cut, 0);
    ASSERT_TRUE(loaded.ok);
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(Bytes(test::DataFileBytes(*pictures[0].shape->Graphic)), cut);

    // The same count is now followed by a closing brace and a word. Taking the rest as data would
    // swallow "after", so the count has to be ignored.
    auto text = LoadMemory("{\\rtf1 {\\pict\\pngblip\\picwgoal10\\pichgoal10\\bin2000000000 }after}", 0);
    ASSERT_TRUE(text.ok);
    EXPECT_TRUE(PicturesInText(*text.doc).empty());
    EXPECT_EQ(test::ParText(*text.doc->ParAt(0)), "after");
}

TEST_F(RtfPictures, OwnJpegDataWinsOverTheMetafile)
{
    // Both forms are made from the same raster, so kind and bytes show which of them was taken.
    const std::vector<uint8_t> jpeg = EncodeJpeg(test::PatternRaster(16, 8));
    const std::vector<uint8_t> wmf = MakeBitmapWmf(test::PatternRaster(16, 8));
    auto loaded = LoadMemory(Rtf("{\\pict{\\*\\jpegdata " + HexText(jpeg, 64)
                                 + "}\\wmetafile8\\picw423\\pich212 " + HexText(wmf, 64) + "}"),
        0);
    ASSERT_TRUE(loaded.ok);
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 1u);
    const TShape& shape = *pictures[0].shape;
    EXPECT_EQ(shape.Graphic->PictureKind, pkJpeg);
    EXPECT_EQ(test::DataFileBytes(*shape.Graphic), jpeg);
    // The size comes to 16 pixels at 15 twips, 240 in all. The picw of 423 is in metafile units;
    // read as pixels it would give 6345.
    EXPECT_EQ(shape.Props.NaturalWidth, 16 * 15);
    EXPECT_EQ(shape.Props.NaturalHeight, 8 * 15);
}

std::vector<uint8_t> Compress(const std::string& text)
{
    // On entry to compress2 this holds the room in the buffer, on return the bytes really written.
    // The buffer starts at the upper bound for the input and is cut to the real length afterwards,
    // so no padding follows the stream.
    uLongf size = compressBound(uLong(text.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), 9);
    out.resize(size);
    return out;
}

// The size of 40 by 20 pixels matches the goal of 600 by 300 twips used by the tests below, at 15
// twips a pixel.
const std::string kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                         "<rect width=\"40\" height=\"20\" fill=\"#ff0000\"/></svg>";

TEST_F(RtfPictures, SvgSourceIsInflated)
{
    const std::vector<uint8_t> wmf = MakeBitmapWmf(test::PatternRaster(40, 20));
    // The group carries two pictures, the compressed SVG and a metafile. The SVG must win, and the
    // data file must hold its plain text, not the compressed stream.
    auto loaded = LoadMemory(Rtf("{\\pict{\\*\\svgdata " + HexText(Compress(kSvg))
                                 + "}\\wmetafile8\\picwgoal600\\pichgoal300 " + HexText(wmf) + "}"),
        0);
    ASSERT_TRUE(loaded.ok);
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].shape->Graphic->PictureKind, pkSvg);
    EXPECT_EQ(Bytes(test::DataFileBytes(*pictures[0].shape->Graphic)), kSvg);
    EXPECT_EQ(pictures[0].shape->Props.NaturalWidth, 600);
}

TEST_F(RtfPictures, DamagedSvgSourceFallsBackToTheMetafileBesideIt)
{
    const std::vector<uint8_t> wmf = MakeBitmapWmf(test::PatternRaster(40, 20));
    std::vector<uint8_t> packed = Compress(kSvg);
    // Half of a zlib stream cannot be inflated to its end, so the SVG is lost and the metafile has
    // to stand in for it.
    packed.resize(packed.size() / 2);
    auto loaded = LoadMemory(Rtf("{\\pict{\\*\\svgdata " + HexText(packed)
                                 + "}\\wmetafile8\\picwgoal600\\pichgoal300 " + HexText(wmf) + "}"),
        0);
    ASSERT_TRUE(loaded.ok);
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].shape->Graphic->PictureKind, pkMetafile);
    // The metafile's bytes are stored unchanged; WasWmf records that the data came as WMF.
    EXPECT_EQ(test::DataFileBytes(*pictures[0].shape->Graphic), wmf);
    EXPECT_EQ(pictures[0].shape->Graphic->WasWmf, 1);
}

TEST_F(RtfPictures, SvgSourceInflatingPastTheLimitIsRefused)
{
    // One byte above the limit is enough to be refused. Blanks compress very well, so the RTF
    // stays small although the inflated text is large. No metafile stands beside it, so no picture
    // is left.
    const std::string huge(kMaxRtfSvgBytes + 1, ' ');
    auto loaded = LoadMemory(
        Rtf("a{\\pict{\\*\\svgdata " + HexText(Compress(huge)) + "}\\picwgoal10\\pichgoal10 }b"), 0);
    ASSERT_TRUE(loaded.ok);
    EXPECT_TRUE(PicturesInText(*loaded.doc).empty());
}

TEST_F(RtfPictures, PicturePropertiesGoToTheInlinePicture)
{
    const std::vector<uint8_t> png = test::PatternPng(2, 2);
    auto loaded = LoadMemory(
        Rtf("{\\pict{\\*\\picprop\\shplid1025{\\sp{\\sn shapeType}{\\sv 75}}"
            "{\\sp{\\sn fLockAspectRatio}{\\sv 1}}{\\sp{\\sn wzDescription}{\\sv Caf\\'e9 \\u8364?}}"
            "{\\sp{\\sn fillColor}{\\sv 4278190080}}{\\sp{\\sn posh}{\\sv x1}}}"
            "\\pngblip\\picwgoal30\\pichgoal30 "
            + HexText(png) + "}"),
        0);
    ASSERT_TRUE(loaded.ok);
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 1u);
    const TShapeProps& props = pictures[0].shape->Props;
    EXPECT_EQ(props.ShapeName, u"Café €");
    EXPECT_EQ(props.GetProp(spLockAspectRatio), 1);
    // 4278190080 is 0xFF000000, too large for a signed 32-bit number; it is stored with the same
    // bits, as -16777216.
    EXPECT_EQ(props.GetProp(spFillColor), int32_t(0xFF000000u));
    EXPECT_FALSE(props.HasProp(spPosH)); // "x1" is no number
    EXPECT_EQ(props.WrapKind, wkInline);
}

// The colour settings of a picture (as Word writes a washed-out, greyscale or black-and-white picture)
// are taken from its properties, inline or in a floating shape.
TEST_F(RtfPictures, ColourSettingsAreReadFromThePictureProperties)
{
    const std::vector<uint8_t> png = test::PatternPng(2, 2);
    // The two pictures set different properties. Checking the missing ones as well shows that
    // nothing is carried from the first picture to the second and that an absent property stays
    // unset instead of getting a default.
    auto loaded
        = LoadMemory(Rtf("{\\pict{\\*\\picprop{\\sp{\\sn pictureBrightness}{\\sv 22938}}{\\sp{\\sn "
                         "pictureContrast}{\\sv 19661}}"
                         "{\\sp{\\sn pictureGray}{\\sv 1}}}\\pngblip\\picwgoal30\\pichgoal30 "
                         + HexText(png)
                         + "}{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright300\\shpbottom300{\\sp{\\sn "
                           "shapeType}{\\sv 75}}"
                           "{\\sp{\\sn PictureBiLevel}{\\sv 1}}{\\sp{\\sn pictureBrightness}{\\sv -16384}}"
                           "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picwgoal30\\pichgoal30 "
                         + HexText(png) + "}}}}}\\par"),
            0);
    ASSERT_TRUE(loaded.ok);
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 2u);
    const TShapeProps& washed = pictures[0].shape->Props;
    EXPECT_EQ(washed.GetProp(spPictureBrightness), kWashoutBrightness);
    EXPECT_EQ(washed.GetProp(spPictureContrast), kWashoutContrast);
    EXPECT_EQ(washed.GetProp(spPictureGray), 1);
    EXPECT_FALSE(washed.HasProp(spPictureBiLevel));
    ASSERT_TRUE(pictures[1].floating);
    const TShapeProps& floating = pictures[1].shape->Props;
    EXPECT_EQ(floating.GetProp(spPictureBiLevel), 1);
    EXPECT_EQ(floating.GetProp(spPictureBrightness), -16384);
    EXPECT_FALSE(floating.HasProp(spPictureContrast));
}

TEST_F(RtfPictures, HorizontalRuleGetsAPixelOfItsColour)
{
    // The five data bytes are no metafile, so the picture of the rule cannot come from them; it is
    // made from the fill colour.
    auto loaded
        = LoadMemory(Rtf("{\\pict{\\*\\picprop{\\sp{\\sn fHorizRule}{\\sv 1}}{\\sp{\\sn fillColor}{\\sv 255}}"
                         "{\\sp{\\sn pctHR}{\\sv 500}}}\\wmetafile8\\picwgoal4000\\pichgoal30 0102030405}"),
            0);
    ASSERT_TRUE(loaded.ok);
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 1u);
    TShape& shape = *pictures[0].shape;
    EXPECT_TRUE(shape.IsHorizontalRule());
    // Shape type, fill and line are not in the input; the reader sets them for a rule. The height
    // of 30 is taken from \pichgoal.
    EXPECT_EQ(shape.Props.GetProp(spShapeType), kShapeTypeRectangle);
    EXPECT_EQ(shape.Props.GetProp(spHeightHR), 30);
    EXPECT_EQ(shape.Props.GetProp(spFilled), 1);
    EXPECT_EQ(shape.Props.GetProp(spLine), 0);
    EXPECT_EQ(shape.Props.GetProp(spPctHR), 500);
    ASSERT_EQ(shape.Graphic->PictureKind, pkPng);
    const TRaster* pixel = shape.Graphic->GetRasterGraphic();
    ASSERT_NE(pixel, nullptr);
    ASSERT_EQ(pixel->Width(), 1);
    // 255 is 0x0000FF with red in the lowest byte, while the raster holds red in the highest of
    // its three colour bytes, hence 0xFF0000. The mask leaves out the top byte.
    EXPECT_EQ(pixel->ColorAt(0, 0) & 0xFFFFFF, 0xFF0000u); // fill colour 255 is red (0x00BBGGRR)
}

TEST_F(RtfPictures, EmbeddedObjectShowsItsResultPicture)
{
    const std::vector<uint8_t> png = test::PatternPng(3, 3);
    // Class name and object data stand in groups of their own before the result. Neither may show
    // up in the text; only the picture inside the result group does.
    auto loaded = LoadMemory(Rtf("a{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 01050000}{\\result "
                                 "{\\pict\\pngblip\\picwgoal45\\pichgoal45 "
                                 + HexText(png) + "}}}b"),
        0);
    ASSERT_TRUE(loaded.ok);
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(test::DataFileBytes(*pictures[0].shape->Graphic), png);
    EXPECT_EQ(test::ParText(*loaded.doc->ParAt(0)), "a<10>b");
}

// A floating picture as word processors write it: rectangle, wrapping, properties and its picture.
std::string FloatingShape(const std::string& words, const std::string& props, const std::vector<uint8_t>& png)
{
    // The page rectangle is the shape rectangle moved by 1440 twips both ways (100 becomes 1540,
    // 200 becomes 1640). The frame is 1500 by 750 twips, the same as the picture's goal size.
    // `words` go before the first property and `props` between the shape type and the picture. The
    // result group at the end holds a second picture, which would raise the count if it were read.
    return "{\\shp{\\*"
           "\\shpinst\\shpleft100\\shptop200\\shpright1600\\shpbottom950\\shpleftpg1540\\shptoppg1640"
           "\\shprightpg3040\\shpbottompg2390"
        + words + "{\\sp{\\sn shapeType}{\\sv 75}}" + props
        + "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picwgoal1500\\pichgoal750 " + HexText(png, 80)
        + "}}}}{\\shprslt {\\pict\\wmetafile8 0102}}}";
}

TEST_F(RtfPictures, PictureFrameShapeFloatsAnchoredByAMark)
{
    const std::vector<uint8_t> png = test::PatternPng(10, 5);
    auto loaded = LoadMemory(
        Rtf("before" + FloatingShape("\\shpwr0\\shpwrk2", "{\\sp{\\sn posh}{\\sv 2}}", png) + "after"), 0);
    ASSERT_TRUE(loaded.ok);
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_TRUE(pictures[0].floating);
    const TShape& shape = *pictures[0].shape;
    EXPECT_EQ(shape.Props.WrapKind, wkSquare);
    EXPECT_EQ(shape.Props.WrapSide, wsRight);
    // Both rectangles are kept apart: the one relative to the anchor in the properties, the one
    // relative to the page in the shape itself.
    EXPECT_EQ(shape.Props.PositionRect, (TRect { 100, 200, 1600, 950 }));
    EXPECT_EQ(shape.PageRect, (TRect { 1540, 1640, 3040, 2390 }));
    EXPECT_EQ(shape.Props.GetProp(spPosH), 2);
    EXPECT_EQ(test::DataFileBytes(*shape.Graphic), png);
    EXPECT_EQ(shape.Props.NaturalWidth, 1500);
    // The anchor is an empty mark between the text before and after; the result picture is not read.
    EXPECT_EQ(test::ParTexts(*loaded.doc), std::vector<std::string> { "beforeafter" });
    ASSERT_EQ(loaded.doc->Shapes.size(), 1u);
    const TField* anchor = nullptr;
    for (const auto& mark : loaded.doc->Marks)
        if (mark->Kind == mkShapeAnchor)
            anchor = mark.get();
    ASSERT_NE(anchor, nullptr);
    // The mark finds its shape by handle, so text and shape list stay connected only while the two
    // agree.
    EXPECT_EQ(anchor->DataValue, shape.Handle());
}

TEST_F(RtfPictures, TightWrappingKeepsTheWrapPolygonAndTheDrawingOrder)
{
    const std::vector<uint8_t> png = test::PatternPng(2, 2);
    // The value starts with two numbers, 8 and the count of points, and then lists the points;
    // only the three pairs become vertices.
    const std::string polygon = "{\\sp{\\sn pWrapPolygonVertices}{\\sv 8;3;(0,0);(21600,0);(0,21600)}}";
    auto loaded
        = LoadMemory(Rtf(FloatingShape("\\shpwr4\\shpz7", polygon, png)
                         + FloatingShape("\\shpwr3\\shpz2", "{\\sp{\\sn fBehindDocument}{\\sv 1}}", png)),
            0);
    ASSERT_TRUE(loaded.ok);
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 2u);
    const TShapeProps& tight = pictures[0].shape->Props;
    EXPECT_EQ(tight.WrapKind, wkTight);
    EXPECT_EQ(tight.WrapPolygon, (std::vector<TPolygonPoint> { { 0, 0 }, { 21600, 0 }, { 0, 21600 } }));
    const TShapeProps& behind = pictures[1].shape->Props;
    EXPECT_EQ(behind.WrapKind, wkNone);
    EXPECT_EQ(behind.GetProp(spBehindDocument), 1);
    // The shape with \shpz7 comes first in the text and the one with \shpz2 second, so an order
    // taken from the text would fail here. Only the relation is checked, since the stored numbers
    // need not equal those in the file.
    EXPECT_GT(tight.ZOrder, behind.ZOrder);
}

TEST_F(RtfPictures, UnknownPropertyValueIsSkippedWhole)
{
    const std::vector<uint8_t> png = test::PatternPng(2, 2);
    // The unknown value holds a picture, text and a nested group. The reader has to skip to the
    // brace that closes the value; stopping at an inner one would let the text into the paragraph
    // or miss the pib picture that follows.
    auto loaded = LoadMemory(Rtf("a"
                                 + FloatingShape("\\shpwr3",
                                     "{\\sp{\\sn fUnknownThing}{\\sv {\\pict\\pngblip\\picwgoal9\\pichgoal9 "
                                         + HexText(png) + "} text {\\b bold}}}",
                                     png)
                                 + "b"),
        0);
    ASSERT_TRUE(loaded.ok);
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_TRUE(pictures[0].floating);
    EXPECT_EQ(pictures[0].shape->Props.WrapKind, wkNone);
    EXPECT_EQ(test::ParTexts(*loaded.doc), std::vector<std::string> { "ab" });
}

TEST_F(RtfPictures, TextBoxTextIsReadIntoTheBodyAndTheBoxIsDropped)
{
    const std::vector<uint8_t> png = test::PatternPng(2, 2);
    auto loaded = LoadMemory(Rtf("a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}"
                                 "{\\shptxt \\pard in box\\par {\\pict\\pngblip\\picwgoal30\\pichgoal30 "
                                 + HexText(png) + "}}}}b"),
        0);
    ASSERT_TRUE(loaded.ok);
    // The \par inside the box ends the paragraph begun by "a", so the box text joins what stands
    // before it, and the picture joins the "b" after it.
    EXPECT_EQ(test::ParTexts(*loaded.doc), (std::vector<std::string> { "ain box<2>", "<10>b" }));
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_FALSE(pictures[0].floating);
}

TEST_F(RtfPictures, TextOfOtherDrawingShapesIsKeptToo)
{
    auto loaded
        = LoadMemory(Rtf("a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 100}}{\\shptxt caption}}}b"), 0);
    ASSERT_TRUE(loaded.ok);
    // With no \par in the shape's text, it runs together with the text on both sides.
    EXPECT_EQ(test::ParTexts(*loaded.doc), std::vector<std::string> { "acaptionb" });
    EXPECT_TRUE(loaded.doc->Shapes.empty());
}

// Where shapes cannot float (in notes) and in the older "do" form, the text a drawn shape holds is
// still read where the shape stands.
struct TShapeTextCase {
    // Used as the test's name; letters and digits only.
    const char* name;
    const char* body;
    // The whole text of the document, notes included: the footnote's paragraphs come after those
    // of the body.
    std::vector<std::string> pars;
};

class RtfShapeText : public RtfPictures, public ::testing::WithParamInterface<TShapeTextCase> { };

TEST_P(RtfShapeText, TextStaysWhereTheShapeStands)
{
    auto loaded = LoadMemory(Rtf(GetParam().body), 0);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(test::ParTexts(*loaded.doc), GetParam().pars);
    // The text is kept but the shape that held it must not stay registered.
    EXPECT_TRUE(loaded.doc->Shapes.empty());
}

// In the footnote the box splits the note into two paragraphs, "n boxed" and " end". A line object
// holds no text and vanishes without a trace. The last case repeats the box text in its result
// group, as a copy for older readers, and the text must arrive once.
INSTANTIATE_TEST_SUITE_P(Shapes, RtfShapeText,
    ::testing::Values(TShapeTextCase { "TextBoxInFootnote",
                          "a{\\footnote\\pard n {\\shp{\\*\\shpinst\\shpwr2{\\sp{\\sn shapeType}{\\sv 202}}"
                          "{\\shptxt \\pard boxed\\par}}} end}b",
                          { "ab", "n boxed<2>", " end<2>" } },
        TShapeTextCase { "DrawingObjectTextBox",
            "a{\\*\\do\\dobxcolumn\\dobypara\\dptxbx{\\dptxbxtext\\pard old box\\par}"
            "\\dpx0\\dpy0\\dpxsize1440\\dpysize1440}b",
            { "aold box<2>", "b" } },
        TShapeTextCase { "DrawingObjectLineHasNoText",
            "a{\\*\\do\\dobxcolumn\\dobypara\\dpline\\dpptx0\\dppty0\\dpptx1440\\dppty0}b", { "ab" } },
        TShapeTextCase { "ResultOfAShapeIsNotReadTwice",
            "a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt \\pard boxed\\par}}"
            "{\\shprslt{\\*\\do\\dptxbx{\\dptxbxtext\\pard boxed\\par}}}}b",
            { "aboxed<2>", "b" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RtfPictures, TextOfAPictureShapeIsSkipped)
{
    // Type 75 is a picture frame, whose text is dropped, unlike the text of types 100 and 202
    // above. It has no picture either, so nothing is left between a and b.
    auto loaded
        = LoadMemory(Rtf("a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 75}}{\\shptxt hidden}}}b"), 0);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(test::ParTexts(*loaded.doc), std::vector<std::string> { "ab" });
}

// Loads RTF as a paste into a note: shapes cannot float there.
test::TLoaded LoadIntoNote(const std::string& rtf)
{
    test::TLoaded loaded;
    loaded.doc = NewDocWithoutForm();
    // The flag has to be set before the load, as it describes the place the text goes to; the RTF
    // itself holds no note.
    loaded.doc->SetFlag(TModeFlag::PasteIntoNote, true);
    TMemory block(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()));
    loaded.options.Source = 1;
    loaded.options.Format = 0;
    loaded.options.Block = &block;
    loaded.ok = LoadDocument(*loaded.doc, loaded.options, DefaultLoadFlags(*loaded.doc));
    // The options are returned to the caller, but the block is a local of this function, so the
    // pointer would dangle after the return.
    loaded.options.Block = nullptr;
    return loaded;
}

TEST_F(RtfPictures, FloatingPictureInANoteTargetBecomesInline)
{
    const std::vector<uint8_t> png = test::PatternPng(10, 5);
    // The file asks for wrapping around the picture, and the note overrules it. The known and the
    // unknown property have to be read past to reach the picture that follows them.
    auto loaded = LoadIntoNote(Rtf("a"
        + FloatingShape("\\shpwr2", "{\\sp{\\sn wzDescription}{\\sv lost}}{\\sp{\\sn unknown}{\\sv x}}", png)
        + "b"));
    ASSERT_TRUE(loaded.ok);
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_FALSE(pictures[0].floating);
    EXPECT_EQ(pictures[0].shape->Props.WrapKind, wkInline);
    EXPECT_EQ(test::DataFileBytes(*pictures[0].shape->Graphic), png);
    EXPECT_EQ(test::ParText(*loaded.doc->ParAt(0)), "a<10>b");
}

// Floating shapes are not allowed in notes: the picture stays in the note's text.
TEST_F(RtfPictures, FloatingPictureInAFootnoteBecomesInline)
{
    const std::vector<uint8_t> png = test::PatternPng(10, 5);
    auto loaded = LoadMemory(Rtf("a{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} note "
                                 + FloatingShape("\\shpwr2", "", png) + "}b"),
        0);
    ASSERT_TRUE(loaded.ok);
    const auto pictures = PicturesInText(*loaded.doc);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_FALSE(pictures[0].floating);
    // The paragraph index shows that the picture is in the note's own text and was not moved to
    // the body paragraph with the reference.
    EXPECT_TRUE(loaded.doc->IsNotePar(pictures[0].par));
}

TEST_F(RtfPictures, ListPicturesGoToPictureBulletsNotToTheText)
{
    const std::vector<uint8_t> png = test::PatternPng(4, 4);
    auto loaded = LoadMemory(
        Rtf("{\\*\\listtable{\\*\\listpicture{\\*\\shppict{\\pict\\pngblip\\picwgoal60\\pichgoal60 "
            + HexText(png)
            + "}}}{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\levelstartat1\\levelpicture0"
              "{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}}\\listid7}}"
              "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
              "\\pard\\ls1 item\\par"),
        0);
    ASSERT_TRUE(loaded.ok);
    EXPECT_TRUE(PicturesInText(*loaded.doc).empty());
    // The bullet picture is registered like any other shape, but no text position refers to it;
    // the list level holds its handle instead.
    ASSERT_EQ(loaded.doc->Shapes.size(), 1u);
    ASSERT_FALSE(loaded.doc->Lists.empty());
    EXPECT_EQ(loaded.doc->Lists.front()->Levels[0].PictureBullet, loaded.doc->Shapes.front()->Handle());
}

TEST_F(RtfPictures, AssignFromRtfTakesTheHorizontalRuleProperties)
{
    TShapeProps props;
    // The properties come in two strings and values from both have to arrive. The rectangle type
    // is in neither; it follows from the rule property.
    EXPECT_TRUE(props.AssignFromRtf("{\\sp{\\sn fHorizRule}{\\sv 1}}",
        "{\\sp{\\sn pctHR}{\\sv 750}}"
        "{\\sp{\\sn alignHR}{\\sv 2}}"));
    EXPECT_EQ(props.GetProp(spHorizRule), 1);
    EXPECT_EQ(props.GetProp(spPctHR), 750);
    EXPECT_EQ(props.GetProp(spAlignHR), 2);
    EXPECT_EQ(props.GetProp(spShapeType), kShapeTypeRectangle);
    TShapeProps untouched;
    untouched.SetProp(spPosH, 3);
    // Without fHorizRule the call returns false and must leave the object as it was: the position
    // stays 3 and does not become 1.
    EXPECT_FALSE(untouched.AssignFromRtf("{\\sp{\\sn posh}{\\sv 1}}", ""));
    EXPECT_EQ(untouched.GetProp(spPosH), 3);
}

TEST_F(RtfPictures, PicturesNestedInTheirOwnPropertiesAreBounded)
{
    std::string rtf = "{\\rtf1 a";
    // Each round leaves four groups open and puts the next picture inside the value of the one
    // before, so 3000 rounds nest 12000 groups. The load has to end normally without running out
    // of stack, and the "b" at the bottom is lost with the pictures around it.
    for (int i = 0; i < 3000; ++i)
        rtf += "{\\pict{\\*\\picprop{\\sp{\\sn pib}{\\sv ";
    rtf += "b";
    auto loaded = LoadMemory(rtf, 0);
    ASSERT_TRUE(loaded.ok);
    EXPECT_TRUE(loaded.doc->Shapes.empty());
    EXPECT_EQ(test::ParTexts(*loaded.doc).front(), "a");
}

struct PolygonCase {
    const char* name;
    const char* value;
    // In the order of the text; an empty list means that no complete pair was found.
    std::vector<TPolygonPoint> points;
};

class WrapPolygonText : public ::testing::TestWithParam<PolygonCase> { };

TEST_P(WrapPolygonText, GivesVertices)
{
    EXPECT_EQ(ParseWrapPolygonVertices(GetParam().value), GetParam().points);
}

// The count in the text is not enforced: the incomplete case announces four points and gives one.
// A pair is dropped when it has a single number, a letter or no closing bracket. Negative values,
// values above 21600 and a last point equal to the first are kept as written.
INSTANTIATE_TEST_SUITE_P(Cases, WrapPolygonText,
    ::testing::Values(PolygonCase { "CountsThenThreePairs", "8;3;(0,0);(21600,0);(0,21600)",
                          { { 0, 0 }, { 21600, 0 }, { 0, 21600 } } },
        PolygonCase { "NegativeAndOutside", "8;2;(-5,21700);(3, 4)", { { -5, 21700 }, { 3, 4 } } },
        PolygonCase {
            "ClosedOutline", "8;4;(0,0);(9,0);(0,9);(0,0)", { { 0, 0 }, { 9, 0 }, { 0, 9 }, { 0, 0 } } },
        PolygonCase { "IncompletePairsAreLeftOut", "8;4;(1,2);(3);(x,4);(5,6", { { 1, 2 } } },
        PolygonCase { "NoPairs", "8;0", {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShapePropValue, ParsesDecimalIntegersOnly)
{
    int32_t v = 0;
    EXPECT_TRUE(ParseShapePropValue(" -12 ", v));
    EXPECT_EQ(v, -12);
    // The accepted range joins the signed and the unsigned 32-bit numbers, since colours are
    // written unsigned. 4294967295 has all bits set and is stored as -1.
    EXPECT_TRUE(ParseShapePropValue("4294967295", v));
    EXPECT_EQ(v, -1);
    // The two large numbers lie one step outside the range at either end. Blanks are accepted
    // around a number, as in " -12 ", but not inside it.
    for (const char* bad : { "", "-", "12a", "1 2", "4294967296", "0x10", "-2147483649" })
        EXPECT_FALSE(ParseShapePropValue(bad, v)) << bad;
}

} // namespace
} // namespace vel
