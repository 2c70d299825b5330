#include "formats/export/pdf/PdfExportLayout.h"

#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/pageview/PageView.h"

namespace vel {

void ArrangeExportPages(TDoc& doc)
{
    // A document with a window arranges its pages in the window's rows; a working document has no
    // arrangement, and its pages only get their pixel geometry.
    if (doc.Form) {
        ArrangePages(doc);
        return;
    }
    for (int32_t i = 0; i < PageCount(doc); ++i)
        if (TPage* page = PageAt(doc, i))
            UpdatePixelGeometry(*page);
}

bool SetWhiteSpaceShown(bool shown)
{
    const bool was = PageViewOptions().ShowWhiteSpace;
    PageViewOptions().ShowWhiteSpace = shown;
    return was;
}

} // namespace vel
