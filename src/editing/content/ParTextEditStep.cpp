/*
 * Swaps stretches of plain text inside one paragraph without a separate deletion and insertion.
 * ExchangeTextInPar checks the paragraph, the range and the new text in turn and gives up if one
 * of them refuses. Otherwise it runs a TParTextEditStep, whose Undo works in both directions: it
 * puts in the texts of Edits and leaves in Edits what it took out, so the next run reverses it.
 * The step's arithmetic relies on the checks keeping one text unit equal to one position and two
 * bytes.
 */
#include "editing/content/ParTextEditStep.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/interfaces/ProofingServices.h"
#include "document/model/CharClasses.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/text/SpellState.h"
#include "editing/content/FontFallback.h"
#include "editing/content/InsDelOperation.h"
#include "editing/marks/MarkUpkeep.h"
#include "editing/undo/KeyUpdateHold.h"
#include "editing/undo/PostEdit.h"
#include "services/EngineServices.h"

#include <algorithm>
#include <cstring>

namespace vel {

namespace {

// Whether positions [start, end) are text units only (no format change, mark, special character or
// object inside).
bool IsPlainTextStretch(const TPar& par, int32_t start, int32_t end)
{
    // The paragraph's last position cannot be part of a stretch: with CharCount 10, end may be at
    // most 9, which covers positions up to 8.
    if (start < 0 || end <= start || end >= par.CharCount)
        return false;
    const uint8_t* data = par.Content.Data();
    const size_t size = par.Content.Size();
    const size_t at = par.CharByteOffset(start);
    if (at + 2 > size || ReadUnit(data + at) == 0)
        return false;
    // [4, 7) needs six bytes of unbroken text; a code entry inside ends the run earlier and the
    // stretch is refused.
    return TextRunEnd(data, size, at) >= at + size_t(end - start) * 2;
}

// Whether a mark begins right before the plain stretch [start, end) and ends right after it (only
// format changes may stand between).
bool MarkAroundExactly(const TPar& par, int32_t start, int32_t end)
{
    const uint8_t* data = par.Content.Data();
    const size_t size = par.Content.Size();
    const size_t first = par.CharByteOffset(start);
    const size_t last = first + size_t(end - start) * 2;
    // Goes outward from the stretch through the adjoining code entries. For an opening mark, the
    // entries behind the stretch are searched for the end with the same value, so nested marks and
    // format codes in between do not hide a pair.
    for (size_t before = first; CodeEntryEndsAt(data, before); before -= kCodeEntrySize) {
        const TCodeEntry opening = ReadCodeEntry(data + before - kCodeEntrySize);
        if (opening.Code != pcMarkStart)
            continue;
        for (size_t after = last; IsCodeEntryAt(data, size, after); after += kCodeEntrySize) {
            const TCodeEntry closing = ReadCodeEntry(data + after);
            if (closing.Code == pcMarkEnd && closing.Value == opening.Value)
                return true;
        }
    }
    return false;
}

} // namespace

bool ParTakesTextEdits(TDoc& doc, int32_t index)
{
    TPar* par = doc.ParAt(index);
    if (!par)
        return false;
    // A paragraph a typed key just added to keeps what its analysis found until it is laid out.
    if (!HeldParKeepsAnalysis(doc, *par))
        par->Analyze();
    if (par->Flags & (pfGenerated | pfHasShapeAnchors | pfHasDropCap | pfWrapsAround))
        return false;
    if (par->HasAutoNoteNumber())
        return false;
    TContentReader reader(par->Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode || IsAttributeCode(item.Entry.Code) || item.Entry.Code == pcSpecialChar)
            continue;
        // Format codes and special characters have passed above. A marker whose handle leads to no
        // mark is refused just like a mark of another kind, and so is a code that is no marker.
        const TField* mark = IsMarkerCode(item.Entry.Code) ? MarkOfHandle(item.Entry.Value) : nullptr;
        if (!mark || mark->Kind != mkBookmark)
            return false;
    }
    return true;
}

bool RangeTakesExchange(const TPar& par, int32_t start, int32_t end)
{
    // At least two positions are tested: for start 5 and end 6, [5, 7) must be plain. An empty
    // range can pass as well, which makes the exchange a pure insertion.
    return IsPlainTextStretch(par, start, std::max(end, start + 2)) && !MarkAroundExactly(par, start, end);
}

