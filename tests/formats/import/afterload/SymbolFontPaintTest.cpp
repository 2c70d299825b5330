// Bullets and text in the symbol fonts of other systems ("Symbol", "Wingdings"), read from files as
// their private-use code points, are drawn with glyphs of their shapes on a system that lacks those
// fonts: on the page picture each looks exactly as the Unicode character of the same shape does in
// the same font entry.
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/view/ViewPainter.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vel::test {
namespace {

// One band of rows with ink: how much ink and how wide.
struct TInkBand {
    int32_t left = 0, right = 0, ink = 0;
};

std::vector<TInkBand> InkBands(const TBitmap& bitmap)
{
    std::vector<TInkBand> bands;
    bool inBand = false;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        int32_t rowInk = 0, left = bitmap.Width(), right = -1;
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const uint32_t p = bitmap.Pixel(x, y);
            if ((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3 < 128) {
                ++rowInk;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (rowInk == 0) {
            inBand = false;
            continue;
        }
        if (!inBand)
            bands.push_back({ left, right, 0 });
        inBand = true;
        bands.back().left = std::min(bands.back().left, left);
        bands.back().right = std::max(bands.back().right, right);
        bands.back().ink += rowInk;
    }
    return bands;
}

struct TSymbolCase {
    const char* name;
    const char* font; // the font table entry
    const char* encoded; // the characters as the file writes them
    const char* unicode; // the Unicode characters of the same shapes
};

class SymbolFontPaint : public ImportTest, public ::testing::WithParamInterface<TSymbolCase> { };

TEST_P(SymbolFontPaint, CodesOfTheSymbolEncodingShowTheirShapes)
{
    const TSymbolCase& c = GetParam();
    const std::string rtf = std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}{\\f1")
        + c.font + ";}}\\pard\\plain\\f1\\fs96 " + c.encoded + "\\par\\pard\\plain\\f1\\fs96 " + c.unicode
        + "\\par}";
    const auto folder = NewDocumentFolder("symbol-font-");
    const auto file = folder / "symbols.rtf";
    WriteBytes(file, rtf);
    {
        const auto doc = LoadForLayout(file);
        ASSERT_TRUE(doc);
        SetActualSize(*doc);
        Paginate(*doc, 0, 0x7FFFFFFF);
        std::unique_ptr<TBitmap> page;
        ASSERT_TRUE(PaintPagePicture(*doc, 0, 100, page));
        FreeLayout(*doc);
        const std::vector<TInkBand> bands = InkBands(*page);
        ASSERT_EQ(bands.size(), 2u);
        EXPECT_GT(bands[1].ink, 300) << "the Unicode shapes themselves are drawn";
        EXPECT_EQ(bands[0].ink, bands[1].ink);
        EXPECT_EQ(bands[0].left, bands[1].left);
        EXPECT_EQ(bands[0].right, bands[1].right);
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Fonts, SymbolFontPaint,
    ::testing::Values(
        // The bullet of lists, by its private-use code point and by its byte in an 8-bit font.
        TSymbolCase { "SymbolBullet", "\\fcharset2 Symbol", "\\u-3913 ?\\'b7", "\\u8226 ?\\u8226 ?" },
        // Greek letters and an arrow of the symbol font, without a character set in the font table.
        TSymbolCase {
            "SymbolLetters", "\\fnil Symbol", "\\u-3999 ?\\u-3984 ?\\u-3922 ?", "\\u945 ?\\u960 ?\\u8594 ?" },
        // Small square, diamond, arrowhead and check mark bullets of the dingbat font.
        TSymbolCase { "WingdingsBullets", "\\fcharset2 Wingdings", "\\u-3929 ?\\u-3978 ?\\u-3880 ?\\u-3844 ?",
            "\\u9642 ?\\u10070 ?\\u10146 ?\\u10004 ?" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel::test
