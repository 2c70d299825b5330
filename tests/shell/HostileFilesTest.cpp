// Hostile and extreme files opened the program's way: written to disk, read through the load method
// with the engine set up as the program sets it up, then laid out and painted like `doctool render`.
#include "containers/pictures/PngImage.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/paint/view/ViewPainter.h"
#include "document/pictures/Shape.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "platform/graphics/CairoCanvas.h"
#include "shell/Velcore.h"
#include "support/EngineFixture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vel {
namespace {

class HostileFiles : public test::EngineTest {
protected:
    void SetUp() override { test::EngineTest::SetUp(); }

    // Writes the bytes to a file and opens it as a user would (format detected).
    std::unique_ptr<TDoc> Open(const std::string& name, const std::string& bytes)
    {
        const auto file = temp / name;
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        auto doc = NewDocWithForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = file;
        loaded = LoadDocument(*doc, options);
        return doc;
    }

    // Lays out and paints every page onto a raster canvas; answers the number of pages painted.
    static int PaintAllPages(TDoc& doc)
    {
        Paginate(doc, 0, 0x7FFFFFFF);
        int painted = 0;
        for (int32_t i = 0; i < PageCount(doc); ++i) {
            const TRect r = PagePixelRect(doc, i);
            TBitmap bitmap(r.Width(), r.Height());
            TCairoCanvas canvas(bitmap);
            painted += PaintPageImage(doc, i, canvas);
        }
        return painted;
    }

    static std::vector<TShape*> Pictures(TDoc& doc)
    {
        std::vector<TShape*> out;
        for (const auto& par : doc.Pars) {
            TContentReader reader(par->Content);
            TContentItem item;
            while (reader.Next(item))
                if (item.IsCode && item.Entry.Code == pcShape)
                    out.push_back(ShapeOfHandle(item.Entry.Value));
        }
        return out;
    }

    bool loaded = false;
};

std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string out;
    char digits[3];
    for (uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        out += digits;
    }
    return out;
}

// A placeable WMF with a one-unit window and one StretchDIB record: a 2 x 2 red DIB whose header
// declares `declaredWidth` columns, drawn over `units` window widths with a raster operation that
// combines it with the page. `dib`, when given, is drawn instead.
std::vector<uint8_t> StretchDibWmf(int32_t declaredWidth, int16_t units, std::vector<uint8_t> dib = {})
{
    const bool ownDib = dib.empty();
    auto put16 = [](std::vector<uint8_t>& b, uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto put32 = [&](std::vector<uint8_t>& b, uint32_t v) {
        put16(b, v & 0xFFFF);
        put16(b, v >> 16);
    };
    if (ownDib) {
        for (uint32_t v : { 40u, uint32_t(declaredWidth), 2u })
            put32(dib, v);
        put16(dib, 1);
        put16(dib, 24);
        for (int i = 0; i < 6; ++i)
            put32(dib, 0);
        for (int row = 0; row < 2; ++row)
            dib.insert(dib.end(), { 0, 0, 0xFF, 0, 0, 0xFF, 0, 0 });
    }
    std::vector<uint8_t> record;
    const uint32_t rop = 0x008800C6; // source AND destination
    const uint16_t words[]
        = { uint16_t(rop), uint16_t(rop >> 16), 0, 2, 2, 0, 0, uint16_t(units), uint16_t(units), 0, 0 };
    put32(record, uint32_t(3 + std::size(words) + dib.size() / 2));
    put16(record, 0x0F43);
    for (uint16_t w : words)
        put16(record, w);
    record.insert(record.end(), dib.begin(), dib.end());

    std::vector<uint8_t> out;
    const uint16_t placeable[10] = { 0xCDD7, 0x9AC6, 0, 0, 0, 1, 1, 1, 0, 0 };
    uint16_t sum = 0;
    for (uint16_t w : placeable) {
        put16(out, w);
        sum ^= w;
    }
    put16(out, sum);
    put16(out, 1);
    put16(out, 9);
    put16(out, 0x300);
    put32(out, uint32_t(9 + record.size() / 2 + 3));
    put16(out, 0);
    put32(out, uint32_t(record.size() / 2));
    put16(out, 0);
    out.insert(out.end(), record.begin(), record.end());
    for (uint8_t b : { 3, 0, 0, 0, 0, 0 }) // end of file
        out.push_back(b);
    return out;
}

std::string PictureRtf(const std::vector<uint8_t>& wmf)
{
    return "{\\rtf1\\ansi Before {\\pict\\wmetafile8\\picw1000\\pich1000\\picwgoal1440\\pichgoal1440 "
        + Hex(wmf) + "} after\\par}";
}

// A picture stretched far beyond the page by a raster operation draws (only its visible part is
// worked out); a picture holding a bitmap beyond the picture limits is drawn as damaged, with its
// reason, and the rest of the page is painted.
TEST_F(HostileFiles, MetafilePicturesWithHugeBitmapsPaint)
{
    auto stretched = Open("stretched.rtf", PictureRtf(StretchDibWmf(2, 32767)));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(Pictures(*stretched).size(), 1u);
    EXPECT_EQ(PaintAllPages(*stretched), 1);
    EXPECT_EQ(Pictures(*stretched)[0]->Graphic->LoadError(), "");

    auto huge = Open("huge.rtf", PictureRtf(StretchDibWmf(20000, 1)));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(Pictures(*huge).size(), 1u);
    EXPECT_EQ(PaintAllPages(*huge), 1);
    EXPECT_EQ(Pictures(*huge)[0]->Graphic->LoadError(),
        "the picture holds a bitmap that is damaged or too large to draw");
}

// A 2 x 2 32-bit DIB whose colour masks are all 0xFFFFFFFF, as a damaged or hostile picture holds.
std::vector<uint8_t> AllOnesBitfieldDib()
{
    std::vector<uint8_t> dib;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dib.push_back(uint8_t(v >> (8 * i)));
    };
    for (uint32_t v : { 40u, 2u, 2u, 0x00200001u, 3u, 16u, 0u, 0u, 0u, 0u })
        put32(v); // planes 1 and 32 bits share one word
    for (int i = 0; i < 3; ++i)
        put32(0xFFFFFFFF);
    for (int i = 0; i < 4; ++i)
        put32(0x80402010);
    return dib;
}

