/*
 * Keeps a program-wide ring of edit positions and moves the caret back to them.
 * RememberEditPosition fills the ring, AdjustEditPositions shifts its entries when text is
 * replaced, and GoBack picks one relative to the caret. Entries name their document by serial
 * number, not by pointer, so an entry of a closed document shows up as a failed lookup and is
 * freed. A pending return from a fast-navigation jump goes before the ring and is used up by one
 * call.
 */
#include "editing/language/GoBack.h"

#include "document/doc/Doc.h"
#include "document/interfaces/ShellServices.h"
#include "document/paint/caret/Caret.h"
#include "editing/EditServices.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionRepaint.h"
#include "platform/Clock.h"
#include "services/Engine.h"
#include "services/EngineServices.h"

#include <algorithm>

namespace vel {

namespace {

TGoBackRing& Ring()
{
    static TGoBackRing ring {};
    return ring;
}

void ResetRing()
{
    Ring() = TGoBackRing {};
}

// The open document of an entry; the document asking is always open.
TDoc* DocOfEntry(const TGoBackEntry& entry, TDoc& current)
{
    if (entry.Doc == 0)
        return nullptr;
    if (entry.Doc == current.SerialNumber())
        return &current;
    return EngineService<IDocShell>().FindDocBySerial(entry.Doc);
}

// Frees the entries of documents that are gone and those in a headers-and-footers story (with
// `checkCount`, also those past their document's paragraphs).
void FreeStaleEntries(TDoc& current, bool checkCount)
{
    for (TGoBackEntry& e : Ring()) {
        const TDoc* doc = DocOfEntry(e, current);
        if (e.Doc == 0)
            continue;
        if (!doc || doc->StoryOfPar(e.Pos.Par) == stHeadersFooters
            || (checkCount && e.Pos.Par >= doc->ParCount()))
            e = TGoBackEntry {};
    }
}

void ActivateAndPlace(TDoc& doc, const TTextPos& pos)
{
    ActivateDocWindow(doc);
    SetCaret(doc, pos.Par, pos.Offset, mcNoteTime | mcDropSelection, 0);
    if (doc.Form)
        doc.Form->Invalidate();
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::DocumentEngine, "go-back ring", ResetRing, ResetRing);

const TGoBackRing& GoBackRing()
{
    return Ring();
}

void RememberEditPosition(TDoc& doc, const TTextPos& pos)
{
    // Freeing an entry at this place first keeps the place from taking two slots and lets it count
    // as new.
    ForgetEditPosition(doc, pos);
    if (doc.StoryOfPar(pos.Par) == stHeadersFooters)
        return;
    FreeStaleEntries(doc, false);
    TGoBackRing& ring = Ring();
    int chosen = -1;
    for (int i = int(kGoBackEntries) - 1; i >= 0 && chosen < 0; --i)
        if (ring[size_t(i)].Doc == 0)
            chosen = i;
    if (chosen < 0) {
        // The ring is full, so the lowest time goes. The search starts at the last slot and
        // compares strictly, so of equal times the higher index is taken: 50, 20, 40, 20, 60 picks
        // index 3.
        chosen = int(kGoBackEntries) - 1;
        for (int i = int(kGoBackEntries) - 1; i >= 0; --i)
            if (ring[size_t(i)].Time < ring[size_t(chosen)].Time)
                chosen = i;
    }
    TGoBackEntry& e = ring[size_t(chosen)];
    e.Doc = doc.SerialNumber();
    e.Pos = TTextPos { pos.Par, pos.Offset, 0, 0 };
    e.Time = Clock().TickMs();
}

void ForgetEditPosition(TDoc& doc, const TTextPos& pos)
{
    for (TGoBackEntry& e : Ring())
        if (e.Doc == doc.SerialNumber() && PositionsEqual(e.Pos, pos))
            e = TGoBackEntry {};
}

void AdjustEditPositions(TDoc& doc, const TTextRange& removed, const TTextRange& inserted)
{
    for (TGoBackEntry& e : Ring()) {
        if (e.Doc != doc.SerialNumber())
            continue;
        TCompoundFragment at;
        // The position travels as an empty range through the adjustment for fragments, and the
        // start of the result is its new place.
        at.SetRange(e.Pos.Par, e.Pos.Offset, e.Pos.Par, e.Pos.Offset);
        AdjustFragmentForReplace(at, removed, inserted);
        MakePos(at[0].Start.Par, at[0].Start.Offset, e.Pos);
    }
}

void GoBack(TDoc& doc)
{
    TFastNavReturn* slot = EngineService<IDocShell>().FastNavigationReturn();
    if (slot && slot->Doc) {
        TDoc& target = *slot->Doc;
        ActivateDocWindow(target);
        // Scrolling waits until the selection is restored; ScrollToCaret below then does it. Each
        // flag pushed here needs its own pop.
        target.PushFlagSet(TModeFlag::NoScrollToCaret);
        SetCaret(target, slot->Pos.Par, slot->Pos.Offset, 0, slot->Pos.Line);
        target.PopFlag();
        EnsureFragment(target.Selection);
        if (slot->Ranges.empty()) {
            ResetFragment(*target.Selection);
        } else {
            target.Selection->SetRange(slot->Ranges.front());
            for (size_t i = 1; i < slot->Ranges.size(); ++i)
                target.Selection->AppendRange(slot->Ranges[i]);
        }
        SelectionChanged(target);
        target.PushFlagSet(TModeFlag::HoldScreenUpdates);
        ScrollToCaret(target, 0);
        target.PopFlag();
        RequestBarRefresh();
        RepaintView(target);
        *slot = TFastNavReturn {};
        return;
    }

    FreeStaleEntries(doc, true);
    TGoBackRing& ring = Ring();
    // This order puts equal places next to each other, which the next loop relies on, and makes
    // the first match after the caret the nearest one.
    std::stable_sort(ring.begin(), ring.end(), [](const TGoBackEntry& a, const TGoBackEntry& b) {
        if (a.Doc != b.Doc)
            return a.Doc < b.Doc;
        return ComparePositions(a.Pos, b.Pos) < 0;
    });
    // Adjusting can bring two entries to one place. The earlier of a pair is freed, so a run of
    // equals keeps its last.
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        if (ring[i].Doc != 0 && ring[i].Doc == ring[i + 1].Doc
            && PositionsEqual(ring[i].Pos, ring[i + 1].Pos))
            ring[i] = TGoBackEntry {};

    const TGoBackEntry* target = nullptr;
    for (const TGoBackEntry& e : ring) {
        if (e.Doc == 0)
            continue;
        // The comparison is strict, so a caret standing on an entry moves on. With entries in
        // document 2 at paragraphs 3 and 9 and in document 3 at 1, a caret in document 2 at
        // paragraph 5 goes to 9, and from there to document 3.
        if (e.Doc > doc.SerialNumber()
            || (e.Doc == doc.SerialNumber() && ComparePositions(e.Pos, doc.Caret) > 0)) {
            target = &e;
            break;
        }
    }
    // Nothing lies after the caret, so the search wraps to the first used entry.
    for (const TGoBackEntry& e : ring)
        if (!target && e.Doc != 0)
            target = &e;
    if (!target) {
        ActivateAndPlace(doc, doc.Caret);
        return;
    }
    if (TDoc* other = DocOfEntry(*target, doc))
        ActivateAndPlace(*other, target->Pos);
}

} // namespace vel
