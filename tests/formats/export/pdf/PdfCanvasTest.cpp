// The PDF canvas: the content it writes for text, fills, clips and pictures, the resources and
// objects that come with them, and the links and outline its paint sink takes.
#include "formats/export/pdf/PdfCanvas.h"
#include "containers/pictures/JpegImage.h"
#include "formats/export/pdf/PdfFileReader.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TPdfFileReader;

// The glyph numbers and widths expected below belong to this face, so another font here would
// change them. In it, the basic Latin letters used have their character code less 29 as glyph
// number: "H" is 0x48 and glyph 0x2b.
const char* kPdfCanvasSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Holds a two-page document and a canvas that paints into it. A test paints through the canvas or
// its sink, then Finish() writes the file to memory and parses it into `pdf`, so the checks look
// at finished PDF objects and not at the canvas's own state.
class PdfCanvasTest : public ::testing::Test {
protected:
    PdfCanvasTest()
        : doc(Options(), { { 612, 792 }, { 612, 792 } }, TPdfTimestamp::Now(), {})
        , canvas(doc, 480)
    {
        font.face = LoadFontFace(kPdfCanvasSans, 0);
        font.emPixels = 80; // 12 points at 480 pixels per inch
    }
    static TPDFDoc_Options Options()
    {
        TPDFDoc_Options o;
        // Without the outline flag the outline test would have no entries to rely on; the other
        // tests simply share the option.
        o.Flags = pdfoDialogBits | pdfoOutlines;
        return o;
    }
    // Paints page 0 with `paint`, finishes the file and reads it back.
    template <typename Fn> std::string Page(Fn&& paint)
    {
        // The page in canvas pixels: 612 points / 72 * 480 = 4080 wide, and 792 / 72 * 480 = 5280
        // high.
        canvas.BeginPage(0, 4080, 5280);
        paint();
        canvas.EndPage();
        Finish();
        return pdf->Stream(doc.ContentObjectNumber(0));
    }
    void Finish()
    {
        // Fonts and outline are completed after the last page has ended and before the document is
        // written, so that they cover everything that was painted.
        canvas.FinishFonts();
        doc.FinishOutline();
        pdf = std::make_unique<TPdfFileReader>(doc.WriteToString());
        // ASSERT_EQ needs a function returning void, and it leaves only this function: a caller
        // goes on after a failure, with `pdf` already set.
        ASSERT_EQ(pdf->Error(), "");
    }
    // Advances of a text at the font's own widths.
    std::vector<int32_t> Advances(std::u16string_view text)
    {
        // The font stays selected on the canvas afterwards, so a test that calls this can paint
        // its text without selecting the font again.
        canvas.SelectFont(font);
        std::vector<int32_t> a;
        canvas.MeasureText(text, a);
        return a;
    }

    // The canvas is constructed from the document, so the document must be declared first: members
    // are built in this order and destroyed in reverse.
    TPDFDoc doc;
    TPdfCanvas canvas;
    TFontDesc font;
    // Null until Finish() has run.
    std::unique_ptr<TPdfFileReader> pdf;
};

