// Page pictures of a document read from RTF, made one after another as doctool render makes them,
// show the page as printed: the header on every page (also when its font is the one the previous
// page ended with), and fields without their screen shading.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/pages/Section.h"
#include "document/paint/view/ViewPainter.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vel::test {
namespace {

class HeaderPaintTest : public ImportTest {
protected:
    // Pixels of the top band (the header's place: an inch at 96 pixels to the inch) that pass.
    template <typename Test> static int Count(const TBitmap& bitmap, Test test)
    {
        int n = 0;
        for (int32_t y = 0; y < 90; ++y)
            for (int32_t x = 0; x < bitmap.Width(); ++x)
                n += test(bitmap.Pixel(x, y) & 0xFFFFFF) ? 1 : 0;
        return n;
    }

    // The page pictures of a file with a header and 120 body paragraphs in the header's font.
    std::vector<std::unique_ptr<TBitmap>> Pictures(const std::string& header)
    {
        std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\header\\pard\\f0\\fs24 " + header
            + "\\par}\\f0\\fs24 ";
        for (int k = 0; k < 120; ++k)
            rtf += "\\pard Body text in the header's font.\\par ";
        rtf += "}";
        const auto file = temp / "header.rtf";
        WriteBytes(file, rtf);
        const auto doc = LoadForLayout(file);
        std::vector<std::unique_ptr<TBitmap>> pictures;
        if (!doc)
            return pictures;
        SetActualSize(*doc);
        Paginate(*doc, 0, 0x7FFFFFFF);
        for (int32_t page = 0; page < PageCount(*doc); ++page) {
            std::unique_ptr<TBitmap> bitmap;
            EXPECT_TRUE(PaintPagePicture(*doc, page, 100, bitmap));
            pictures.push_back(std::move(bitmap));
        }
        FreeLayout(*doc);
        return pictures;
    }
};

TEST_F(HeaderPaintTest, HeaderInTheBodyFontShowsOnEveryPage)
{
    const auto pictures = Pictures("Header on every page");
    ASSERT_GE(pictures.size(), 3u);
    for (size_t page = 0; page < pictures.size(); ++page)
        EXPECT_GT(Count(*pictures[page], [](uint32_t rgb) { return (rgb & 0xFF) < 128; }), 100)
            << "page " << page + 1;
}

TEST_F(HeaderPaintTest, FieldsAreNotShaded)
{
    const auto pictures = Pictures("Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}");
    ASSERT_GE(pictures.size(), 3u);
    // The shading would fill the field's cell (well over a hundred pixels); an edge pixel of a glyph
    // may have its colour.
    for (size_t page = 0; page < pictures.size(); ++page)
        EXPECT_LT(Count(*pictures[page], [](uint32_t rgb) { return rgb == 0xC0C0C0; }), 10)
            << "page " << page + 1;
}

// A header that starts with a page field stays the header while the field shows each page's number:
// replacing the field's result must leave the header's own mark, whose code stands before the field's.
TEST_F(HeaderPaintTest, HeaderStartingWithAPageFieldKeepsItsMark)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\header\\pard\\f0\\fs24 "
                      "{\\field{\\*\\fldinst PAGE}{\\fldrslt 99}} of the report\\par}\\f0\\fs24 ";
    for (int k = 0; k < 120; ++k)
        rtf += "\\pard Body text in the header's font.\\par ";
    rtf += "}";
    const auto file = temp / "page-field-header.rtf";
    WriteBytes(file, rtf);
    const auto doc = LoadForLayout(file);
    ASSERT_TRUE(doc);
    ASSERT_FALSE(doc->Sections.empty());
    const TField* header = doc->Sections.front()->Header;
    ASSERT_NE(header, nullptr);
    auto registered = [&] {
        return std::any_of(
            doc->Marks.begin(), doc->Marks.end(), [&](const auto& m) { return m.get() == header; });
    };
    SetActualSize(*doc);
    Paginate(*doc, 0, 0x7FFFFFFF);
    ASSERT_GE(PageCount(*doc), 3);
    for (int32_t page = 0; page < PageCount(*doc); ++page) {
        std::unique_ptr<TBitmap> bitmap;
        ASSERT_TRUE(PaintPagePicture(*doc, page, 100, bitmap));
        ASSERT_TRUE(registered()) << "page " << page + 1;
        EXPECT_EQ(PageAt(*doc, page)->HeaderMark, header) << "page " << page + 1;
        const std::string shown = std::to_string(page + 1) + " of the report";
        EXPECT_EQ(ParText(*doc->ParAt(header->Range.Start.Par)).substr(0, shown.size()), shown)
            << "page " << page + 1;
    }
    FreeLayout(*doc);
}

} // namespace
} // namespace vel::test
