// A vertically merged cell of a file read from RTF is laid out as one cell over its rows: it reaches
// down to the last row's bottom and its content is aligned in the whole group. It is painted as one
// cell too: its shading fills the whole group and no row line crosses it.
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/model/Par.h"
#include "document/paint/view/ViewPainter.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Three rows of two cells with 1.5-point single borders; the first column is one merged cell, centred
// vertically and shaded in colour 1 (orange), the second holds "One", "Two", "Three".
std::string MergedTableRtf()
{
    const std::string borders = "\\clbrdrt\\brdrs\\brdrw30\\clbrdrl\\brdrs\\brdrw30\\clbrdrb\\brdrs\\brdrw30"
                                "\\clbrdrr\\brdrs\\brdrw30";
    const std::string merged = "\\clvertalc\\clcbpat1\\clshdng0" + borders + "\\cellx3000";
    const std::string other = borders + "\\cellx6000";
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
                      "{\\colortbl;\\red255\\green200\\blue0;}\\f0\\fs24 \\pard Before the table.\\par ";
    rtf += "\\trowd\\trgaph108\\clvmgf" + merged + other + "\\pard\\intbl Merged\\cell One\\cell\\row ";
    rtf += "\\trowd\\trgaph108\\clvmrg" + merged + other + "\\pard\\intbl\\cell Two\\cell\\row ";
    rtf += "\\trowd\\trgaph108\\clvmrg" + merged + other + "\\pard\\intbl\\cell Three\\cell\\row ";
    return rtf + "\\pard After the table.\\par}";
}

bool IsOrange(uint32_t pixel)
{
    const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return r > 230 && g > 170 && g < 230 && b < 60;
}

bool IsDark(uint32_t pixel)
{
    const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return r < 100 && g < 100 && b < 100;
}

class MergedCellsTest : public ImportTest {
protected:
    void Load()
    {
        const auto file = temp / "merged.rtf";
        WriteBytes(file, MergedTableRtf());
        doc = LoadForLayout(file);
        ASSERT_TRUE(doc);
        SetActualSize(*doc);
        Paginate(*doc, 0, 0x7FFFFFFF);
    }
    void TearDown() override
    {
        if (doc)
            FreeLayout(*doc);
        doc.reset();
        ImportTest::TearDown();
    }
    // The cell box holding the first line of paragraph `par`, and its rectangle on page 1 in pixels at
    // 100 % (15 twips to the pixel).
    const TBox& CellOf(int32_t par) const { return *doc->ParAt(par)->Lines.front()->Box->Parent; }
    TRect PagePixels(const TBox& box) const
    {
        const TPoint at = OffsetToAncestorTwips(box, { 0, 0 }, PageAt(*doc, 0));
        return { at.x / 15, at.y / 15, (at.x + box.Width()) / 15, (at.y + box.Height()) / 15 };
    }
    std::unique_ptr<TDoc> doc;
};

// Paragraphs: Before, Merged, One, row end, (merged piece), Two, row end, (merged piece), Three, row end.
constexpr int32_t kMergedPar = 1, kOnePar = 2, kTwoPar = 5, kThreePar = 8;

TEST_F(MergedCellsTest, MergedCellCoversItsRows)
{
    Load();
    const TBox& merged = CellOf(kMergedPar);
    const TBox& last = CellOf(kThreePar);
    // The merged cell reaches to the bottom of its last row, and its text is centred in it.
    EXPECT_EQ(merged.Rect.bottom, last.Rect.bottom);
    const int32_t lineTop = doc->ParAt(kMergedPar)->Lines.front()->Box->Rect.top;
    EXPECT_GT(lineTop, merged.Height() / 4);
}

TEST_F(MergedCellsTest, ShadedMergedCellIsPaintedWholeWithoutRowLinesInside)
{
    Load();
    std::unique_ptr<TBitmap> page;
    ASSERT_TRUE(PaintPagePicture(*doc, 0, 100, page));
    const TRect cell = PagePixels(CellOf(kMergedPar));
    const TRect one = PagePixels(CellOf(kOnePar)), two = PagePixels(CellOf(kTwoPar));
    ASSERT_GT(cell.Height(), one.Height() * 2);
    // Across the merged cell, on the lines between its rows (where the cells beside it draw theirs),
    // there is shading and nothing else, from right of its text to a few pixels before its border.
    for (const int32_t y : { one.bottom - 1, one.bottom, two.bottom - 1, two.bottom }) {
        int orange = 0, other = 0;
        for (int32_t x = cell.left + cell.Width() / 2; x < cell.right - 4; ++x)
            (IsOrange(page->Pixel(x, y)) ? orange : other) += 1;
        EXPECT_EQ(other, 0) << "row " << y;
        EXPECT_GT(orange, 0) << "row " << y;
    }
    // The cell beside it does show its row lines.
    EXPECT_TRUE(IsDark(page->Pixel((one.left + one.right) / 2, one.bottom)));
    // The merged cell's own borders run down its whole height.
    int leftBorder = 0;
    for (int32_t y = cell.top + 2; y < cell.bottom - 2; ++y)
        leftBorder += IsDark(page->Pixel(cell.left - 1, y)) || IsDark(page->Pixel(cell.left, y)) ? 1 : 0;
    EXPECT_EQ(leftBorder, cell.Height() - 4);
}

} // namespace
} // namespace vel::test
