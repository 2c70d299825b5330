#include "editing/undo/KeyUpdateHold.h"

#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "document/text/SpellState.h"
#include "editing/executor/PostEditUpdate.h"
#include "editing/undo/PostEdit.h"

#include <utility>

namespace vel {

namespace {

// The hold in force (one at a time: keys are typed one after the other).
struct THeldKey {
    TDoc* Doc = nullptr;
    // Layouts wait until the first flush.
    bool HoldsLayout = false;
    // The paragraph whose layout waits, and where it stood.
    TPar* Par = nullptr;
    int32_t Index = -1;
    // The caret's paragraph when it was analysed as the key came.
    const TPar* Analysed = nullptr;
    // The update of the first recorded command was held, and is still owed.
    bool UpdateHeld = false;
    bool UpdateOwed = false;
};

THeldKey gHeld;

} // namespace

TKeyUpdateHold::TKeyUpdateHold(TDoc& doc)
{
    if (gHeld.Doc)
        return;
    doc_ = &doc;
    gHeld = THeldKey {};
    gHeld.Doc = &doc;
    gHeld.HoldsLayout = true;
    if (const TPar* par = doc.ParAt(doc.Caret.Par); par && (par->Flags & pfAnalyzed))
        gHeld.Analysed = par;
}

TKeyUpdateHold::~TKeyUpdateHold()
{
    if (!doc_)
        return;
    TDoc& doc = *doc_;
    try {
        FlushHeldLayout(doc);
        const bool owed = gHeld.UpdateOwed;
        gHeld = THeldKey {};
        if (owed && doc.Form)
            UpdateAfterEdit(doc);
    } catch (...) {
        // Left while an error goes on: the next command's update brings the view up to date.
        gHeld = THeldKey {};
    }
}

void FlushHeldLayout(TDoc& doc)
{
    if (gHeld.Doc != &doc)
        return;
    gHeld.HoldsLayout = false;
    TPar* par = std::exchange(gHeld.Par, nullptr);
    if (!par)
        return;
    int32_t index = gHeld.Index;
    // Paragraphs added or removed before it since moved it.
    if (doc.ParAt(index) != par) {
        index = -1;
        for (int32_t i = 0; i < doc.ParCount() && index < 0; ++i)
            if (doc.ParAt(i) == par)
                index = i;
    }
    if (index < 0)
        return;
    // The layout brings the codes the key's text went in with into their usual form, which changes
    // the paragraph's bytes but not its text or formats: spelling findings that held still do.
    const bool spellingHeld = SpellStateHolds(*par);
    RelayoutParInPlace(doc, index);
    if (spellingHeld)
        SpellContentRecoded(*par);
}

bool HoldParLayout(TDoc& doc, TPar& par, int32_t index)
{
    if (gHeld.Doc != &doc || !gHeld.HoldsLayout)
        return false;
    if (!gHeld.Par) {
        gHeld.Par = &par;
        gHeld.Index = index;
        return true;
    }
    if (gHeld.Par == &par)
        return true;
    // Another paragraph: the held one is laid out first, and this one as usual.
    FlushHeldLayout(doc);
    return false;
}

bool HeldParKeepsAnalysis(const TDoc& doc, const TPar& par)
{
    return gHeld.Doc == &doc && gHeld.HoldsLayout && gHeld.Par == &par && gHeld.Analysed == &par;
}

bool HoldPostEditUpdate(TDoc& doc)
{
    if (gHeld.Doc != &doc || gHeld.UpdateHeld)
        return false;
    gHeld.UpdateHeld = true;
    gHeld.UpdateOwed = true;
    return true;
}

bool PostEditUpdateOwed(const TDoc& doc)
{
    return gHeld.Doc == &doc && gHeld.UpdateOwed;
}

void PayHeldUpdate(TDoc& doc)
{
    if (gHeld.Doc != &doc)
        return;
    FlushHeldLayout(doc);
    gHeld.UpdateOwed = false;
}

} // namespace vel