bool TextFitsExchange(TDoc& doc, const TPar& par, int32_t start, std::u16string_view text)
{
    if (text.empty())
        return false;
    const TCharFormat format = par.CharFormatAt(start);
    if (doc.DefaultLanguage != 0 && format[csLanguage] != doc.DefaultLanguage)
        return false;
    TRegFont* font = FontEntryOf(format.Font());
    for (const char16_t c : text) {
        // Surrogates are refused even in valid pairs. Accepted text thus has one unit for each
        // character, and text.size() can serve as a distance in positions for the caret.
        if (c < 32 || MapSpecialChar(c) != 0 || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        char32_t drawn = c;
        // FontFits can put a substitute into `drawn`. Such a character is refused, because the
        // step writes the units as they were given.
        if (font && (!FontFits(*font, drawn) || drawn != c))
            return false;
    }
    return true;
}

bool ExchangeTextInPar(TDoc& doc, int32_t par, int32_t start, int32_t end, std::u16string_view text)
{
    const TPar* p = doc.ParAt(par);
    // The range is checked before the text, so that CharFormatAt is asked about a start already
    // known to lie on text.
    if (!p || !ParTakesTextEdits(doc, par) || !RangeTakesExchange(*p, start, end)
        || !TextFitsExchange(doc, *p, start, text))
        return false;
    std::vector<TParTextEdit> edits { TParTextEdit { start, end - start, std::u16string(text) } };
    ExecuteStep(std::make_unique<TParTextEditStep>(doc, par, std::move(edits)));
    doc.Caret = TTextPos { par, start + int32_t(text.size()), 0, 0 };
    TPostActions& actions = CurrentPostActions(doc);
    actions.NewCaret = doc.Caret;
    EnsureFragment(actions.NewFragment);
    ResetFragment(*actions.NewFragment);
    return true;
}

size_t TParTextEditStep::MemoryUse() const
{
    // Counts what Edits holds at the moment, so the figure changes when Undo swaps a long text for
    // a short one.
    size_t bytes = kBaseMemoryUse + Edits.size() * sizeof(TParTextEdit);
    for (const TParTextEdit& edit : Edits)
        bytes += edit.Text.size() * sizeof(char16_t);
    return bytes;
}

void TParTextEditStep::Undo()
{
    TPar* par = Doc.ParAt(Par);
    if (!par || Edits.empty())
        return;
    // One exchange within a run of format keeps the spelling marks away from it; several are checked
    // again whole.
    const bool spellingHeld = Edits.size() == 1 && SpellStateHolds(*par);
    // From the last edit to the first, so that the offsets of those before stay valid.
    std::vector<TParTextEdit> back(Edits.size());
    for (size_t i = Edits.size(); i-- > 0;) {
        const TParTextEdit& edit = Edits[i];
        const size_t at = par->CharByteOffset(edit.Offset);
        // Edit lengths are in units, so the bytes are twice that. The old text must be copied out
        // before Erase; the copy becomes the text of the reverse edit.
        const size_t length = size_t(edit.Length) * 2;
        std::u16string taken(size_t(edit.Length), u'\0');
        std::memcpy(taken.data(), par->Content.Data() + at, length);
        par->Content.Erase(at, length);
        par->Content.Insert(at, edit.Text.data(), edit.Text.size() * 2);
        back[i] = TParTextEdit { edit.Offset, int32_t(edit.Text.size()), std::move(taken) };
    }
    par->Content.Seek(par->Content.Size());
    // The edits that take this back stand where the new texts now are; the positions the program
    // keeps follow each change in turn.
    int32_t delta = 0;
    TTextPos caret {};
    for (size_t i = 0; i < back.size(); ++i) {
        // Reverse offsets include the growth from the edits before them. Two edits at 2 and 10,
        // each putting 5 units in place of 3, get reverse offsets 2 and 12 with length 5, and
        // CharCount grows by 4.
        back[i].Offset = Edits[i].Offset + delta;
        const int32_t at = back[i].Offset;
        const TTextRange removed { { Par, at, 0, 0 }, { Par, at + Edits[i].Length, 0, 0 } };
        const TTextRange inserted { { Par, at, 0, 0 }, { Par, at + back[i].Length, 0, 0 } };
        AdjustPositionsForReplace(Doc, removed, inserted);
        delta += back[i].Length - Edits[i].Length;
        caret = inserted.End;
    }
    par->CharCount += delta;
    par->ContentChanged();
    Edits = std::move(back);

    if (!Doc.Flag(TModeFlag::MarksStale)) {
        UpdateMarksOfPar(Doc, Par);
    }
    // Level 9 is treated like an unset level; with another one, changed text also means a changed
    // outline.
    const int32_t level = par->Format.Get(ppOutlineLevel);
    if (level != 9 && level != kUnset32)
        Doc.SetFlag(TModeFlag::OutlineChanged, true);
    if (Edits.size() == 1) {
        // Edits already holds the reverse edit here: its Text is what was taken out, and its
        // Length is the length of what went in. Reading it as the original edit would swap the two
        // counts.
        const TParTextEdit& edit = Edits.front();
        const int32_t removed = int32_t(edit.Text.size());
        SpellTextEdited(*par, spellingHeld, edit.Offset, removed, edit.Length);
        EngineService<IProofingService>().SpellcheckParEdited(Doc, Par, edit.Offset, removed, edit.Length);
    } else {
        EngineService<IProofingService>().SpellcheckParEdited(Doc, Par, -1, 0, 0);
    }
    if (Doc.IsParInTable(Par))
        Doc.ResetTableCaches();
    RelayoutParInPlace(Doc, Par);
    // The caret ends behind the new text of the last edit, in offsets that already include the
    // shifts of the earlier ones.
    CurrentPostActions(Doc).NewCaret = caret;
}

} // namespace vel
