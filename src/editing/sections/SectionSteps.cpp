#include "editing/sections/SectionSteps.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/ParContent.h"
#include "document/model/ParFormat.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/EditServices.h"
#include "editing/content/InsertContent.h"
#include "editing/content/TextPrimitives.h"
#include "editing/executor/PostEditUpdate.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/marks/MarkUpkeep.h"
#include "editing/notes/InsertNote.h"
#include "editing/properties/PropertySteps.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/sections/SectionState.h"
#include "editing/typing/DeleteText.h"
#include "editing/undo/Operation.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "services/formatrecords/ContentCodes.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace vel {

namespace {

bool SectionStepsSameNoteOptions(const TNoteOptions& a, const TNoteOptions& b)
{
    return std::memcmp(&a, &b, sizeof(TNoteOptions)) == 0;
}

// The sections before a section, the nearest first.
std::vector<TSection*> SectionsBefore(TDoc& doc, const TSection& section)
{
    std::vector<TSection*> before;
    for (const auto& s : doc.Sections)
        if (s->FirstPar < section.FirstPar)
            before.push_back(s.get());
    std::sort(before.begin(), before.end(),
        [](const TSection* a, const TSection* b) { return a->FirstPar > b->FirstPar; });
    return before;
}

int SlotOf(TSection& section, const TField* mark)
{
    const auto slots = HeaderFooterSlots(section);
    for (size_t i = 0; i < slots.size(); ++i)
        if (mark && *slots[i] == mark)
            return int(i);
    return -1;
}

void SetSlot(TDoc& doc, TSection& section, int slot, TField* mark)
{
    std::array<TField*, 6> marks {};
    const auto slots = HeaderFooterSlots(section);
    for (size_t i = 0; i < slots.size(); ++i)
        marks[i] = *slots[i];
    marks[size_t(slot)] = mark;
    ExecuteStep(std::make_unique<TChangeSectHeadersOperation>(doc, &section, marks));
}

// A copy of a header's or footer's paragraphs for a section of its own, in front of the header and
// footer story: the content as it stands, the header's own mark codes left out and every other mark
// in it (its fields) copied, wrapped in a new header mark.
TField* CopyHeaderFooter(TDoc& doc, const TField& source)
{
    const int32_t first = source.Range.Start.Par;
    const int32_t last = std::min(source.Range.End.Par, doc.LastParOfStory(stHeadersFooters));
    std::unordered_map<uint32_t, TField*> copies;
    TMemory block;
    int32_t count = 0;
    for (int32_t i = first; i <= last; ++i) {
        const TPar* par = doc.ParAt(i);
        if (!par)
            continue;
        TContentReader reader(par->Content);
        TContentItem item;
        while (reader.Next(item)) {
            if (!item.IsCode) {
                block.Append(par->Content.Data() + item.Offset, 2);
                continue;
            }
            uint32_t value = item.Entry.Value;
            if (item.Entry.Code == pcMarkStart || item.Entry.Code == pcMarkEnd) {
                if (value == source.Handle())
                    continue;
                TField*& copy = copies[value];
                if (!copy) {
                    const TField* original = MarkOfHandle(value);
                    if (!original)
                        continue;
                    auto mark = NewMark(original->Kind);
                    mark->FieldType = original->FieldType;
                    mark->Text = original->Text;
                    mark->MarkFlags = original->MarkFlags;
                    copy = doc.AddMark(std::move(mark));
                }
                value = copy->Handle();
            }
            AppendContentCode(block, item.Entry.Code, value);
        }
        AppendParagraphEnd(block, par->Format);
        ++count;
    }
    const TTextPos at { doc.FirstParOfStory(stHeadersFooters), 0 };
    InsertContent(doc, std::move(block), at, ifNoMerge, stHeadersFooters, count);
    if (doc.StoryOfPar(at.Par + count) == stHeadersFooters)
        HandBackMarkStarts(doc, at.Par, count);
    const TPar* lastPar = doc.ParAt(at.Par + count - 1);
    return InsertMark(
        doc, NewMark(mkHeaderFooter), { at, { at.Par + count - 1, lastPar ? lastPar->CharCount : 0 } });
}

// Removes whole paragraphs of the header and footer story. The starts of the marks that begin right
// after them go with the deleted text; they are put back where that text begins.
void RemoveHeaderFooterPars(TDoc& doc, int32_t first, int32_t count)
{
    const TTextPos after { first + count, 0 };
    std::vector<std::pair<TField*, TTextRange>> following;
    for (TField* mark : MarkList(doc))
        if (ComparePositions(mark->Range.Start, after) == 0)
            following.emplace_back(mark, mark->Range);
    if (after.Par > doc.LastParOfStory(stHeadersFooters) && first > doc.FirstParOfStory(stHeadersFooters)) {
        // The story's last paragraphs: the end of the paragraph before them goes instead.
        const TPar* before = doc.ParAt(first - 1);
        const TPar* last = doc.ParAt(after.Par - 1);
        DeleteRange(doc,
            { { first - 1, before ? before->CharCount - 1 : 0 },
                { after.Par - 1, last ? last->CharCount - 1 : 0 } });
        return;
    }
    DeleteRange(doc, { { first, 0 }, after });
    int32_t index = 0;
    for (auto& [mark, range] : following) {
        if (!MarkOfHandle(mark->Handle()))
            continue;
        const TPar* par = doc.ParAt(first);
        bool present = false;
        if (par) {
            TContentReader reader(par->Content);
            TContentItem item;
            while (reader.Next(item) && item.IsCode)
                present = present || (item.Entry.Code == pcMarkStart && item.Entry.Value == mark->Handle());
        }
        if (present)
            continue;
        auto in = TInsDelFieldOperation::CreateFor(doc, mark, 0);
        in->Parts = 1;
        in->Options |= 1;
        in->StartPar = first;
        in->StartOffset = 0;
        in->StartCodeIndex = index++;
        in->EndPar = range.End.Par - count;
        in->EndOffset = range.End.Offset;
        ExecuteStep(std::move(in));
    }
}

// "Same as previous" for the header or footer being edited: on, the section of the caret's page
// shows the one of the section before; off, it gets a copy of its own to change.
void ToggleSameAsPrevious(TDoc& doc)
{
    TField* edited = doc.EditedHeaderFooter;
    if (!edited)
        return;
    const TPage* page = PageAt(doc, doc.EditedHeaderFooterPage);
    TSection* own = page && page->Section ? page->Section : SectionOfPar(doc, doc.Caret.Par);
    if (!own)
        return;
    int slot = SlotOf(*own, edited);
    TSection* holder = own;
    if (slot < 0)
        for (TSection* before : SectionsBefore(doc, *own))
            if ((slot = SlotOf(*before, edited)) >= 0) {
                holder = before;
                break;
            }
    if (slot < 0)
        return;
    BringMarksUpToDate(doc);
    if (holder != own) {
        // Linked: the section gets a copy of the inherited one, which it can then change alone.
        TField* copy = CopyHeaderFooter(doc, *edited);
        SetSlot(doc, *own, slot, copy);
        doc.EditedHeaderFooter = copy;
    } else {
        TField* inherited = nullptr;
        for (TSection* before : SectionsBefore(doc, *own))
            if ((inherited = *HeaderFooterSlots(*before)[size_t(slot)]))
                break;
        if (!inherited)
            return;
        // Linked again: the section's own copy goes, and it shows the earlier section's.
        SetSlot(doc, *own, slot, nullptr);
        BringMarksUpToDate(doc);
        const TTextRange range = edited->Range;
        RemoveHeaderFooterPars(doc, range.Start.Par, range.End.Par - range.Start.Par + 1);
        doc.EditedHeaderFooter = inherited;
    }
    BringMarksUpToDate(doc);
    doc.Caret = doc.EditedHeaderFooter->Range.Start;
    CurrentPostActions(doc).NewCaret = doc.Caret;
}

// Runs the steps as one undo operation of the kind. A failure is taken back by the operation's
// scope, leaving the document as it was (false); an operation that changed nothing is dropped.
template <class Steps> bool RunAsOneOperation(TDoc& doc, uint8_t kind, Steps steps)
{
    std::unique_ptr<TOperation> op;
    try {
        TOperationScope scope(doc, kind);
        steps();
        op = scope.Pop();
    } catch (...) {
        return false;
    }
    if (!op || op->IsEmpty())
        return false;
    if (doc.Form)
        UpdateAfterEdit(doc);
    CommitOperation(doc, std::move(op));
    return true;
}

} // namespace