TEST_F(PdfCanvasTest, BlackTextIsOneRunOfGlyphsInAnEmbeddedSubsetWithItsTextMap)
{
    const std::string content = Page([&] {
        canvas.SelectFont(font);
        canvas.Sink().TextRun(480, 600, TCharFormat {}, u"Hi", {});
    });
    // No colour and no saved state for black text; the glyphs at the font's own advances in one string.
    EXPECT_EQ(content.find("rg"), std::string::npos) << content;
    EXPECT_EQ(content.find("q\n"), std::string::npos) << content;
    // Coordinates on the page run downwards, so the text matrix has -1 as its vertical scale to
    // keep the glyphs upright. Each glyph takes four hex digits: 002b is "H" and 004c is "i".
    EXPECT_NE(content.find("BT\n/F1 80 Tf\n1 0 0 -1 480 600 Tm\n[<002b004c>] TJ\nET\n"), std::string::npos)
        << content;

    // Object 4 is the first page and object 5 the second, numbers that the link and outline tests
    // rely on too. The font is reached as a reader would reach it, from the page through its
    // resources.
    const uint32_t font0
        = TPdfFileReader::Ref(pdf->Body(TPdfFileReader::Ref(pdf->Body(4), "Resources")), "F1");
    const std::string type0 = pdf->Body(font0);
    EXPECT_NE(type0.find("/Encoding/Identity-H/Subtype/Type0"), std::string::npos) << type0;
    EXPECT_NE(type0.find("+LiberationSans/"), std::string::npos);
    EXPECT_EQ(type0.find("/BaseFont/"), 2u);
    // The body opens with "<<", and "/BaseFont/" takes ten characters from index 2, so the tag
    // fills 12 to 17 and the plus sign comes at 18.
    EXPECT_EQ(type0[18], '+'); // a six-letter subset tag
    // This map leads from glyph numbers back to characters, which is what copying and searching
    // the text depend on.
    const std::string cmap = pdf->Stream(TPdfFileReader::Ref(type0, "ToUnicode"));
    EXPECT_NE(cmap.find("<002b> <0048>\n<004c> <0069>"), std::string::npos) << cmap;
    const uint32_t descriptor = pdf->Find("/Type/FontDescriptor");
    EXPECT_NE(pdf->Body(descriptor).find("/Flags 32"), std::string::npos);
    const uint32_t file = TPdfFileReader::Ref(pdf->Body(descriptor), "FontFile2");
    EXPECT_NE(pdf->Body(file).find("/Length1 "), std::string::npos);
    // The font file is a stream, and PDF does not allow streams inside object streams.
    EXPECT_FALSE(pdf->InObjectStream(file));
}

TEST_F(PdfCanvasTest, CharactersTheFaceLacksKeepTheirTextAsAMarkedSpan)
{
    const std::string content = Page([&] {
        canvas.SelectFont(font);
        canvas.Sink().TextRun(480, 600, TCharFormat {}, u"a\u4E16\u754Cb", {});
    });
    // Only the stretch of missing glyphs gets the replacement text; the pen goes on across the pieces.
    EXPECT_NE(
        content.find("[<0044>] TJ\n/Span<</ActualText(\xFE\xFF\x4E\x16\x75\x4C)>>BDC\n["), std::string::npos)
        << content;
    // Two missing characters give glyph 0 twice in one string. The check starts at the string and
    // not at its bracket, which leaves room for a pen adjustment before it.
    EXPECT_NE(content.find("<00000000>] TJ\nEMC\n[<0045>] TJ\nET\n"), std::string::npos) << content;
}

TEST(PdfCanvasPdfA, ShowsNoMissingGlyphButKeepsTheText)
{
    TPDFDoc_Options options;
    // PDF/A does not let a page show the missing-glyph shape, so this test needs a document with
    // its own options instead of the fixture's.
    options.Flags = pdfoDialogBits | pdfoPdfA;
    TPDFDoc doc(options, { { 612, 792 } }, TPdfTimestamp::Now(), {});
    TPdfCanvas canvas(doc, 480);
    TFontDesc font;
    font.face = LoadFontFace(kPdfCanvasSans, 0);
    font.emPixels = 80;
    canvas.BeginPage(0, 4080, 5280);
    canvas.SelectFont(font);
    const std::vector<int32_t> advances { 40, 80, 40 };
    canvas.Sink().TextRun(480, 600, TCharFormat {}, u"a\u4E16b", advances);
    canvas.EndPage();
    canvas.FinishFonts();
    test::TPdfFileReader pdf(doc.WriteToString());
    ASSERT_EQ(pdf.Error(), "");
    const std::string content = pdf.Stream(doc.ContentObjectNumber(0));
    // Glyph 0 would show up as a string starting with four zeros. The marked span must still be
    // there, with the character as UTF-16 after its byte order mark.
    EXPECT_EQ(content.find("<0000"), std::string::npos) << content;
    // The pen skips the 80 pixels of the missing character (1000/1000 em at 80 pixels).
    EXPECT_NE(content.find("/Span<</ActualText(\xFE\xFF\x4E\x16)>>BDC\n["), std::string::npos) << content;
    EXPECT_NE(content.find("] TJ\nEMC\n[<0045>] TJ"), std::string::npos) << content;
}

