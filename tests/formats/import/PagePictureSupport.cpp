/*
 * Paints one page of a document into a bitmap and finds drawn lines in such a picture by looking
 * for long dark runs. PaintedPage does layout, painting and cleanup in one call.
 */
#include "PagePictureSupport.h"

#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/view/ViewPainter.h"

#include <algorithm>

namespace vel::test {

std::unique_ptr<TBitmap> PaintedPage(TDoc& doc, int32_t page)
{
    SetActualSize(doc);
    Paginate(doc, 0, 0x7FFFFFFF);
    std::unique_ptr<TBitmap> picture;
    if (!PaintPagePicture(doc, page, 100, picture))
        picture.reset();
    FreeLayout(doc);
    return picture;
}

bool DarkPixel(uint32_t pixel)
{
    // The plain mean of the three channels: pure red gives 255 / 3 = 85 and counts as dark.
    const uint32_t grey = (((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3;
    return grey < 160;
}

int32_t LineBands(const TBitmap& picture, bool vertical, int32_t length)
{
    const int32_t lines = vertical ? picture.Width() : picture.Height();
    const int32_t along = vertical ? picture.Height() : picture.Width();
    int32_t bands = 0;
    bool inBand = false;
    for (int32_t i = 0; i < lines; ++i) {
        int32_t run = 0, longest = 0;
        for (int32_t j = 0; j < along; ++j) {
            run = DarkPixel(vertical ? picture.Pixel(i, j) : picture.Pixel(j, i)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        const bool line = longest >= length;
        // A band is counted where it begins: if rows 10 to 12 qualify and row 13 does not, they
        // add one.
        bands += line && !inBand ? 1 : 0;
        inBand = line;
    }
    return bands;
}

} // namespace vel::test
