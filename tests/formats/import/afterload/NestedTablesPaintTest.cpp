// A table nested in a cell becomes paragraphs of the outer cell; the shading of a nested cell goes
// with them, so white text written for a navy nested cell shows white on navy, not white on white.
// Read from RTF (as LibreOffice writes nested tables) and from DOCX, laid out and painted.
#include "document/model/Par.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/PagePictureSupport.h"
#include "formats/import/docx/DocxTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace vel::test {
namespace {

constexpr int32_t kNavy = 0x800000; // RGB 0, 0, 128

struct TNestedCase {
    const char* name;
    const char* extension;
    std::string content;
};

// The paragraph that holds `text`, or null.
const TPar* ParHolding(const TDoc& doc, const std::string& text)
{
    for (int32_t p = 0; p < doc.ParCount(); ++p)
        if (PlainParText(*doc.ParAt(p)).find(text) != std::string::npos)
            return doc.ParAt(p);
    return nullptr;
}

class NestedTablesPaint : public ImportTest, public ::testing::WithParamInterface<TNestedCase> { };

TEST_P(NestedTablesPaint, NestedCellShadingStaysBehindItsText)
{
    const auto file = temp / (std::string("nested.") + GetParam().extension);
    if (std::string(GetParam().extension) == "rtf")
        WriteBytes(file, GetParam().content);
    else
        ASSERT_TRUE(WriteDocx(file, { .body = GetParam().content }));
    const auto doc = LoadForLayout(file);
    ASSERT_TRUE(doc);
    const TPar* navy = ParHolding(*doc, "White on navy");
    const TPar* plain = ParHolding(*doc, "Plain inner");
    ASSERT_NE(navy, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(navy->Format.Get(ppShading), kNavy);
    EXPECT_LT(plain->Format.Get(ppShading), 0);
    // One table level: the nested cells are paragraphs of the outer table's first cell.
    EXPECT_EQ(navy->Format.Get(ppInTable), 1);

    const auto page = PaintedPage(*doc);
    ASSERT_TRUE(page);
    // The navy band behind the text, with the white text (light pixels) inside it.
    int32_t navyPixels = 0, whiteInBand = 0;
    for (int32_t y = 0; y < page->Height(); ++y) {
        bool bandRow = false;
        for (int32_t x = 0; x < page->Width(); ++x)
            if ((page->Pixel(x, y) & 0xFFFFFF) == 0x000080) {
                ++navyPixels;
                bandRow = true;
            }
        if (!bandRow)
            continue;
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < page->Width(); ++x) {
            if ((page->Pixel(x, y) & 0xFFFFFF) != 0x000080)
                continue;
            if (first < 0)
                first = x;
            last = x;
        }
        for (int32_t x = first; x <= last; ++x) {
            const uint32_t p = page->Pixel(x, y);
            whiteInBand += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(navyPixels, 1000);
    EXPECT_GT(whiteInBand, 50);
}

// The RTF as LibreOffice writes a nested table: the nested cells' paragraphs carry "itap2" and end
// with "nestcell"; the nested row's definition follows in "nesttableprops".
const std::string kRtf
    = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}"
      "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red0\\green0\\blue128;}"
      "\\f0\\fs22 \\trowd\\trql\\cellx5000\\cellx8000"
      "\\pard\\plain\\intbl\\f0\\fs22 Outer one\\par"
      "\\pard\\plain\\intbl\\itap2\\f0\\fs22 {\\cf2 White on navy}\\nestcell"
      "\\pard\\plain\\intbl\\itap2\\f0\\fs22 {Plain inner}\\nestcell"
      "{\\*\\nesttableprops\\trowd\\trql\\clcbpat3\\cellx2000\\cellx4000\\nestrow}"
      "{\\nonesttables\\par}\\pard\\plain\\intbl\\f0\\fs22 \\cell"
      "\\pard\\plain\\intbl\\f0\\fs22 Outer two\\cell\\row\\pard\\plain After.\\par}";

const std::string kDocx
    = "<w:tbl><w:tblGrid><w:gridCol w:w=\"5000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid><w:tr><w:tc>"
      "<w:p><w:r><w:t>Outer one</w:t></w:r></w:p><w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol "
      "w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:shd w:val=\"clear\" w:color=\"auto\" "
      "w:fill=\"000080\"/></w:tcPr><w:p><w:r><w:rPr><w:color w:val=\"FFFFFF\"/></w:rPr><w:t>White on "
      "navy</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>Plain inner</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
      "<w:p/></w:tc><w:tc><w:p><w:r><w:t>Outer two</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
      "<w:p><w:r><w:t>After.</w:t></w:r></w:p>";

INSTANTIATE_TEST_SUITE_P(Files, NestedTablesPaint,
    ::testing::Values(TNestedCase { "Rtf", "rtf", kRtf }, TNestedCase { "Docx", "docx", kDocx }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel::test
