/*
 * Decides when a document is painted and collects the regions a paint works with. Repaint acts at
 * once unless painting is locked or a running command defers it. Deferred and delayed requests
 * share one pending flag and deadline, which ServeRepaintRequest checks before it calls Repaint
 * again.
 */
#include "document/paint/view/PaintState.h"

#include "document/doc/Doc.h"
#include "document/paint/view/ViewPainter.h"
#include "platform/Clock.h"

namespace vel {

TDocPaintState& DocPaintState(const TDoc& doc)
{
    return doc.Extension<TDocPaintState>();
}

void Repaint(TDoc& doc)
{
    TDocPaintState& s = DocPaintState(doc);
    if (s.PaintingLocked)
        return;
    if (doc.Flag(TModeFlag::RepaintsDeferred)) {
        // A command is running: one paint after it, whatever it asked for meanwhile.
        s.RepaintPending = true;
        s.RepaintDeadline = 0;
        return;
    }
    if (doc.Form && doc.Form->PaintsWhenInvalidated())
        doc.Form->Invalidate();
    else
        PaintDoc(doc);
    if (!s.NoRulerRefresh && doc.Form)
        doc.Form->RepaintRulers();
}

void RepaintLater(TDoc& doc, int32_t delayMs)
{
    TDocPaintState& s = DocPaintState(doc);
    // Zero and negative delays are stored as they are; ServeRepaintRequest waits only for
    // deadlines above 0, so these are due at once.
    s.RepaintDeadline = delayMs > 0 ? int64_t(Clock().TickMs()) + delayMs : delayMs;
    s.RepaintPending = true;
}

bool ServeRepaintRequest(TDoc& doc)
{
    TDocPaintState& s = DocPaintState(doc);
    if (!s.RepaintPending || doc.Flag(TModeFlag::RepaintsDeferred) || s.PaintingLocked)
        return false;
    if (s.RepaintDeadline > 0 && int64_t(Clock().TickMs()) < s.RepaintDeadline)
        return false;
    // Cleared before painting, so that a request raised during the paint is kept for a later pass.
    s.RepaintPending = false;
    Repaint(doc);
    return true;
}

void AddHighlightRect(TDoc& doc, TRect rect, const TRect& clip)
{
    TDocPaintState& s = DocPaintState(doc);
    if ((s.HighlightStyle == 3 || s.HighlightStyle == 5) && !s.LayerSwapped)
        rect = rect.Inflate(2, 2);
    // Clipping follows the growth, so the added frame cannot reach outside clip.
    rect = rect.Intersect(clip);
    if (!rect.IsEmpty())
        s.Highlights[size_t(s.ActiveLayer)].UnionRect(rect);
}

void AddChangedRect(TDoc& doc, const TRect& rect, const TRect& clip)
{
    TRect r = rect.Intersect(clip);
    if (!r.IsEmpty())
        DocPaintState(doc).Changes.UnionRect(r);
}

} // namespace vel