bool ChangeSectionHeaderFooter(TDoc& doc, TSection& section, int slot, int action, const TField* source)
{
    if (slot < 0 || slot > 5 || doc.IsReadOnly())
        return false;
    TField* own = *HeaderFooterSlots(section)[size_t(slot)];
    if ((action == hfaDelete) != (own != nullptr) || (action == hfaCreateOwn && !source))
        return false;
    return RunAsOneOperation(doc, okFormatSections, [&] {
        BringMarksUpToDate(doc);
        if (action == hfaDelete) {
            const TTextRange range = own->Range;
            SetSlot(doc, section, slot, nullptr);
            BringMarksUpToDate(doc);
            RemoveHeaderFooterPars(doc, range.Start.Par, range.End.Par - range.Start.Par + 1);
        } else {
            TField* made = action == hfaCreateOwn ? CopyHeaderFooter(doc, *source)
                                                  : InsertEmptyHeaderFooter(doc, slot);
            SetSlot(doc, section, slot, made);
            // The first section holds every slot, blank where it has nothing: later sections
            // then never inherit a header from a section that has none of that kind.
            UpdateSectionRanges(doc);
            if (!doc.SectionsByIndex.empty()) {
                TSection& first = *doc.SectionsByIndex.front();
                for (int other = 0; other < 6; ++other)
                    if (!*HeaderFooterSlots(first)[size_t(other)]) {
                        TField* blank = InsertEmptyHeaderFooter(doc, other);
                        SetSlot(doc, first, other, blank);
                    }
            }
        }
        BringMarksUpToDate(doc);
        MarkRelayoutFrom(doc, 0);
        KeepSelectionAfterEdit(doc);
    });
}