// A bitmap whose bit fields span the whole pixel is painted like any other picture; the page is
// painted once and the program goes on.
TEST_F(HostileFiles, BitmapsWithAllOnesColourMasksPaint)
{
    auto doc = Open("masks.rtf", PictureRtf(StretchDibWmf(2, 1, AllOnesBitfieldDib())));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(Pictures(*doc).size(), 1u);
    EXPECT_EQ(PaintAllPages(*doc), 1);
    EXPECT_EQ(Pictures(*doc)[0]->Graphic->LoadError(), "");
}

// A font table naming 20,000 fonts, of which the text uses two: every entry is registered, the text
// gets the fonts it names, and the system is asked about look-alike faces only for fonts in use.
TEST_F(HostileFiles, HugeFontTablesAskTheSystemOnlyAboutFontsInUse)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl";
    for (int i = 0; i < 20000; ++i)
        rtf += "{\\f" + std::to_string(i) + "\\fswiss Face Number " + std::to_string(i) + ";}";
    rtf += "}\\pard {\\f19999 last} {\\f7 seventh}\\par}";
    auto doc = Open("fonts.rtf", rtf);
    ASSERT_TRUE(loaded);
    TFontManager& fonts = *FontManager();
    for (int i : { 0, 7, 12345, 19999 })
        ASSERT_NE(fonts.FindFont(Utf8ToUtf16("Face Number " + std::to_string(i))), nullptr) << i;
    const TPar& par = *doc->Pars[0];
    EXPECT_EQ(fonts.Font(TFontHandle(par.CharFormatAt(0)[csFont]))->Name, u"Face Number 19999");
    EXPECT_EQ(fonts.Font(TFontHandle(par.CharFormatAt(5)[csFont]))->Name, u"Face Number 7");
    EXPECT_EQ(PaintAllPages(*doc), 1);
    EXPECT_TRUE(fonts.FindFont(u"Face Number 12345")->LookAlikePending);
    EXPECT_FALSE(fonts.FindFont(u"Face Number 7")->LookAlikePending);
}

// A 16 x 16 PNG picture, encoded by the program's own codec.
std::vector<uint8_t> SmallPng()
{
    TRaster raster;
    raster.Allocate(16, 16, TPixelFormat::Rgb24);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            raster.Row32(y)[x] = MakeArgb(255, uint8_t(x * 16), uint8_t(y * 16), 0x80);
    TMemory bytes;
    TPNGImage(raster).SaveToStream(bytes);
    return { bytes.Data(), bytes.Data() + bytes.Size() };
}

std::string PngPictureRtf(const std::vector<uint8_t>& png)
{
    return "{\\pict\\pngblip\\picw16\\pich16\\picwgoal240\\pichgoal240 " + Hex(png) + "}";
}

// The same picture as binary data after "bin".
std::string BinaryPngPictureRtf(const std::vector<uint8_t>& png)
{
    return "{\\pict\\pngblip\\picw16\\pich16\\picwgoal240\\pichgoal240\\bin" + std::to_string(png.size())
        + " " + std::string(png.begin(), png.end()) + "}";
}

