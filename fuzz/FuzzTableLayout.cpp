// Layout on outside documents, tables above all (rows without cells, cells taller than a page, rows
// split over many pages, merged and heading rows): laid out whole, and again a page at a time with
// each finished page's layout dropped, as export and page pictures lay documents out. Both roads end,
// and they make the same number of pages.
#include "FuzzLayout.h"
#include "formats/export/pages/PageByPage.h"

#include <cstddef>
#include <cstdint>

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
    vel::PaginateToEnd(*doc);
    const int32_t whole = vel::PageCount(*doc);
    vel::FreeLayout(*doc);
    const vel::TExportRoad road = vel::ChooseExportRoad(*doc);
    if (road != vel::TExportRoad::Whole && whole <= vel::fuzz::kMaxPagesPainted) {
        if (road == vel::TExportRoad::CountThenPageByPage)
            vel::CountPagesFirst(*doc);
        int32_t pages = 0;
        {
            vel::TPageRelease release(*doc);
            vel::PaginateEachPage(*doc, [&](vel::TPage& page) {
                ++pages;
                release.PageDone(page);
            });
        }
        if (pages != whole || vel::PageCount(*doc) != whole)
            __builtin_trap();
    }
    vel::FreeLayout(*doc);
    return 0;
}