TEST_F(PdfCanvasTest, TextIsPlacedWhereTheLayoutPutItNotWhereTheFontWould)
{
    const std::string content = Page([&] {
        // Advances() also selects the font for the run below.
        std::vector<int32_t> advances = Advances(u"AV");
        advances[0] -= 10; // kerned by the layout
        canvas.Sink().TextRun(480, 600, TCharFormat {}, u"AV", advances);
    });
    // "A" is 667/1000 em, measured as 53 of 80 pixels; the layout moved "V" to 43 pixels, which are
    // 537.5/1000 em: the pen is 129.5 thousandths ahead and moves back.
    EXPECT_NE(content.find("[<0024>130<0039>] TJ"), std::string::npos) << content;
}

TEST_F(PdfCanvasTest, SyntheticBoldStrokesTheGlyphsInTheirColourInsideASavedState)
{
    // Page() runs the lambda after this line, so the first SelectFont sees the bold font; the flag
    // is cleared inside the lambda for the second run.
    font.syntheticBold = true;
    const std::string content = Page([&] {
        canvas.SelectFont(font);
        canvas.SetTextColor(RGBColor(255, 0, 0));
        canvas.Sink().TextRun(480, 600, TCharFormat {}, u"B", {});
        canvas.SetTextColor(0);
        font.syntheticBold = false;
        canvas.SelectFont(font);
        canvas.Sink().TextRun(480, 700, TCharFormat {}, u"b", {});
    });
    // Width: the size in points / 30, in pixels here: 80 / 30.
    EXPECT_NE(content.find("q\n1 0 0 rg\n1 0 0 RG\n2.667 w\nBT\n2 Tr\n"), std::string::npos) << content;
    // The state is restored after the run: the next black run sets its colour again, fill mode too.
    EXPECT_NE(content.find("ET\nQ\nBT\n/F1"), std::string::npos) << content;
}

TEST_F(PdfCanvasTest, FillsAndTheSinksLineClipsBecomePaths)
{
    const std::string content = Page([&] {
        canvas.Sink().BeginClip({ 10, 20, 110, 70 });
        canvas.Sink().FillRect({ 0, 0, 50, 50 }, RGBColor(0, 0, 255));
        canvas.Sink().EndClip();
        canvas.FillRect({ 5, 5, 6, 6 }, TColor(RGBColor(0, 0, 255)));
    });
    // The clip is given by its edges and written as origin and size: 10, 20, 110, 70 becomes 10 20
    // 100 50. Q drops the blue along with the clip, so the second fill has to set the same colour
    // again.
    EXPECT_NE(
        content.find(
            "q\n10 20 100 50 re\nW n\n0 0 1 rg\n0 0 m\n50 0 l\n50 50 l\n0 50 l\nh\nf*\nQ\n0 0 1 rg\n5 5 m"),
        std::string::npos)
        << content;
}

