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

std::string PngBytes(int32_t width, int32_t height)
{
    TPNGImage png;
    png.Allocate(width, height, TPixelFormat::Rgb24);
    TMemory stream;
    png.SaveToStream(stream);
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Size());
}

std::string Base64(const std::string& bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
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

int CountPictures(const TDoc& doc)
{
    int count = 0;
    for (const auto& shape : doc.Shapes)
        count += shape->Graphic && shape->Graphic->PictureKind != pkNone && !shape->IsHorizontalRule();
    return count;
}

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
    EXPECT_EQ(inline_.Props.NaturalWidth, 300);
    EXPECT_EQ(inline_.Props.ScaleX, 100);
    const TShape& floating = *doc.Shapes[1];
    EXPECT_EQ(floating.Props.WrapKind, wkSquare);
    EXPECT_EQ(floating.Props.GetProp(spPosH), 3);
    // 40 pixels of a 20-pixel picture: 200 % both ways.
    EXPECT_EQ(floating.Props.ScaleX, 200);
    EXPECT_EQ(floating.Props.ScaleY, 200);
    EXPECT_EQ(MainText(doc)[0], "a<pic>b[M7]M7<2>");
}

TEST_F(ImportTest, APictureWiderThanTheRoomForTextIsMadeToFit)
{
    const std::string data = "data:image/png;base64," + Base64(PngBytes(2000, 100));
    auto loaded = PasteHtml("<img src=\"" + data + "\">");
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.doc->Shapes.size(), 1u);
    // 2000 pixels are 30000 twips; a paste has 12240 for text: 40.8 %, rounded.
    EXPECT_EQ(loaded.doc->Shapes[0]->Props.ScaleX, 41);
    EXPECT_EQ(loaded.doc->Shapes[0]->Props.ScaleY, 41);
}

TEST_F(ImportTest, LocalPicturesComeOnlyFromTheFolderOfTheOpenedPage)
{
    const fs::path site = temp / "site";
    fs::create_directories(site / "img");
    WriteBytes(site / "img" / "in side.png", PngBytes(4, 4));
    WriteBytes(temp / "secret.png", PngBytes(4, 4));
    fs::create_symlink(temp / "secret.png", site / "img" / "link.png");
    const std::string outside = (temp / "secret.png").string();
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
    EXPECT_TRUE(server.Requests().empty());

    auto fetched = PasteHtml(page, server.Base() + "/dir/page.html", true);
    ASSERT_TRUE(fetched.ok);
    EXPECT_EQ(CountPictures(*fetched.doc), 2);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/dir/pics/a.png?v=1");
    EXPECT_EQ(requests[1].path, "/b.png");

    // A file opened from disk fetches nothing unless its opener allows it.
    WriteBytes(temp / "web.html", page);
    auto opened = LoadFile(temp / "web.html");
    ASSERT_TRUE(opened.ok);
    EXPECT_EQ(CountPictures(*opened.doc), 0);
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
    const std::string rtf = "{\\rtf1\\ansi a{\\field{\\*\\fldinst INCLUDEPICTURE \"" + server.Base()
        + "/linked.png\" \\\\d}{\\fldrslt }}b\\par}";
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
        EXPECT_EQ(shown->Props.NaturalWidth == 75, allowed) << allowed;
        EXPECT_EQ(server.Requests().size(), allowed ? 1u : 0u) << allowed;
    }
}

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
