/*
 * Finds the x at which a line's text begins, in layout units. LineStartX takes the indent from
 * LineIndentAt, which picks it in twips before converting, and moves it right for a piece beside
 * floating objects and for a list label. The label paragraph must already have its line, or no
 * room is added for it.
 */
#include "document/layout/lines/LineGeometry.h"

#include "document/doc/Doc.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/LineBreaker.h"
#include "document/layout/lines/MeasureState.h"
#include "document/model/Par.h"
#include "services/units/LayoutUnits.h"

#include <algorithm>

namespace vel {

namespace {

int32_t LineGeometryProp(const TPar& par, int prop)
{
    const int32_t v = par.Format.Get(prop);
    return v == kUnset32 ? 0 : v;
}

} // namespace

int32_t LineIndentAt(const TPar& par, int32_t offset)
{
    const TDoc* doc = dynamic_cast<const TDoc*>(par.Doc);
    const int32_t left = LineGeometryProp(par, ppLeftIndent);
    const int32_t first = LineGeometryProp(par, ppFirstIndent);
    const int32_t indent = par.OnlyBreaksBefore(offset) ? left + first : left;
    int32_t result = DocTwipsToLayout(doc, indent);
    // With a left indent of 0 and a first-line indent of -360, `least` is -360: the first line
    // lands at 0 and the later ones at the equivalent of 360 twips.
    if (doc && doc->ViewMode != TViewMode::PrintLayout && !(par.Flags & pfGenerated)) {
        const int32_t least = std::min(left, left + first);
        if (least < 0)
            result -= DocTwipsToLayout(doc, least);
    }
    return result;
}

int32_t LineStartX(const TLine& line, const TWrapContext* wrap)
{
    if (line.Flags & lfDropCap)
        return 0;
    const TPar& par = *line.Par;
    const TDoc* doc = dynamic_cast<const TDoc*>(par.Doc);
    const int32_t pieceLeft
        = wrap && !wrap->Pieces.empty() ? DocTwipsToLayout(doc, wrap->Pieces.back().left) : 0;
    // A later piece of a row takes neither indent nor label, so its own rectangle must already be
    // the last of Pieces.
    if (wrap && !(line.Flags & lfFirstPiece) && (line.Flags & lfWrapPiece))
        return pieceLeft;
    int32_t x = LineIndentAt(par, line.FirstChar);
    if (wrap && (line.Flags & lfWrapPiece))
        x = std::max(x, pieceLeft);
    // The list label stands before the first line's text.
    const TPar* label = par.HasListLabel() ? par.LabelPar() : nullptr;
    if (label && !label->Lines.empty() && par.OnlyBreaksBefore(line.FirstChar)) {
        const char16_t first = par.GetChar(line.FirstChar);
        // A line opening with one of these breaks leaves no room for the label; a following line
        // with only such breaks before it still does.
        if (first != scColumnBreak && first != scPageBreak) {
            const TLine& l = *label->Lines.front();
            const auto* autoLabel = static_cast<const TAutoListPar*>(label);
            int32_t w = l.EndX() - l.Pos(0) - TwipsToLayoutUnits(autoLabel->LabelShift);
            if (doc && doc->Flag(TModeFlag::LayoutAtZoom))
                w = DivideBy16(w);
            x += w;
        }
    }
    return x;
}

} // namespace vel
