/*
 * Numbers note references as text is placed and carries the result into the notes themselves.
 * RenumberNoteReferences walks a paragraph's marks from a given line, takes numbers from counters
 * the caller owns, and resets the note paragraphs whose reference changed. SyncNoteMarkTexts works
 * from the other side: starting at a note's own paragraph it goes through the note's Partner link
 * back to the reference and copies the number text. The reference must therefore be numbered
 * before the note's paragraph is synced.
 */
#include "document/layout/flow/NoteNumbers.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/MarkRanges.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"

#include <vector>

namespace vel {

namespace {

// The start of a line's content, moved back over the attribute and marker entries standing right
// before it: a reference's start marker may stand in front of the line's first character.
size_t LineContentStart(const TPar& par, int32_t firstLine)
{
    // The first line, or a line number past the end, means the whole paragraph from content offset
    // 0.
    if (firstLine <= 0 || size_t(firstLine) >= par.Lines.size())
        return 0;
    const uint8_t* data = par.Content.Data();
    size_t at = std::min(size_t(par.Lines[size_t(firstLine)]->ContentOffset), par.Content.Size());
    // Code entries have a fixed size, so the walk goes back one whole entry at a time and stops at
    // plain text or at an entry of another kind. Starting at the line's own offset could miss a
    // start marker just before it, and that reference would go unnumbered.
    while (CodeEntryEndsAt(data, at)) {
        const TCodeEntry e = ReadCodeEntry(data + at - kCodeEntrySize);
        if (!IsAttributeCode(e.Code) && !IsMarkerCode(e.Code))
            break;
        at -= kCodeEntrySize;
    }
    return at;
}

// Drops the layout of the paragraphs covered by the note that the reference's Partner marks;
// paragraphs in that range which are not note text are left alone.
void ResetNoteText(TDoc& doc, const TField& reference)
{
    if (!reference.Partner)
        return;
    const TTextRange& r = reference.Partner->Range;
    for (int32_t p = r.Start.Par; p <= r.End.Par; ++p)
        if (TPar* note = doc.ParAt(p); note && doc.IsNotePar(p))
            ResetLayout(*note, false, 0);
}

} // namespace

bool DocHasNotes(const TDoc& doc)
{
    return doc.StoryCounts[stFootnotes] > 0 || doc.StoryCounts[stEndnotes] > 0;
}

// With nextFootnote at 5 and three footnote references, the second with a custom mark, the numbers
// become 5, 5 and 6 and the counter ends at 7.
bool RenumberNoteReferences(
    TDoc& doc, TPar& par, int32_t firstLine, int32_t& nextFootnote, int32_t& nextEndnote)
{
    const size_t from = LineContentStart(par, firstLine);
    const TSection* section = nullptr;
    bool changed = false;
    TContentReader reader(par.Content.Data(), par.Content.Size(), from);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode || item.Entry.Code != pcMarkStart)
            continue;
        TField* ref = MarkOfHandle(TMarkHandle(item.Entry.Value));
        if (!ref || ref->Kind != uint8_t(mkNoteReference))
            continue;
        // The endnote bit is read from the note, not from the reference; a reference without a
        // Partner counts as a footnote.
        const bool endnote = ref->Partner && (ref->Partner->NoteFlags & 1);
        int32_t& counter = endnote ? nextEndnote : nextFootnote;
        if (!(ref->MarkFlags & 1)) {
            // A custom mark is not counted.
            ref->NoteNumber = counter - 1;
            continue;
        }
        // Looked up at the first automatically numbered reference and reused, since one paragraph
        // lies in one section.
        if (!section)
            section = SectionOfPar(doc, par.GetIndex());
        const int32_t before = ref->NoteNumber;
        const bool textChanged = section ? ref->SetNoteNumber(*section, counter) : false;
        if (!section)
            ref->NoteNumber = counter;
        // Either change is enough: the text can change while the number stays, and the reverse.
        if (textChanged || before != ref->NoteNumber) {
            ResetNoteText(doc, *ref);
            changed = true;
        }
        ++counter;
    }
    return changed;
}

bool SyncNoteMarkTexts(TDoc& doc, TPar& par)
{
    // The paragraph's note numbers first: most paragraphs hold none, and finding the note a paragraph
    // belongs to looks through the document's marks.
    std::vector<TField*> numbers;
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode || item.Entry.Code != pcMarkStart)
            continue;
        TField* mark = MarkOfHandle(TMarkHandle(item.Entry.Value));
        if (mark && mark->Kind == uint8_t(mkNoteNumber))
            numbers.push_back(mark);
    }
    if (numbers.empty())
        return false;
    // The way back from note to reference: the mark around this paragraph's text has the reference
    // as its Partner. Custom-marked references are left out, so their notes keep the text they
    // have.
    const TField* text = NoteTextMarkAt(doc, par.GetIndex());
    const TField* ref = text ? text->Partner : nullptr;
    if (!ref || !(ref->MarkFlags & 1))
        return false;
    bool changed = false;
    for (TField* mark : numbers) {
        if (mark->NoteNumberText != ref->NoteNumberText) {
            mark->NoteNumberText = ref->NoteNumberText;
            mark->NoteNumber = ref->NoteNumber;
            changed = true;
        }
    }
    return changed;
}

} // namespace vel