// Files cut off at the end or inside a picture open with what is there, and the user is told once
// that the file is damaged, with a line for each kind of damage; a sound file says nothing.
struct TDamageCase {
    const char* name;
    std::string (*rtf)();
    std::vector<std::string> paragraphs;
    std::vector<const char*> lines; // the damage lines the message must hold
};

class DamagedFiles : public HostileFiles, public ::testing::WithParamInterface<TDamageCase> { };

TEST_P(DamagedFiles, OpenWithWhatIsThereAndSayOnceThatTheyAreDamaged)
{
    const TDamageCase& c = GetParam();
    auto doc = Open("damaged.rtf", c.rtf());
    ASSERT_TRUE(loaded);
    std::vector<std::string> texts;
    for (const auto& par : doc->Pars) {
        std::u16string text;
        TParText chars(*par);
        for (int32_t i = 0; i < par->CharCount; ++i) {
            if (chars[size_t(i)] == scObject)
                text += u"<pic>";
            else if (chars[size_t(i)] >= 0x20)
                text += chars[size_t(i)];
        }
        texts.push_back(Utf16ToUtf8(text));
    }
    EXPECT_EQ(texts, c.paragraphs);
    EXPECT_EQ(PaintAllPages(*doc), 1);
    if (c.lines.empty()) {
        EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;
        return;
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    const TMessageBoxRequest& shown = messages.shown[0];
    EXPECT_EQ(shown.kind, TMessageKind::Warning);
    EXPECT_EQ(shown.text.rfind("Document \"" + (temp / "damaged.rtf").string()
                      + "\" is damaged. Velmoria opened what could be read.",
                  0),
        0u)
        << shown.text;
    for (const char* line : c.lines)
        EXPECT_NE(shown.text.find(std::string("\r\r") + line), std::string::npos) << shown.text;
    EXPECT_EQ(std::count(shown.text.begin(), shown.text.end(), '\r'), std::ptrdiff_t(2 * c.lines.size()));
}

constexpr const char* kEndsEarly = "The file ends before the document does: its last part is missing.";
constexpr const char* kPictureCut = "A picture in it is cut off and shows only the part that is there.";
constexpr const char* kBinaryBeyond
    = "A block of binary data in it claims more bytes than the rest of the file holds.";

INSTANTIATE_TEST_SUITE_P(Files, DamagedFiles,
    ::testing::Values(
        TDamageCase { "Sound",
            [] { return "{\\rtf1\\ansi First\\par Picture " + PngPictureRtf(SmallPng()) + "\\par}"; },
            { "First", "Picture <pic>" }, {} },
        TDamageCase { "CutOffInsideAGroup",
            [] { return std::string("{\\rtf1\\ansi First\\par Second {\\b bold"); },
            { "First", "Second bold" }, { kEndsEarly } },
        TDamageCase { "CutOffInsideAPicture",
            [] {
                const std::string whole = "{\\rtf1\\ansi First\\par Picture " + PngPictureRtf(SmallPng());
                return whole.substr(0, whole.size() - 40);
            },
            { "First", "Picture <pic>" }, { kEndsEarly, kPictureCut } },
        TDamageCase { "PictureCutOffInAClosedGroup",
            [] {
                std::vector<uint8_t> png = SmallPng();
                png.resize(png.size() - 20);
                return "{\\rtf1\\ansi First\\par Picture " + PngPictureRtf(png) + "\\par}";
            },
            { "First", "Picture <pic>" }, { kPictureCut } },
        TDamageCase { "BinaryPictureWhole",
            [] { return "{\\rtf1\\ansi First\\par Picture " + BinaryPngPictureRtf(SmallPng()) + "\\par}"; },
            { "First", "Picture <pic>" }, {} },
        TDamageCase { "CutOffInsideBinaryPictureData",
            [] {
                const std::string whole
                    = "{\\rtf1\\ansi First\\par Picture " + BinaryPngPictureRtf(SmallPng());
                return whole.substr(0, whole.size() - 40);
            },
            { "First", "Picture <pic>" }, { kEndsEarly, kPictureCut, kBinaryBeyond } },
        // A wrong binary count followed by the rest of the document: the rest still loads.
        TDamageCase { "ImpossibleBinaryLength",
            [] {
                return std::string(
                    "{\\rtf1\\ansi First\\par {\\*\\objdata\\bin2000000000 }Second\\par Third\\par}");
            },
            { "First", "Second", "Third" }, { kBinaryBeyond } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
