// The page painter on outside documents, as page pictures are made: the document is laid out a page at
// a time, each page painted as soon as it is final and its layout dropped. Painting ends, and it paints
// as many pages as the whole layout has.
#include "FuzzLayout.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/paint/view/ViewPainter.h"
#include "formats/export/pages/PageByPage.h"
#include "platform/graphics/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Small pictures: the painter's every step runs, on few pixels.
constexpr int32_t kZoom = 20;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::SetUpEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vel::fuzz::BeginInput();
    auto doc = vel::fuzz::LoadForLayout(data, size);
    if (!doc)
        return 0;
    vel::LayOutForPagePictures(*doc, kZoom);
    const int32_t whole = vel::PageCount(*doc);
    vel::FreeLayout(*doc);
    if (whole > vel::fuzz::kMaxPagesPainted)
        return 0;
    std::unique_ptr<vel::TBitmap> bitmap;
    int32_t painted = 0;
    vel::SetUpPagePictureLayout(*doc, kZoom);
    const vel::TExportRoad road = vel::ChooseExportRoad(*doc);
    if (road == vel::TExportRoad::Whole) {
        vel::Paginate(*doc, 0, 0x7FFFFFFF);
        for (int32_t i = 0; i < vel::PageCount(*doc); ++i)
            painted += vel::PaintPagePicture(*doc, i, kZoom, bitmap) ? 1 : 0;
    } else {
        if (road == vel::TExportRoad::CountThenPageByPage)
            vel::CountPagesFirst(*doc);
        vel::TPageRelease release(*doc);
        vel::PaginateEachPage(*doc, [&](vel::TPage& page) {
            vel::UpdatePixelGeometry(page);
            painted += vel::PaintPagePicture(*doc, page.PageIndex, kZoom, bitmap) ? 1 : 0;
            release.PageDone(page);
        });
    }
    if (painted != whole)
        __builtin_trap();
    vel::FreeLayout(*doc);
    return 0;
}
