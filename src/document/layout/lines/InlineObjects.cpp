/*
 * Works out the size of an object standing in the text before line breaking places it. One
 * function turns a shape's natural size and scale into twips and passes on a rule's raw settings;
 * the other finds the height available to an object that is fitted to the page. The line breaker
 * combines the two to choose the final scale.
 */
#include "document/layout/lines/InlineObjects.h"

#include "document/doc/Doc.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/Par.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace vel {

// Reads the paragraph from the shared measuring state, so that must be set up first for a picture
// bullet to get its label's scale.
TInlineObjectInfo MeasureInlineShape(THandle handle)
{
    TInlineObjectInfo info;
    TShape* shape = ShapeOfHandle(TShapeHandle(handle));
    if (!shape)
        return info;
    const TShapeProps& p = shape->Props;
    info.IsRule = shape->IsHorizontalRule();
    info.PageSized = p.FitToPage != 0 && !info.IsRule;
    int32_t sx = p.ScaleX, sy = p.ScaleY;
    if (info.PageSized)
        sx = sy = 100; // line breaking gives the object one scale for both axes
    // A picture bullet is drawn at its label's scale.
    if (const TAutoListPar* label = Measure().Par ? AsLabelPar(*Measure().Par) : nullptr;
        label && label->BulletSize > 0)
        sx = sy = label->BulletSize;
    // A negative natural size counts as 0. At scale 50 a natural width of 2000 gives 1000.
    info.Width = MulDiv(std::max(p.NaturalWidth, 0), sx, 100);
    info.Height = MulDiv(std::max(p.NaturalHeight, 0), sy, 100);
    if (info.IsRule) {
        info.RuleWidthPermille = p.GetProp(spPctHR);
        info.RuleWidth = p.GetProp(spWidthHR);
        info.RuleHeight = p.GetProp(spHeightHR);
        info.RuleAlignment = p.GetProp(spAlignHR);
    }
    return info;
}

// Later steps override earlier ones: page, then exact row, then the header and footer cap. With no
// section and no exact row the result is 0.
int32_t PageSizedObjectHeight(TDoc& doc, int32_t par)
{
    int32_t available = 0;
    const TSection* section = SectionOfPar(doc, par);
    const TPageParams* page = section ? &section->PageSetup : nullptr;
    if (page)
        available = page->PageHeight - page->TopMargin - page->BottomMargin;
    // A negative row height means an exact height. With a height of -2000 and paddings of 100 and
    // 100 the object may take 1800. Each padding set on the cell replaces the row's margin for
    // that side alone.
    if (doc.IsParInTable(par))
        if (const TTableRow* row = doc.GetRowOfPar(par); row && row->Format.Height < 0) {
            const int32_t cell = doc.CellIndexOfPar(par);
            int32_t top = row->Format.Margins[1], bottom = row->Format.Margins[3];
            if (cell >= 0 && cell < kCellSlots) {
                const TCellFormat& c = row->Format.Cells[cell];
                if (c.Padding[1] != kUnset32)
                    top = c.Padding[1];
                if (c.Padding[3] != kUnset32)
                    bottom = c.Padding[3];
            }
            available = -row->Format.Height - top - bottom;
        }
    if (page && doc.StoryOfPar(par) == stHeadersFooters)
        available = std::min(available, (page->PageHeight - page->HeaderDistance - page->FooterDistance) / 3);
    return std::max(available, 0);
}

} // namespace vel
