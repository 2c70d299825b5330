// Pictures of the HTML import: "data:" addresses, files beside the page the user opened (and nowhere
// else), downloads only when allowed, sizes, floats and the room for text.
#include "containers/pictures/PngImage.h"
#include "document/fields/Field.h"
#include "document/pictures/Shape.h"
#include "formats/import/html/HtmlTestSupport.h"
#include "platform/Memory.h"
#include "services/numbers/Base64.h"
#include "support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

// The pixels are left as Allocate makes them, since the tests look only at sizes and counts. The
// result may hold zero bytes, so the string is built with an explicit length.
std::string PngBytes(int32_t width, int32_t height)
{
    TPNGImage png;
    png.Allocate(width, height, TPixelFormat::Rgb24);
    TMemory stream;
    png.SaveToStream(stream);
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Size());
}

// Packs three bytes into a 24-bit number and writes it as four 6-bit digits. For example "BM",
// 0x42 0x4D, gives n = 0x424D00, the digits 16, 36 and 52 and one padding sign: "Qk0=".
std::string Base64(const std::string& bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to uint8_t comes first because char may be signed: a byte such as 0xFF would
        // otherwise widen with its upper bits set and spoil the other digits.
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            n |= uint8_t(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

// Counts the shapes that really hold a picture. Horizontal rules are shapes too and are left out,
// and the test for Graphic comes first so that a shape without one is never followed further.
int CountPictures(const TDoc& doc)
{
    int count = 0;
    for (const auto& shape : doc.Shapes)
        count += shape->Graphic && shape->Graphic->PictureKind != pkNone && !shape->IsHorizontalRule();
    return count;
}

// Of the four images only the first two make shapes. One address names a text type and the other
// has a body that is not Base64, and neither leaves anything in the paragraph's text.
TEST_F(ImportTest, DataAddressesGiveInlineAndFloatingPictures)
{
    const std::string data = "data:image/png;base64," + Base64(PngBytes(20, 10));
    auto loaded
        = PasteHtml("<p>a<img src=\"" + data + "\" alt=\"first\">b<img style=\"float:right\" width=40 src=\""
            + data + "\"><img src=\"data:text/plain,x\"><img src=\"data:image/png;base64,!!!\"></p>");
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    ASSERT_EQ(doc.Shapes.size(), 2u);
    const TShape& inline_ = *doc.Shapes[0];
    EXPECT_EQ(inline_.Props.WrapKind, wkInline);
    EXPECT_EQ(inline_.Props.ShapeName, u"first");
    // 20 pixels at 15 twips each are 300 twips.
    EXPECT_EQ(inline_.Props.NaturalWidth, 300);
    EXPECT_EQ(inline_.Props.ScaleX, 100);
    const TShape& floating = *doc.Shapes[1];
    EXPECT_EQ(floating.Props.WrapKind, wkSquare);
    EXPECT_EQ(floating.Props.GetProp(spPosH), 3);
    // 40 pixels of a 20-pixel picture: 200 % both ways.
    EXPECT_EQ(floating.Props.ScaleX, 200);
    EXPECT_EQ(floating.Props.ScaleY, 200);
    // An inline picture stands in the text as <pic>, while the floating one leaves only its anchor
    // mark, M7, at the place where it was written.
    EXPECT_EQ(MainText(doc)[0], "a<pic>b[M7]M7<2>");
}

// A BMP file of `width` x `height` pixels at 24 bits, or at 8 bits with a two-colour table.
std::string BmpBytes(int32_t width, int32_t height, int bitCount)
{
    // BMP numbers are little-endian, so the lowest byte goes first: 40 in four bytes is 28 00 00
    // 00 in hexadecimal.
    auto le = [](std::string& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    // BMP rows are padded to whole groups of four bytes. Five pixels at 24 bits are 120 bits, (120
    // + 31) / 32 = 4 groups, so 16 bytes of which the last is padding.
    const uint32_t stride = uint32_t(((width * bitCount + 31) / 32) * 4);
    const uint32_t table = bitCount == 8 ? 2 * 4 : 0;
    // The pixels follow the 14-byte file header, the 40-byte info header and the colour table: at
    // 54 for 24 bits, and at 62 for 8 bits with two colours of four bytes.
    const uint32_t offset = 14 + 40 + table;
    std::string out = "BM";
    // The file size comes before the offset in the header. A 5 x 4 picture at 24 bits has 54 + 16
    // * 4 = 118 bytes.
    le(out, offset + stride * uint32_t(height), 4);
    le(out, 0, 4);
    le(out, offset, 4);
    le(out, 40, 4);
    le(out, uint32_t(width), 4);
    le(out, uint32_t(height), 4);
    le(out, 1, 2);
    le(out, uint32_t(bitCount), 2);
    le(out, 0, 4);
    le(out, stride * uint32_t(height), 4);
    // The resolution is given in pixels per metre, and 2835 is about 72 to the inch. That would
    // make 20 twips a pixel, yet the test below expects 15, so the size must not follow this
    // field.
    le(out, 2835, 4);
    le(out, 2835, 4);
    le(out, bitCount == 8 ? 2 : 0, 4);
    le(out, 0, 4);
    if (bitCount == 8) {
        // Table entries are stored as blue, green, red and a zero byte, so index 0 is red and
        // index 1 is blue.
        le(out, 0x00FF0000, 4);
        le(out, 0x000000FF, 4);
    }
    // The values alternate between 0 and 1, so at 8 bits each one is a valid index into the
    // two-colour table. The padding bytes are filled in the same way.
    for (int32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < stride; ++x)
            out += char((x + uint32_t(y)) & 1);
    return out;
}

// Mixes both formats and both sources, so that a bitmap and a GIF each load from a data address
// and from a file beside the page. The GIF contains zero bytes, which is why its length of 43 is
// passed with it.
TEST_F(ImportTest, BitmapAndGifPicturesLoadFromDataAddressesAndFiles)
{
    // A one-pixel GIF.
    const std::string gif(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00"
        "\x21\xF9\x04\x01\x00\x00\x00\x00\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
        43);
    const fs::path site = temp / "bmp-site";
    fs::create_directories(site);
    WriteBytes(site / "wide.bmp", BmpBytes(6, 3, 24));
    WriteBytes(site / "dot.gif", gif);
    // The last image is the damaged one: it has the "BM" signature, but its 42 bytes are fewer
    // than the 54 that the two headers alone take.
    WriteBytes(site / "page.html",
        "<p><img src=\"data:image/bmp;base64," + Base64(BmpBytes(5, 4, 24))
            + "\"><img src=\"data:image/bmp;base64," + Base64(BmpBytes(7, 2, 8))
            + "\"><img src=\"wide.bmp\"><img src=\"data:image/gif;base64," + Base64(gif)
            + "\"><img src=\"dot.gif\"><img src=\"data:image/bmp;base64,"
            + Base64("BM" + std::string(40, '\xFF')) + "\"></p>");
    auto opened = LoadFile(site / "page.html");
    ASSERT_TRUE(opened.ok);
    // Every picture but the damaged bitmap, each at its pixel size (15 twips a pixel); bitmaps are kept as
    // PNG.
    const TDoc& doc = *opened.doc;
    ASSERT_EQ(CountPictures(doc), 5);
    // The sizes stand in the order of the images on the page, because shape i is compared with
    // entry i. The two GIFs come last and are also expected as PNG.
    const std::pair<int32_t, int32_t> sizes[] = { { 5, 4 }, { 7, 2 }, { 6, 3 }, { 1, 1 }, { 1, 1 } };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(doc.Shapes[i]->Props.NaturalWidth, sizes[i].first * 15);
        EXPECT_EQ(doc.Shapes[i]->Props.NaturalHeight, sizes[i].second * 15);
        EXPECT_EQ(doc.Shapes[i]->Graphic->PictureKind, pkPng);
    }
}

TEST_F(ImportTest, APictureWiderThanTheRoomForTextIsMadeToFit)
{
    const std::string data = "data:image/png;base64," + Base64(PngBytes(2000, 100));
    auto loaded = PasteHtml("<img src=\"" + data + "\">");
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.doc->Shapes.size(), 1u);
    // 2000 pixels are 30000 twips; a paste has 12240 for text: 40.8 %, rounded.
    EXPECT_EQ(loaded.doc->Shapes[0]->Props.ScaleX, 41);
    // The height, 1500 twips, would fit as it is, but it takes the same scale so that the picture
    // keeps its proportions.
    EXPECT_EQ(loaded.doc->Shapes[0]->Props.ScaleY, 41);
}

TEST_F(ImportTest, LocalPicturesComeOnlyFromTheFolderOfTheOpenedPage)
{
    const fs::path site = temp / "site";
    fs::create_directories(site / "img");
    WriteBytes(site / "img" / "in side.png", PngBytes(4, 4));
    WriteBytes(temp / "secret.png", PngBytes(4, 4));
    // The link lies inside the page's folder but leads out of it. What counts is where the file
    // really is, so this image must not load.
    fs::create_symlink(temp / "secret.png", site / "img" / "link.png");
    const std::string outside = (temp / "secret.png").string();
    // Of the seven addresses the first two count. One has an encoded space, and the other goes up
    // with ".." but ends inside the folder again. The rest name the parent folder, an absolute
    // path, a file address, the link and a drive letter.
    WriteBytes(site / "page.html",
        "<p><img src=\"img/in%20side.png\"><img src=\"img/../img/in side.png\"><img src=\"../secret.png\">"
        "<img src=\""
            + outside + "\"><img src=\"file://" + outside
            + "\"><img src=\"img/link.png\">"
              "<img src=\"C:\\secret.png\"></p>");
    auto opened = LoadFile(site / "page.html");
    ASSERT_TRUE(opened.ok);
    EXPECT_EQ(CountPictures(*opened.doc), 2);

    // A paste names no folder: nothing on this computer is read, however the address is written.
    auto pasted = PasteHtml("<img src=\"" + outside + "\"><img src=\"file://" + outside + "\">");
    ASSERT_TRUE(pasted.ok);
    EXPECT_EQ(CountPictures(*pasted.doc), 0);
    // A paste of a local page reads what lies beside that page.
    auto local = PasteHtml("<img src=\"img/in%20side.png\"><img src=\"../secret.png\">",
        "file://" + (site / "page.html").string());
    ASSERT_TRUE(local.ok);
    EXPECT_EQ(CountPictures(*local.doc), 1);
}

// The server answers every request with the same picture, so the number of pictures shows what was
// fetched and the recorded paths show how the addresses were resolved.
TEST_F(ImportTest, WebPicturesAreDownloadedOnlyWhenAllowed)
{
    const std::string png = PngBytes(8, 6);
    THttpTestServer server([&](const THttpRequest&) {
        THttpResponse response;
        response.body = png;
        return response;
    });
    const std::string page = "<p><img src=\"pics/a.png?v=1\"><img src=\"" + server.Base() + "/b.png\"></p>";
    auto refused = PasteHtml(page, server.Base() + "/dir/page.html", false);
    ASSERT_TRUE(refused.ok);
    EXPECT_EQ(CountPictures(*refused.doc), 0);
    // Without permission the request itself must not be made; leaving the picture out afterwards
    // would not be enough.
    EXPECT_TRUE(server.Requests().empty());

    auto fetched = PasteHtml(page, server.Base() + "/dir/page.html", true);
    ASSERT_TRUE(fetched.ok);
    EXPECT_EQ(CountPictures(*fetched.doc), 2);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The relative address is resolved against the page's folder, /dir/, and keeps its query. The
    // second address is complete, so the folder plays no part in it.
    EXPECT_EQ(requests[0].path, "/dir/pics/a.png?v=1");
    EXPECT_EQ(requests[1].path, "/b.png");

    // A file opened from disk fetches nothing unless its opener allows it.
    WriteBytes(temp / "web.html", page);
    auto opened = LoadFile(temp / "web.html");
    ASSERT_TRUE(opened.ok);
    EXPECT_EQ(CountPictures(*opened.doc), 0);
    // Still the two requests of the allowed paste above, so opening the file added none.
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(ImportTest, LinkedPicturesOfADocumentAreDownloadedOnlyWhenAllowed)
{
    const std::string png = PngBytes(5, 5);
    THttpTestServer server([&](const THttpRequest&) {
        THttpResponse response;
        response.body = png;
        return response;
    });
    // The four backslashes before "d" become two in the RTF text, where they stand for one literal
    // backslash, so the field's instruction ends in the switch \d.
    const std::string rtf = "{\\rtf1\\ansi a{\\field{\\*\\fldinst INCLUDEPICTURE \"" + server.Base()
        + "/linked.png\" \\\\d}{\\fldrslt }}b\\par}";
    // The refused case must run first: both rounds share one server, whose request list keeps
    // growing, and the first round expects it to be empty.
    for (const bool allowed : { false, true }) {
        TLoaded loaded;
        loaded.doc = NewDocWithoutForm();
        TMemory block(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()));
        loaded.options.Source = 1;
        loaded.options.Format = dfRtf;
        loaded.options.Block = &block;
        loaded.options.FetchWebPictures = allowed;
        ASSERT_TRUE(LoadDocument(*loaded.doc, loaded.options, DefaultLoadFlags(*loaded.doc)));
        // The field's result is the reader's blank stand-in until the picture arrives.
        const TShape* shown = nullptr;
        TContentReader reader(loaded.doc->Pars[0]->Content);
        TContentItem item;
        while (reader.Next(item))
            if (item.IsCode && item.Entry.Code == pcShape)
                shown = ShapeOfHandle(item.Entry.Value);
        ASSERT_NE(shown, nullptr);
        // The linked picture is 5 pixels wide, 75 twips. Comparing the match with "allowed" checks
        // both rounds: the width must be 75 after a download and something else without one.
        EXPECT_EQ(shown->Props.NaturalWidth == 75, allowed) << allowed;
        EXPECT_EQ(server.Requests().size(), allowed ? 1u : 0u) << allowed;
    }
}

// The "2x" candidate must win over both the "1x" one and the plain src. Its 6 pixels give 90
// twips, where the small picture would give 30.
TEST_F(ImportTest, TheLargestCandidateOfASourceSetWins)
{
    const std::string small = "data:image/png;base64," + Base64(PngBytes(2, 2));
    const std::string large = "data:image/png;base64," + Base64(PngBytes(6, 6));
    auto loaded = PasteHtml("<img src=\"" + small + "\" srcset=\"" + small + " 1x, " + large + " 2x\">");
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.doc->Shapes.size(), 1u);
    EXPECT_EQ(loaded.doc->Shapes[0]->Props.NaturalWidth, 90);
}

} // namespace
} // namespace vel::test
