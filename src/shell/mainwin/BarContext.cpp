/*
 * Works out which command bars to show and whether the auto-hidden band hides, from plain records
 * and without touching a window. FillDocBarContext reads a document into a TBarContext, and
 * CommandBarMask then turns that record into a bit mask, one bit per bar. IsAutoHideBand and
 * MustHideBand keep no state, so each answer depends on its arguments alone. Customising overrides
 * the rest: document bars stay out and the band stays shown.
 */
#include "shell/mainwin/BarContext.h"

#include "document/doc/Doc.h"
#include "document/lists/AutoList.h"
#include "document/paint/view/SplitView.h"
#include "document/pictures/Shape.h"
#include "shell/dispatcher/DocDispatcher.h"

#include <algorithm>

namespace vel {

namespace {

// View FS_GUI bit 1: full screen keeps the toolbars.
constexpr int32_t kFullScreenToolbars = 1 << 1;

// The unsigned literal lets bar 31 be shifted without signed overflow; the bar must lie in 0 to
// 31.
uint32_t Bit(int bar)
{
    return 1u << bar;
}

} // namespace

uint32_t CommandBarMask(const TBarContext& c)
{
    uint32_t mask = c.classicToolbars ? (Bit(kClassicToolbar) | kContextBarsMask) : kAllBandBarsMask;
    // With all bars of the band on, this leaves 0x400003FF (bars 0-9 and 30); with classic
    // toolbars it leaves 0x80.
    if (!(c.customizing && c.customizingShowsAll))
        mask &= ~kContextBarsMask;
    if (c.projectOpen && !c.customizing)
        mask |= Bit(bbProject);
    // Bar 31 lies outside kAllBandBarsMask, so only this line can add it.
    if (c.docBarEmbedded)
        mask |= Bit(bbDocBar);
    if (c.hasTargetDoc && !c.customizing) {
        const std::pair<bool, int> rules[] = {
            { c.editingHeaderFooter, bbHeaderFooter },
            { c.bulletList, bbBulletList },
            { c.numberedList, bbNumberedList },
            { c.sideBySide, bbSideBySide },
            { c.selectionInOneTable, bbTable },
            { c.shapesSelected && !c.shapeBarForbidden, bbShapes },
            { c.rulesSelected, bbHorizontalRules },
            { c.hyperlinks, bbHyperlinks },
            { c.tablesOfContents, bbTablesOfContents },
            { c.indexes, bbIndexes },
            { c.firstMarkList && !c.secondMarkList, bbFirstMarkList },
            { c.secondMarkList && !c.firstMarkList, bbSecondMarkList },
            { c.firstMarkList && c.secondMarkList, bbBothMarkLists },
            { c.command15640Enabled, bbCommand15640 },
            { c.spotlight, bbSpotlight },
            { c.splitView, bbSplitView },
            { c.printPreview, bbPrintPreview },
            { c.command4546or4547Enabled, bbContextActions },
            { c.objectsAtCaret, bbObjectsAtCaret },
        };
        for (const auto& [on, bar] : rules)
            if (on)
                mask |= Bit(bar);
    }
    // The user's choice is taken out last, so it wins over every rule above.
    return mask & ~c.switchedOff;
}

// The list, shape and rule flags are only written when something is found, so pass a context in
// which they are still false.
void FillDocBarContext(TDoc& doc, TBarContext& c)
{
    c.hasTargetDoc = true;
    c.editingHeaderFooter = doc.EditedHeaderFooter != nullptr;
    if (const TPar* par = doc.ParAt(doc.Caret.Par)) {
        const TListHandle listHandle = par->Format.List();
        if (int32_t(listHandle) != kUnset32 && listHandle != 0) {
            if (const TAutoList* list = ListOfHandle(listHandle)) {
                // The level is kept within 0-8, so a stored 12 is looked up as 8.
                const int32_t level = std::clamp(int32_t(par->Format.Get(ppListLevel)), 0, 8);
                c.bulletList = list->IsBulletLevel(level);
                c.numberedList = list->IsNumberedLevel(level);
            }
        }
    }
    c.sideBySide = GetDocDispatcher() && GetDocDispatcher()->IsComparedSideBySide(doc);
    c.selectionInOneTable = doc.IsSelectionInOneTable();
    for (THandle handle : doc.SelectedShapes) {
        const TShape* shape = ShapeOfHandle(handle);
        if (!shape)
            continue;
        if (shape->IsHorizontalRule())
            c.rulesSelected = true;
        else
            c.shapesSelected = true;
    }
    c.spotlight = doc.Spotlight != 0;
    c.splitView = DocSplitState(doc).SplitOn;
    c.printPreview = doc.PrintPreview != 0;
}

bool IsAutoHideBand(bool customizing, int toolbarState, bool fullScreen, int32_t fullScreenGui)
{
    if (customizing)
        return false;
    return toolbarState == 2 || (fullScreen && toolbarState == 1 && !(fullScreenGui & kFullScreenToolbars));
}

bool MustHideBand(const TAutoHideState& s)
{
    if (s.customizing || s.forcedShown)
        return false;
    // These states hide the band wherever the cursor is, so they come before the position tests.
    if (s.startingUp || !s.appActive || !s.mainWindowEnabled || s.docDragging)
        return true;
    const int32_t m = kAutoHideMargin;
    const TPoint p = s.cursor;
    auto inside = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    };
    switch (s.position) {
    case bpTop:
        // The zone reaches past the window's top edge; with dragY 4 its last row inside is y = 3.
        if (inside(-m, -s.screenHeight, s.clientWidth + m, s.dragY))
            return false;
        break;
    case bpLeft:
        if (inside(-s.screenWidth, -m, s.frameX + s.dragX, s.clientHeight + m))
            return false;
        break;
    default:
        // With a client width of 1000 and the default distances, the zone starts at x = 992.
        if (inside(s.clientWidth - s.dragX - s.frameX, -m, s.clientWidth + s.screenWidth, s.clientHeight + m))
            return false;
        break;
    }
    if (s.position != bpTop && s.fullScreenSideRule
        && inside(-s.screenWidth, -s.screenHeight, s.clientWidth + s.screenWidth, s.menuHeight + m))
        return false;
    // A hidden band's rectangle no longer counts; only the zones above bring it back.
    if (!s.bandExists || !s.bandVisible)
        return true;
    if (s.bandRect.Inflate(m, m).Contains(p) || s.bandPopupOpen)
        return false;
    return true;
}

} // namespace vel
