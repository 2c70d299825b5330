/*
 * Builds short labels for the notes of a document and supplies a bookmark name for a note's
 * reference. NoteChoices gathers references and note numbers in one pass over the marks, then
 * follows Partner from each reference to its note text. NoteRefBookmark reuses a bookmark around
 * the reference or inserts one through the command, borrowing the user's selection for it and
 * putting it back.
 */
#include "editing/notes/NoteChoices.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/text/TextExtraction.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"

#include <algorithm>
#include <map>
#include <string>

namespace vel {

namespace {

// Counted in UTF-16 units, before the dots and the page are added.
constexpr size_t kLabelLength = 24;

std::u16string RangeText(const TDoc& doc, const TTextRange& range)
{
    // A range over several paragraphs gives an empty text.
    if (range.Start.Par != range.End.Par)
        return {};
    return GetParTextSpan(
        doc, { range.Start.Par, range.Start.Offset, range.End.Offset - range.Start.Offset }, tfPlain);
}

} // namespace

std::vector<TNoteChoice> NoteChoices(TDoc& doc)
{
    // Page numbers are shown in this view only, and LocatePos below needs the pages laid out
    // first.
    const bool pages = doc.ViewMode == TViewMode::PrintLayout;
    if (pages)
        PaginateToEnd(doc);
    // Where each note's number ends in its first paragraph.
    std::map<std::pair<int32_t, int32_t>, int32_t> numberEnds;
    std::vector<TField*> references;
    for (const auto& mark : doc.Marks) {
        if (!mark)
            continue;
        if (mark->Kind == mkNoteNumber)
            numberEnds[{ mark->Range.Start.Par, mark->Range.Start.Offset }] = mark->Range.End.Offset;
        else if (mark->Kind == mkNoteReference && mark->Partner)
            references.push_back(mark.get());
    }
    // The labels follow the references through the text, whatever order the marks are stored in.
    std::sort(references.begin(), references.end(), [](const TField* a, const TField* b) {
        return ComparePositions(a->Range.Start, b->Range.Start) < 0;
    });
    std::vector<TNoteChoice> choices;
    for (TField* reference : references) {
        const TField& note = *reference->Partner;
        const TTextPos start = note.Range.Start;
        const TPar* par = doc.ParAt(start.Par);
        if (!par)
            continue;
        int32_t from = start.Offset;
        if (const auto it = numberEnds.find({ start.Par, start.Offset }); it != numberEnds.end())
            from = it->second;
        // CharCount - 1 leaves out the paragraph mark: with a number at 0 to 1 and a CharCount of
        // 12, the label takes offsets 1 to 11.
        std::u16string text
            = TrimBlanks(RangeText(doc, { { start.Par, from }, { start.Par, par->CharCount - 1 } }));
        // A custom mark is put in front before the cut below, so it uses up part of the label's
        // length.
        if (!(reference->MarkFlags & mfAutoNumbered))
            text = u"[" + TrimBlanks(RangeText(doc, reference->Range)) + u"] " + text;
        if (text.size() > kLabelLength)
            text = text.substr(0, kLabelLength) + u"...";
        if (pages) {
            TTextPos at = start;
            // This is the page of the note text, not of its reference; pages count from 0, hence
            // the 1 added.
            LocatePos(doc, at);
            const std::string page = std::to_string(at.Page + 1);
            text += u" (page " + std::u16string(page.begin(), page.end()) + u")";
        }
        choices.push_back({ reference, (note.NoteFlags & 1) != 0, std::move(text) });
    }
    return choices;
}

std::u16string NoteRefBookmark(TDoc& doc, TField& reference)
{
    // A wider bookmark will do as long as it covers the whole reference; the first such mark in
    // the list wins.
    for (const auto& mark : doc.Marks)
        if (mark && mark->Kind == mkBookmark
            && ComparePositions(mark->Range.Start, reference.Range.Start) <= 0
            && ComparePositions(reference.Range.End, mark->Range.End) <= 0)
            return mark->Text;
    std::u16string name;
    // The empty name forces the first pass; with _Ref1 and _Ref2 taken, the loop ends at _Ref3.
    for (int n = 1; name.empty() || BookmarkByName(doc, name); ++n) {
        const std::string number = std::to_string(n);
        name = u"_Ref" + std::u16string(number.begin(), number.end());
    }
    // The bookmark goes over the reference as the selection; the user's selection and caret stay.
    const TTextPos caret = doc.Caret;
    // Cloned before SelectRange replaces the selection's contents; null records that there was
    // nothing selected.
    const TFragmentPtr kept = HasSelection(doc) ? CloneFragment(*doc.Selection) : nullptr;
    doc.PushFlagSet(TModeFlag::NoScrollToCaret);
    SelectRange(doc, reference.Range, ssReplace);
    ExecuteCommand<dcInsertBookmark>(doc, { .Name = &name });
    if (kept)
        doc.Selection->Assign(*kept);
    else
        ResetFragment(*doc.Selection);
    doc.Caret = caret;
    // Announced once selection and caret are both back, and before the flag that holds off
    // scrolling is popped.
    SelectionChanged(doc);
    doc.PopFlag();
    return name;
}

} // namespace vel