bool DeleteSection(TDoc& doc, TSection& section)
{
    if (doc.IsReadOnly())
        return false;
    UpdateSectionRanges(doc);
    const int count = int(doc.SectionsByIndex.size());
    if (count < 2 || section.Index < 0 || section.Index >= count)
        return false;
    const bool last = section.Index == count - 1;
    TSection* before = section.Index > 0 ? doc.SectionsByIndex[size_t(section.Index - 1)] : nullptr;
    return RunAsOneOperation(doc, okDeleteText, [&] {
        TTextPos start { section.FirstPar, 0 };
        TTextPos end { section.LastPar + 1, 0 };
        if (last) {
            // The break that ends the section before goes with the text; the section that carries
            // on is this one's record, so it first becomes what the section before was.
            ExecuteStep(std::make_unique<TAssignSectOperation>(doc, &section, before));
            const TPar* beforeEnd = doc.ParAt(before->LastPar);
            const TPar* lastPar = doc.ParAt(section.LastPar);
            start = { before->LastPar, beforeEnd ? beforeEnd->CharCount - 1 : 0 };
            end = { section.LastPar, lastPar ? lastPar->CharCount : 0 };
        }
        DeleteText(doc, nullptr, start, end, dfByUser | dfLeaveSections);
        BringMarksUpToDate(doc);
        MarkRelayoutFrom(doc, std::max(0, start.Par));
        SetStateMarker(kMarkerSectionsChanged);
    });
}

void TFormatSectOperation::Undo()
{
    UpdateSectionRanges(Doc);
    for (size_t i = 0; i < Sections.size() && i < Records.size(); ++i) {
        TSection& s = *Sections[i];
        TRecord& r = Records[i];
        if (Numbering) {
            std::swap(s.PageNumberFormat, r.PageNumberFormat);
            std::swap(s.PageNumberStart, r.PageNumberStart);
        } else {
            std::swap(s.SectionFormat, r.Format);
        }
    }
    Doc.SetFlag(TModeFlag::ColumnGeometryStale, true);
    if (!Sections.empty())
        MarkRelayoutFrom(Doc, Sections.front()->FirstPar);
    SetStateMarker(kMarkerSectionsChanged);
}

void TFormatNotesOperation::Undo()
{
    UpdateSectionRanges(Doc);
    TTextRange range;
    MakeRange(FirstPar, 0, LastPar, 0, range);
    const std::vector<TSection*> sections = SectionsInRange(Doc, range);
    bool changed = false;
    for (size_t i = 0; i < sections.size() && i < Footnotes.size() && i < Endnotes.size(); ++i) {
        TSection& s = *sections[i];
        if (SectionStepsSameNoteOptions(s.FootnoteOptions, Footnotes[i])
            && SectionStepsSameNoteOptions(s.EndnoteOptions, Endnotes[i]))
            continue;
        std::swap(s.FootnoteOptions, Footnotes[i]);
        std::swap(s.EndnoteOptions, Endnotes[i]);
        changed = true;
    }
    if (changed && !sections.empty()) {
        RelayoutFromStart(Doc);
        // Where endnotes go is one setting for the whole document.
        for (const auto& s : Doc.Sections)
            s->EndnoteOptions.Position = sections.front()->EndnoteOptions.Position;
    }
    if (!CharFormatsEqual(Doc.FootnoteRefFormat, FootnoteFormat))
        std::swap(Doc.FootnoteRefFormat, FootnoteFormat);
    if (!CharFormatsEqual(Doc.EndnoteRefFormat, EndnoteFormat))
        std::swap(Doc.EndnoteRefFormat, EndnoteFormat);
    SetStateMarker(kMarkerSectionsChanged);
}

void TNoteSeparatorOperation::Undo()
{
    std::swap(Doc.NoteSeparators, Value);
    RelayoutFromStart(Doc);
}

void TChangeSectHeadersOperation::Undo()
{
    const auto slots = HeaderFooterSlots(*Section);
    for (size_t i = 0; i < slots.size(); ++i)
        std::swap(*slots[i], Marks[i]);
    Doc.SetFlag(TModeFlag::SectionRangesStale, true);
    UpdateSectionRanges(Doc);
    MarkRelayoutFrom(Doc, Section->FirstPar);
    SetStateMarker(kMarkerSectionsChanged);
}

void RegisterSectionCommands()
{
    RegisterCommandWorker<dcToggleSameAsPrevious>([](TDoc& doc) {
        ToggleSameAsPrevious(doc);
        return true;
    });
    RegisterCommandWorker<dcSetNoteSeparator>([](TDoc& doc, const TSetNoteSeparatorArgs& args) {
        const uint8_t value = args.Separators;
        if (value != doc.NoteSeparators)
            ExecuteStep(std::make_unique<TNoteSeparatorOperation>(doc, value));
        return true;
    });
}

} // namespace vel
