/*
 * Chooses which highlight layers apply to a document and puts a layer's ranges in the place of its
 * selection, so that code reading the selection draws that layer instead. BeginSelectionLayer
 * answers from the document's state; SwapSelectionLayer is meant to be called in pairs with the
 * same layer, before and after the drawing. LayerSwapped in the paint state tells the two calls
 * apart.
 */
#include "document/paint/view/SelectionLayers.h"

#include "document/doc/Doc.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/paint/view/PaintState.h"

#include <utility>

namespace vel {

namespace {

bool HeaderFooterView(const TDoc& doc)
{
    return doc.EditedHeaderFooter != nullptr;
}

} // namespace

bool BeginSelectionLayer(TDoc& doc, int layer)
{
    TDocPaintState& s = DocPaintState(doc);
    switch (layer) {
    case 0:
        return true;
    case 1:
        return !IsFragmentEmpty(&s.SecondaryRanges) && !doc.Flag(TModeFlag::ListLabelSelection)
            && !HeaderFooterView(doc);
    case 2:
        return s.MarkState == kMarkLayerShown && !HeaderFooterView(doc) && s.MarkRanges.Count() != 1
            && doc.Selection && doc.Selection->Count() == 1 && !ShowsFindHighlights(doc);
    case 3:
        return ShowsFindHighlights(doc);
    default:
        return false;
    }
}

void SwapSelectionLayer(TDoc& doc, int layer)
{
    if (layer < 1 || layer > 3 || !doc.Selection)
        return;
    TDocPaintState& s = DocPaintState(doc);
    const bool in = !s.LayerSwapped;
    switch (layer) {
    case 1:
        std::swap(*doc.Selection, s.SecondaryRanges);
        break;
    case 3:
        std::swap(*doc.Selection, DocCollapseState(doc).FindHits);
        break;
    case 2:
        // The mark's list is copied, not exchanged, because one range is taken out of it for
        // drawing: MarkRanges itself stays whole, and the real selection waits in
        // SwappedSelection.
        if (in) {
            // The mark's other ranges are shown; the one holding the mark's range is the mark itself.
            s.SwappedSelection = *doc.Selection;
            TCompoundFragment others = s.MarkRanges;
            const int32_t enclosing = others.IndexOfEnclosing(s.MarkRange);
            if (enclosing >= 0)
                others.DeleteRange(enclosing);
            *doc.Selection = others;
        } else {
            *doc.Selection = s.SwappedSelection;
            ResetFragment(s.SwappedSelection);
        }
        break;
    }
    s.ActiveLayer = in ? layer : 0;
    s.LayerSwapped = in;
}

} // namespace vel