TEST_F(PdfCanvasTest, GradientsHatchesAndWavesBecomeShadingsPatternsAndStrokes)
{
    const std::string content = Page([&] {
        canvas.GradientFillRect({ 0, 0, 100, 50 }, RGBColor(255, 0, 0), RGBColor(0, 0, 255), false);
        TBrush hatch;
        hatch.style = TBrushStyle::Hatched;
        hatch.hatch = THatchStyle::Cross;
        hatch.color = RGBColor(0, 128, 0);
        // Must come before the fill, since the background mode decides whether the hatch cell gets
        // a filled rectangle behind its lines.
        canvas.SetBkMode(TBkMode::Transparent);
        canvas.FillRect({ 0, 100, 80, 180 }, hatch);
        canvas.Sink().Wave(0, 60, 300, 5, 20, 4, RGBColor(255, 0, 0));
    });
    EXPECT_NE(content.find("q\n0 0 100 50 re W n /Sh1 sh\nQ\n"), std::string::npos) << content;
    const uint32_t shading = pdf->Find("/ShadingType 2");
    // The axis runs from x = 0 to x = 100 at one height, so red on the left turns into blue on the
    // right.
    EXPECT_NE(pdf->Body(shading).find(
                  "/Coords[0 0 100 0]/Function<</FunctionType 2/Domain[0 1]/C0[1 0 0]/C1[0 0 1]/N 1>>"),
        std::string::npos)
        << pdf->Body(shading);
    EXPECT_NE(content.find("/Pattern cs /P1 scn\n0 100 m"), std::string::npos) << content;
    const uint32_t pattern = pdf->Find("/PatternType 1");
    EXPECT_NE(pdf->Stream(pattern).find("l S"), std::string::npos);
    EXPECT_EQ(pdf->Stream(pattern).find("re f"), std::string::npos); // transparent: no background
    // The wave: a red zigzag stroked four pixels wide.
    EXPECT_NE(content.find("4 w\n"), std::string::npos) << content;
    EXPECT_NE(content.find("1 0 0 RG\n0 300 m\n"), std::string::npos) << content;
}

TEST_F(PdfCanvasTest, TheSameJpegOrPixelsDrawnAgainAreStoredOnce)
{
    TRaster raster;
    raster.Allocate(8, 4, TPixelFormat::Argb32);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            raster.Row32(y)[x] = MakeArgb(255, uint8_t(x * 30), uint8_t(y * 60), 90);
    const std::vector<uint8_t> jpeg = EncodeJpeg(raster, 90);
    TBitmap bitmap(3, 2, true);
    // The alpha cannot stay in the RGB picture, so it is expected as a separate grey image of the
    // same size, counted as a mask below.
    bitmap.Fill(0x80402010); // half transparent
    canvas.BeginPage(0, 4080, 5280);
    EXPECT_TRUE(canvas.DrawJpeg(jpeg, { 0, 0, 80, 40 }));
    EXPECT_TRUE(canvas.DrawJpeg(jpeg, { 100, 0, 180, 40 }));
    canvas.DrawBitmap(bitmap, { 0, 0, 3, 2 }, { 0, 100, 30, 120 });
    canvas.EndPage();
    canvas.BeginPage(1, 4080, 5280);
    // Drawing again on the second page shows that pictures are shared across the whole document
    // and not just within one page.
    EXPECT_TRUE(canvas.DrawJpeg(jpeg, { 0, 0, 80, 40 }));
    canvas.DrawBitmap(bitmap, { 0, 0, 3, 2 }, { 0, 100, 30, 120 });
    canvas.EndPage();
    Finish();
    int jpegs = 0, pictures = 0, masks = 0;
    for (uint32_t n : pdf->Numbers()) {
        const std::string body = pdf->Body(n);
        jpegs += body.find("/Filter/DCTDecode/Width 8/Height 4") != std::string::npos;
        pictures += body.find("/ColorSpace/DeviceRGB/Width 3/Height 2") != std::string::npos;
        masks += body.find("/ColorSpace/DeviceGray/Width 3/Height 2") != std::string::npos;
        if (body.find("/DCTDecode") != std::string::npos) {
            // The JPEG has to be stored byte for byte as given, not decoded and compressed again.
            EXPECT_EQ(pdf->Stream(n), std::string(jpeg.begin(), jpeg.end()));
        }
    }
    EXPECT_EQ(jpegs, 1);
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(masks, 1);
    // Placed through the image's unit square: top row at the rectangle's top.
    EXPECT_NE(pdf->Stream(doc.ContentObjectNumber(0)).find("q\n80 0 0 -40 100 40 cm\n/Img1 Do\nQ\n"),
        std::string::npos);
}

TEST_F(PdfCanvasTest, LinksGoOnlyToWebMailFileAddressesOrPlacesInTheDocument)
{
    canvas.BeginPage(0, 4080, 5280);
    auto link = [&](TPdfLinkTarget::TKind kind, std::string uri) {
        TPdfLinkAnnotation a;
        // The rectangle is in points counted from the bottom of the page, given as left, right,
        // top and bottom, while the target's Top is in pixels from the top.
        a.Rect = TPdfRect::FromEdges(72, 144, 700, 690);
        a.Target.Kind = kind;
        a.Target.Uri = std::move(uri);
        a.Target.Page = 1;
        a.Target.Top = 480; // one inch down
        canvas.Sink().LinkAnnotation(a);
    };
    link(TPdfLinkTarget::UriAction, "https://example.org/a(b");
    link(TPdfLinkTarget::UriAction, "javascript:alert(1)");
    link(TPdfLinkTarget::UriAction, "data:text/html,x");
    link(TPdfLinkTarget::GoTo, "");
    canvas.EndPage();
    Finish();
    const uint32_t annots = TPdfFileReader::Ref(pdf->Body(4), "Annots");
    const std::string list = pdf->Body(annots);
    // Each reference in the array contributes one "R", so two of the four links survive: the web
    // address and the jump. The script and data addresses leave no annotation at all.
    ASSERT_EQ(std::count(list.begin(), list.end(), 'R'), 2) << list;
    // Skips the opening bracket to read the first object number, which belongs to the web link
    // because annotations keep the order they were added in.
    const std::string uri = pdf->Body(uint32_t(std::atoi(list.c_str() + 1)));
    EXPECT_EQ(uri,
        "<</A<</S/URI/URI(https://example.org/a\\(b)>>/Border[0 0 0]/Subtype/Link/Type/Annot/F 4"
        "/Rect[72 690 144 700]>>");
    const uint32_t goTo = pdf->Find("/S/GoTo");
    // Page index 1 is object 5, although this test never paints it. One inch down is 72 points,
    // and 792 - 72 = 720.
    EXPECT_NE(pdf->Body(goTo).find("/D[5 0 R /XYZ null 720 0]"), std::string::npos) << pdf->Body(goTo);
    for (uint32_t n : pdf->Numbers())
        EXPECT_EQ(pdf->Body(n).find("/Launch"), std::string::npos);
}

TEST_F(PdfCanvasTest, OutlineEntriesRememberTheirLevelForThePainter)
{
    canvas.BeginPage(0, 4080, 5280);
    canvas.Sink().OutlineEntry(0, u"One", 0, 960);
    EXPECT_EQ(canvas.Sink().LastOutlineLevel, 0);
    canvas.Sink().OutlineEntry(1, u"One.one", 0, 1440);
    // The level must follow the latest entry, so it changes from 0 to 1 here.
    EXPECT_EQ(canvas.Sink().LastOutlineLevel, 1);
    canvas.EndPage();
    Finish();
    const uint32_t root = TPdfFileReader::Ref(pdf->Body(1), "Outlines");
    const uint32_t one = TPdfFileReader::Ref(pdf->Body(root), "First");
    // 960 pixels at 480 per inch are two inches from the top of a 792-point page.
    EXPECT_NE(pdf->Body(one).find("/Dest[4 0 R /XYZ null 648 0]"), std::string::npos) << pdf->Body(one);
}

TEST(PdfLinks, AllowWebMailAndFileSchemesOnly)
{
    // The scheme is compared without regard to case, as the capital HTTPS shows.
    for (const char* ok :
        { "http://a", "HTTPS://a", "mailto:ann@example.org", "ftp://a", "file:///home/a.doc" })
        EXPECT_TRUE(IsAllowedLinkScheme(ok)) << ok;
    // Text without a scheme and the empty string are refused as well, not treated as relative
    // addresses.
    for (const char* bad : { "javascript:x", "data:x", "vbscript:x", "ms-settings:", "no scheme", "" })
        EXPECT_FALSE(IsAllowedLinkScheme(bad)) << bad;
}

} // namespace
} // namespace vel
