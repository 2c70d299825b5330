/*
 * Implements an undo step that either takes a range of text out of the document or puts stored
 * text in. One method carries out whichever is pending and then flips the state, so the same call
 * performs, reverses and repeats the edit. While the text is out, the step holds it as a content
 * block together with the marks, table rows and sections it refers to; inserting hands them back.
 * The work splits by shape: within a paragraph, across paragraphs, whole paragraphs before another
 * story, or at the document's end. Each deletion form leaves the range that its insertion
 * counterpart needs, and the reverse.
 */
#include "editing/content/InsDelOperation.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/interfaces/ProofingServices.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/view/Zoom.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/paint/view/SplitView.h"
#include "document/pictures/DocShapes.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "document/text/SpellState.h"
#include "editing/EditState.h"
#include "editing/content/ContentBlock.h"
#include "editing/language/GoBack.h"
#include "editing/marks/MarkUpkeep.h"
#include "editing/undo/PostEdit.h"
#include "services/EngineServices.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace vel {

namespace {

// A shape taken out of the document with its text carries this bit in its work flags.
constexpr uint8_t kShapeDeleted = 4;
// The paragraph flag that makes layout look for objects to wrap around.
constexpr uint16_t kParWrapsAround = pfWrapsAround;

// The end of the character before position n (0 for n = 0).
size_t ByteAfterChar(const TPar& par, int32_t n)
{
    return n <= 0 ? 0 : par.CharEndByteOffset(n - 1);
}

// The first character's bytes at or after `offset`, or the content's end.
size_t NextCharacterByte(const TMemory& content, size_t offset)
{
    TContentReader reader(content.Data(), content.Size(), offset);
    TContentItem item;
    while (reader.Next(item))
        if (!item.IsCode || IsCharacterCode(item.Entry.Code))
            return item.Offset;
    return content.Size();
}

// The offset after the mark codes standing at `offset`; their marks are added to `marks` when given.
size_t SkipMarkers(const TMemory& content, size_t offset, std::vector<THandle>* marks = nullptr)
{
    // The code byte of an entry follows its two-byte unit, hence offset + 2. A mark already in the
    // list is not added again.
    while (
        IsCodeEntryAt(content.Data(), content.Size(), offset) && IsMarkerCode(content.Data()[offset + 2])) {
        if (marks) {
            const THandle mark = ReadCodeEntry(content.Data() + offset).Value;
            if (std::find(marks->begin(), marks->end(), mark) == marks->end())
                marks->push_back(mark);
        }
        offset += kCodeEntrySize;
    }
    return offset;
}

// The character format in force after the bytes [begin, end) of paragraph content that starts there.
TCharFormat RunningFormat(const uint8_t* data, size_t begin, size_t end)
{
    // Counting starts from the default format, so `begin` has to be the start of a paragraph's
    // content; started later, codes that still apply would be missed.
    TCharFormat format = DefaultCharFormat();
    TContentReader reader(data, end, begin);
    TContentItem item;
    while (reader.Next(item))
        if (item.IsCode && IsAttributeCode(item.Entry.Code))
            format[item.Entry.Code] = int32_t(item.Entry.Value);
    return format;
}

// The character format in force at a byte offset of paragraph content.
TCharFormat RunningFormat(const TMemory& content, size_t end)
{
    return RunningFormat(content.Data(), 0, std::min(end, content.Size()));
}

// One attribute entry for each slot whose value differs, so that the text after them keeps `to`.
void AppendFormatChange(TMemory& out, const TCharFormat& from, const TCharFormat& to)
{
    // The slot index doubles as the code of the attribute entry, which is why it can be written
    // directly.
    for (int slot = 0; slot < kCharSlotCount; ++slot)
        if (from[slot] != to[slot])
            AppendContentCode(out, uint8_t(slot), uint32_t(to[slot]));
}

void AppendBytes(TMemory& out, const TMemory& from, size_t begin, size_t end)
{
    if (end > begin)
        out.Append(from.Data() + begin, end - begin);
}

void AppendParEnd(TMemory& out)
{
    const char16_t unit = kTransportParEnd;
    out.Append(&unit, 2);
}

void AppendParFormat(TMemory& out, const TParFormat& format)
{
    const char16_t unit = kTransportParFormat;
    out.Append(&unit, 2);
    out.Append(format.Bytes, sizeof(format.Bytes));
}

// Calls f(code entry) for every code entry of a content block's paragraph content.
template <class F> void ForEachCode(const TMemory& block, F&& f)
{
    // Walking by segments keeps the paragraph units and the raw format bytes between them from
    // being read as content.
    for (const TContentSegment& s : SplitContentBlock(block)) {
        TContentReader reader(block.Data(), s.End, s.Begin);
        TContentItem item;
        while (reader.Next(item))
            if (item.IsCode)
                f(item.Entry);
    }
}

bool HasPageOrColumnBreak(const TMemory& block)
{
    bool found = false;
    ForEachCode(block, [&](const TCodeEntry& e) {
        if (e.Code == pcSpecialChar) {
            const char16_t c = CharOfCode(e.Code, e.Value);
            found = found || c == scPageBreak || c == scColumnBreak;
        }
    });
    return found;
}

bool HasMarkCodes(const TMemory& block)
{
    bool found = false;
    ForEachCode(block, [&](const TCodeEntry& e) { found = found || IsMarkerCode(e.Code); });
    return found;
}

bool HasShapeAnchorOrDropCap(const TMemory& block)
{
    bool found = false;
    ForEachCode(block, [&](const TCodeEntry& e) {
        if (e.Code == pcMarkStart)
            if (const TField* mark = MarkOfHandle(e.Value))
                found = found || mark->Kind == mkShapeAnchor || mark->Kind == mkDropCap;
    });
    return found;
}

// Only flags the shape; it stays in the document's list. A handle in stored text can so be revived
// when the text returns, and the destructor frees the shape if it does not.
void SetShapeDeleted(THandle shape, bool deleted)
{
    if (TShape* s = ShapeOfHandle(shape)) {
        if (deleted)
            s->WorkFlags |= kShapeDeleted;
        else
            s->WorkFlags &= uint8_t(~kShapeDeleted);
    }
}

// Removes a shape from the document and frees it.
// Shapes anchored in paragraphs that are going away forget them (the text that keeps the anchor
// gives it again when it is analysed).
void ForgetShapeAnchors(TDoc& doc, const std::unordered_set<const TPar*>& going)
{
    // Has to run before the paragraphs are erased, so that no shape is left pointing to a freed
    // one.
    if (going.empty())
        return;
    for (const auto& shape : doc.Shapes)
        if (shape && going.count(shape->AnchorPar))
            shape->AnchorPar = nullptr;
}

// A paragraph's Index mirrors its place in doc.Pars, so inserting or erasing anywhere but at the
// tail has to be followed by this.
void RenumberParsFrom(TDoc& doc, int32_t first)
{
    for (size_t i = size_t(std::max(first, 0)); i < doc.Pars.size(); ++i)
        doc.Pars[i]->Index = int32_t(i);
}

// The sections go in the order of the breaks that end them in the main text; section lookup counts
// on it. The last section, which ends with no break, stays last.
void ReorderSections(TDoc& doc)
{
    std::vector<std::unique_ptr<TSection>> ordered;
    ordered.reserve(doc.Sections.size());
    const int32_t last = doc.LastParOfStory(stMain);
    for (int32_t p = 0; p <= last; ++p) {
        const THandle handle = doc.ParAt(p)->GetSectionBreak();
        if (handle == kNilHandle)
            continue;
        for (auto& s : doc.Sections)
            if (s && s->Handle() == handle) {
                ordered.push_back(std::move(s));
                break;
            }
    }
    // Sections moved above have left null slots behind, so this picks up just those that no break
    // in the main text claimed.
    for (auto& s : doc.Sections)
        if (s)
            ordered.push_back(std::move(s));
    doc.Sections = std::move(ordered);
}

// Page sizes and column geometry follow the sections; the zoom's pixel forms are computed again.
void RecomputePageGeometry(TDoc& doc)
{
    doc.SetFlag(TModeFlag::SectionRangesStale, true);
    doc.SetFlag(TModeFlag::ColumnGeometryStale, true);
    // Three flag states are pushed here and PopFlags(3) takes off as many; the two counts have to
    // change together.
    doc.PushFlagClear(TModeFlag::CaretFollowsView);
    doc.PushFlagSet(TModeFlag::NoRepaintAfterZoom);
    doc.PushFlagSet(TModeFlag::Building);
    SetZoom(doc, doc.Zoom);
    doc.PopFlags(3);
}

bool ParInList(const TPar& par)
{
    return par.Format.List() != kNilHandle;
}

// Notes the side effects of an edit inside one paragraph: lists are renewed only if a page or
// column break was part of the text, the outline only for paragraphs with an outline level of
// their own.
void NoteParChanged(TDoc& doc, const TPar& par, bool breaks)
{
    if (ParInList(par) && breaks)
        doc.SetFlag(TModeFlag::ListsStale, true);
    const int32_t level = par.Format.Get(ppOutlineLevel);
    if (level != 9 && level != kUnset32)
        doc.SetFlag(TModeFlag::OutlineChanged, true);
}

} // namespace

void AdjustPositionsForReplace(TDoc& doc, const TTextRange& removed, const TTextRange& inserted)
{
    // The other pane of a split view keeps its own selection and caret. The caret is wrapped as an
    // empty range because the adjustment works on fragments, and is then read back from it.
    if (TSplitView_PaneData* pane = InactivePaneData(doc)) {
        AdjustFragmentForReplace(*pane, removed, inserted);
        TCompoundFragment caret;
        caret.SetRange(pane->Caret.Par, pane->Caret.Offset, pane->Caret.Par, pane->Caret.Offset);
        AdjustFragmentForReplace(caret, removed, inserted);
        MakePos(caret[0].Start.Par, caret[0].Start.Offset, pane->Caret);
    }
    AdjustEditPositions(doc, removed, inserted);
}

// ---------------------------------------------------------------------------------------------------
// Construction

TInsDelOperation::TInsDelOperation(TDoc& doc)
    : TSubOperation(doc)
{
    // Set for edits made interactively; Undo then also keeps the list of recent edit positions up
    // to date.
    Typing = doc.Flag(TModeFlag::InteractiveEdit) && !doc.Flag(TModeFlag::NotInteractive) ? 1 : 0;
}

// Prepares an insertion without touching the document. State 0 means that the text is held by the
// step, and the end equals the start until InsertText has measured what it put in.
std::unique_ptr<TInsDelOperation> TInsDelOperation::ForInsertion(
    TDoc& doc, const TTextPos& at, TMemory content)
{
    auto step = std::unique_ptr<TInsDelOperation>(new TInsDelOperation(doc));
    step->State = 0;
    // The upper bound is ParCount() itself, one past the last paragraph: that position asks for
    // whole paragraphs to be appended. No paragraph exists there, so the offset becomes 0 and the
    // story is taken from the last paragraph.
    step->StartPar = std::clamp(at.Par, 0, doc.ParCount());
    const TPar* par = doc.ParAt(step->StartPar);
    step->StartOffset = par ? std::clamp(at.Offset, 0, std::max(par->CharCount - 1, 0)) : 0;
    step->Content = std::move(content);
    step->ParCount = ContentBlockParCount(step->Content);
    const int story = doc.StoryOfPar(par ? step->StartPar : doc.ParCount() - 1);
    step->Story = uint8_t(std::clamp(story, 0, kStoryCount - 1));
    step->EndPar = step->StartPar;
    step->EndOffset = step->StartOffset;
    return step;
}

// Prepares a deletion; State 1 means that the text is still in the document. The range is taken as
// it is, so callers are expected to pass it in order, as NormalizeDeletionRange leaves it.
std::unique_ptr<TInsDelOperation> TInsDelOperation::ForDeletion(TDoc& doc, const TTextRange& range)
{
    auto step = std::unique_ptr<TInsDelOperation>(new TInsDelOperation(doc));
    step->State = 1;
    step->StartPar = range.Start.Par;
    step->StartOffset = range.Start.Offset;
    step->EndPar = range.End.Par;
    step->EndOffset = range.End.Offset;
    step->ParCount = range.End.Par - range.Start.Par;
    step->Story = uint8_t(std::clamp(doc.StoryOfPar(range.Start.Par), 0, kStoryCount - 1));
    // Detects a range of whole paragraphs that ends where another story begins. If paragraphs 5 to
    // 7 close a story, the range (5,0) to (8,0) removes all three; the usual joining would merge
    // the remains into paragraph 8 of the next story.
    step->WholePars = range.Start.Offset == 0 && range.End.Offset == 0 && range.End.Par < doc.ParCount()
            && doc.StoryOfPar(range.End.Par) != step->Story
        ? 1
        : 0;
    return step;
}

// Frees objects only in State 0. In State 1 the text is back in the document, and its objects with
// it.
TInsDelOperation::~TInsDelOperation()
{
    if (State != 0 || !TrackObjects)
        return;
    // The stored text owns its objects: shapes go from the document, marks, rows and sections with
    // this step.
    std::vector<THandle> shapes;
    ForEachCode(Content, [&](const TCodeEntry& e) {
        if (e.Code == pcShape)
            shapes.push_back(e.Value);
    });
    // Anchored shapes are known only through their marks, so their handles are collected before
    // the marks are released.
    for (const auto& owned : ownedMarks_)
        if (owned.Object && owned.Object->Kind == mkShapeAnchor)
            shapes.push_back(owned.Object->DataValue);
    for (const THandle shape : shapes)
        FreeShape(Doc, ShapeOfHandle(shape));
    ownedMarks_.clear();
    ownedRows_.clear();
    ownedSections_.clear();
}

TTextRange TInsDelOperation::Range() const
{
    TTextRange range;
    MakeRange(StartPar, StartOffset, EndPar, EndOffset, range);
    return range;
}

// An estimate: each owned object is charged the same flat amount, whatever its real size.
size_t TInsDelOperation::MemoryUse() const
{
    return kBaseMemoryUse + Content.Size() + Marks.size() * sizeof(THandle)
        + (ownedMarks_.size() + ownedRows_.size() + ownedSections_.size()) * kBaseMemoryUse;
}

// Marks lists the marks that already stood at the insertion point when the text came in. Deleting
// that text again asks here which marks were not part of it.
bool TInsDelOperation::IsMarkKept(THandle mark) const
{
    return std::find(Marks.begin(), Marks.end(), mark) != Marks.end();
}

// ---------------------------------------------------------------------------------------------------
// Application

void TInsDelOperation::Undo()
{
    TDoc& doc = Doc;
    const TTextRange before = Range();
    TTextPos caret {};
    bool markCodes = false;
    // An edit within one paragraph keeps the spelling marks away from it.
    TPar* editedPar = ParCount == 0 ? doc.ParAt(StartPar) : nullptr;
    const bool spellingHeld = editedPar && SpellStateHolds(*editedPar);
    const int32_t charsBefore = editedPar ? editedPar->CharCount : 0;
    // The language the text after the edit has: what formats the edit brings or takes away may
    // change it.
    const bool deleting = State == 1;
    // The same spot has two offsets. The text after a deletion starts at EndOffset before it and
    // at StartOffset afterwards; for an insertion it is the other way round. The comparison
    // further down uses the opposite offset for this reason.
    const int32_t languageBefore
        = spellingHeld ? editedPar->CharFormatAt(deleting ? EndOffset : StartOffset)[csLanguage] : 0;
    if (State == 1) {
        if (Typing)
            ForgetEditPosition(doc, before.End);
        TTextRange removed = before;
        // A range ending past the last paragraph is cut back to that paragraph's end. This has to
        // happen before DeleteText, while the paragraph still exists.
        if (removed.End.Par >= doc.ParCount())
            removed.End = GetParEndPos(doc, doc.ParCount() - 1);
        doc.PushFlagSet(TModeFlag::FormatsAsStored);
        DeleteText();
        doc.PopFlag();
        markCodes = HasMarkCodes(Content);
        TTextRange inserted;
        MakeRange(StartPar, StartOffset, StartPar, StartOffset, inserted);
        AdjustPositionsForReplace(doc, removed, inserted);
        MakePos(StartPar, StartOffset, caret);
        // After whole paragraphs have gone, StartPar is the first paragraph of the next story, so
        // the caret goes to the end of the paragraph before it.
        if (WholePars && StartPar > 0)
            caret = TTextPos { StartPar - 1, std::max(doc.ParAt(StartPar - 1)->CharCount - 1, 0), 0, 0 };
    } else {
        if (Typing)
            ForgetEditPosition(doc, before.Start);
        // Read before InsertText, which clears Content; the deletion branch reads it after
        // DeleteText has filled it.
        markCodes = HasMarkCodes(Content);
        InsertText();
        // An insertion replaces an empty range at the start point; the inserted range is read only
        // now, when InsertText has set the end.
        TTextRange removed;
        MakeRange(StartPar, StartOffset, StartPar, StartOffset, removed);
        AdjustPositionsForReplace(doc, removed, Range());
        MakePos(EndPar, EndOffset, caret);
        // A caret in a paragraph hidden by a collapsed heading goes to the end of the visible one.
        if (EndPar < doc.ParCount() && IsParHidden(doc, EndPar))
            caret = MoveToVisiblePar(doc, caret);
    }
    State = uint8_t(1 - State);
    // Marks of one paragraph whose text moved within it are brought up to date at once; anything
    // larger waits for the post-edit update.
    if (!doc.Flag(TModeFlag::MarksStale)) {
        // If the flag was already set, an earlier edit still waits for the full update, and
        // refreshing a single paragraph must not cancel that.
        doc.SetFlag(TModeFlag::MarksStale, true);
        if (ParCount == 0 && !markCodes) {
            UpdateMarksOfPar(doc, StartPar);
            doc.SetFlag(TModeFlag::MarksStale, false);
        }
    }
    // Where the text changed within the paragraph (none known when the paragraph went).
    const bool sameParEdited = editedPar && doc.ParAt(StartPar) == editedPar;
    // Negative for a deletion. The calls below split it into removed and inserted counts: -5 is
    // passed as 5 removed and 0 inserted.
    const int32_t change = sameParEdited ? editedPar->CharCount - charsBefore : 0;
    if (sameParEdited) {
        const bool sameLanguage = spellingHeld
            && editedPar->CharFormatAt(deleting ? StartOffset : EndOffset)[csLanguage] == languageBefore;
        SpellTextEdited(*editedPar, sameLanguage, StartOffset, std::max(-change, 0), std::max(change, 0));
    }
    // Text within one paragraph: the check goes over it again and keeps its place elsewhere.
    if (ParCount == 0 && StartPar < doc.ParCount())
        EngineService<IProofingService>().SpellcheckParEdited(
            doc, StartPar, sameParEdited ? StartOffset : -1, std::max(-change, 0), std::max(change, 0));
    else
        EngineService<IProofingService>().RestartSpellcheck(doc);
    // Removing the document's last paragraphs leaves StartPar one past the end, so the caret is
    // brought back to the last paragraph.
    if (caret.Par >= doc.ParCount())
        caret = GetParEndPos(doc, doc.ParCount() - 1);
    if (ParCount > 0 || doc.IsParInTable(caret.Par))
        doc.ResetTableCaches();
    CurrentPostActions(doc).NewCaret = caret;
    if (Typing)
        RememberEditPosition(doc, caret);
}

// WholePars is tested first because such a range also has a positive ParCount and an end inside
// the document, and would otherwise be joined with the next story.
void TInsDelOperation::DeleteText()
{
    if (WholePars)
        DeleteWholePars();
    else if (ParCount == 0)
        DeleteInPar();
    else if (EndPar >= Doc.ParCount())
        DeleteToDocumentEnd();
    else
        DeleteAcrossPars();
}

// Picks the counterpart of the deletion form. The document end is tested before ParCount, since
// there is no paragraph at StartPar to insert into.
void TInsDelOperation::InsertText()
{
    if (WholePars)
        InsertWholePars();
    else if (StartPar >= Doc.ParCount())
        AppendAtDocumentEnd();
    else if (ParCount == 0)
        InsertInPar();
    else
        InsertAcrossPars();
}

// ---------------------------------------------------------------------------------------------------
// Within one paragraph

void TInsDelOperation::DeleteInPar()
{
    TPar& par = *Doc.ParAt(StartPar);
    par.Analyze();
    const TMemory& c = par.Content;
    const size_t cut = ByteAfterChar(par, StartOffset);
    const size_t firstChar = NextCharacterByte(c, cut);
    // Marks directly after the last removed character travel with the text, matching InsertInPar,
    // which puts text behind the marks at its position.
    const size_t end = SkipMarkers(c, ByteAfterChar(par, EndOffset));
    const TCharFormat startFormat = RunningFormat(c, cut);
    const TCharFormat endFormat = RunningFormat(c, end);

    // The codes before the first character travel with the text, except the marks that stood at the
    // insertion point when the text came: those stay.
    Content.Clear();
    TMemory kept;
    TContentReader reader(c.Data(), end, cut);
    TContentItem item;
    while (reader.Next(item)) {
        const bool keep = item.Offset < firstChar && item.IsCode && IsMarkerCode(item.Entry.Code)
            && IsMarkKept(item.Entry.Value);
        AppendBytes(keep ? kept : Content, c, item.Offset, item.Offset + item.Size());
    }
    // The paragraph is changed where it stands rather than copied whole: a Replace All edits tens of
    // thousands of paragraphs, each a deletion followed by an insertion, and a fresh buffer of the
    // exact size for each would be reallocated again by the insertion that follows.
    TMemory middle;
    AppendBytes(middle, kept, 0, kept.Size());
    AppendFormatChange(middle, startFormat, endFormat);
    // `c` refers to this same buffer, so the stored text, the kept marks and both formats have to
    // be complete before it is cut.
    par.Content.Erase(cut, end - cut);
    par.Content.Insert(cut, middle.Data(), middle.Size());
    par.Content.Seek(par.Content.Size());
    par.CharCount -= EndOffset - StartOffset;
    par.ContentChanged();

    // Comes after Content is filled, because the objects to take out are found by scanning it.
    if (TrackObjects)
        UnregisterObjects();
    const bool breaks = HasPageOrColumnBreak(Content);
    // A removed page or column break, or an automatic note number, can affect more than this
    // paragraph, so layout is then reset and redone from here on.
    if (!breaks && !par.HasAutoNoteNumber())
        RelayoutParInPlace(Doc, StartPar);
    else {
        ResetLayout(par, false, 0);
        MarkRelayoutFrom(Doc, StartPar);
    }
    NoteParChanged(Doc, par, breaks);
}

void TInsDelOperation::InsertInPar()
{
    TPar& par = *Doc.ParAt(StartPar);
    // Objects return before the codes that name them are put into the paragraph. The scan also
    // needs Content, which is cleared near the end.
    if (TrackObjects)
        RegisterObjects();
    par.Analyze();
    Marks.clear();
    // The text goes behind the marks standing at this position. They are recorded so that taking
    // the text out again leaves them in the paragraph.
    const size_t at = SkipMarkers(par.Content, ByteAfterChar(par, StartOffset), &Marks);
    const int32_t count = ContentCharCount(Content.Data(), 0, Content.Size());
    // The text after the insertion point keeps its format: the format in force there comes back after
    // the inserted text.
    const TCharFormat before = RunningFormat(par.Content, at);
    // Starts from the format in force and applies the codes of the new text, giving the format at
    // its end. With bold text inserted into plain text, the difference is one code that switches
    // back to plain.
    TCharFormat after = before;
    {
        TContentReader reader(Content);
        TContentItem item;
        while (reader.Next(item))
            if (item.IsCode && IsAttributeCode(item.Entry.Code))
                after[item.Entry.Code] = int32_t(item.Entry.Value);
    }
    TMemory restore;
    AppendFormatChange(restore, after, before);
    // Both insertions use the same offset, so the one made second, the text, ends up in front of
    // the restoring codes.
    par.Content.Insert(at, restore.Data(), restore.Size());
    par.Content.Insert(at, Content.Data(), Content.Size());
    par.CharCount += count;
    par.ContentChanged();
    // From now on the range covers the inserted text, which is what the next call deletes.
    EndPar = StartPar;
    EndOffset = StartOffset + count;
    if (HasShapeAnchorOrDropCap(Content))
        par.Flags |= kParWrapsAround;
    const bool breaks = HasPageOrColumnBreak(Content);
    // Cleared only after the break and anchor checks, which read it.
    Content.Clear();
    RelayoutParInPlace(Doc, StartPar);
    NoteParChanged(Doc, par, breaks);
}

// ---------------------------------------------------------------------------------------------------
// Across paragraphs

void TInsDelOperation::DeleteAcrossPars()
{
    TDoc& doc = Doc;
    MarkRelayoutFrom(doc, StartPar);
    TPar& first = *doc.ParAt(StartPar);
    TPar& last = *doc.ParAt(EndPar);
    first.Analyze();
    last.Analyze();
    const TMemory& a = first.Content;
    const size_t cut = ByteAfterChar(first, StartOffset);
    const size_t firstChar = NextCharacterByte(a, cut);
    const TCharFormat startFormat = RunningFormat(a, cut);

    bool lists = ParInList(first) || ParInList(last);
    Content.Clear();
    TMemory kept;
    {
        TContentReader reader(a.Data(), a.Size(), cut);
        TContentItem item;
        while (reader.Next(item)) {
            const bool keep = item.Offset < firstChar && item.IsCode && IsMarkerCode(item.Entry.Code)
                && IsMarkKept(item.Entry.Value);
            AppendBytes(keep ? kept : Content, a, item.Offset, item.Offset + item.Size());
        }
    }
    AppendParEnd(Content);
    AppendParFormat(Content, first.Format);
    TParFormat previous = first.Format;
    for (int32_t p = StartPar + 1; p < EndPar; ++p) {
        const TPar& middle = *doc.ParAt(p);
        lists = lists || ParInList(middle);
        AppendBytes(Content, middle.Content, 0, middle.Content.Size());
        AppendParEnd(Content);
        // A format is written only where it differs from the one before, since insertion lets a
        // paragraph without a record inherit it. The last paragraph's format is not stored: the
        // joined paragraph keeps it, and InsertAcrossPars gives it back from there.
        if (!ParFormatsEqual(middle.Format, previous)) {
            AppendParFormat(Content, middle.Format);
            previous = middle.Format;
        }
    }
    const TMemory& b = last.Content;
    const size_t end = SkipMarkers(b, ByteAfterChar(last, EndOffset));
    const TCharFormat endFormat = RunningFormat(b, end);
    // The part of the last paragraph is stored without a paragraph end, so on reading it becomes
    // the trailing segment of the block.
    AppendBytes(Content, b, 0, end);

    // Built apart from the first paragraph because `a` still refers to its content; the result is
    // moved in when all parts have been copied.
    TMemory merged;
    AppendBytes(merged, a, 0, cut);
    AppendBytes(merged, kept, 0, kept.Size());
    AppendFormatChange(merged, startFormat, endFormat);
    AppendBytes(merged, b, end, b.Size());
    first.Content = std::move(merged);
    first.CharCount = StartOffset + last.CharCount - EndOffset;
    // The paragraph mark that survives is the last paragraph's, so its format applies to the
    // joined text.
    first.Format = last.Format;
    first.Format.Set(ppCollapsed, 0);
    first.ContentChanged();
    ResetLayout(first, false, 0);

    std::unordered_set<const TPar*> going;
    for (int32_t p = StartPar + 1; p <= EndPar; ++p)
        going.insert(doc.ParAt(p));
    ForgetShapeAnchors(doc, going);
    // `last` refers to a freed paragraph after this. `first` stays valid, because the list holds
    // pointers and paragraph objects do not move.
    doc.Pars.erase(doc.Pars.begin() + StartPar + 1, doc.Pars.begin() + EndPar + 1);
    doc.StoryCounts[Story] -= ParCount;
    RenumberParsFrom(doc, StartPar);
    if (lists)
        doc.SetFlag(TModeFlag::ListsStale, true);
    const bool sectionsChanged = TrackObjects && UnregisterObjects();
    AfterParagraphsChanged(sectionsChanged);
}

// Takes out every paragraph from StartPar to the end without joining anything, so StartOffset
// plays no part. NormalizeDeletionRange produces such a range only with a start at offset 0.
void TInsDelOperation::DeleteToDocumentEnd()
{
    TDoc& doc = Doc;
    MarkRelayoutFrom(doc, std::max(StartPar - 1, 0));
    Content.Clear();
    // Starting from an unset format makes the first paragraph's real format differ and so be
    // written.
    TParFormat previous = UnsetParFormat();
    bool lists = false;
    std::unordered_set<const TPar*> going;
    for (int32_t p = StartPar; p < doc.ParCount(); ++p) {
        const TPar& par = *doc.ParAt(p);
        lists = lists || ParInList(par);
        going.insert(&par);
        AppendBytes(Content, par.Content, 0, par.Content.Size());
        AppendParEnd(Content);
        if (!ParFormatsEqual(par.Format, previous)) {
            AppendParFormat(Content, par.Format);
            previous = par.Format;
        }
    }
    ParCount = doc.ParCount() - StartPar;
    ForgetShapeAnchors(doc, going);
    doc.Pars.erase(doc.Pars.begin() + StartPar, doc.Pars.end());
    doc.StoryCounts[Story] -= ParCount;
    // The document has already shrunk, so the old total is rebuilt: with ten paragraphs and
    // StartPar 7, three go, and 7 + 3 gives 10. No renumbering is needed, as nothing follows the
    // removed ones.
    EndPar = doc.ParCount() + ParCount;
    EndOffset = 0;
    if (lists)
        doc.SetFlag(TModeFlag::ListsStale, true);
    const bool sectionsChanged = TrackObjects && UnregisterObjects();
    AfterParagraphsChanged(sectionsChanged);
}

// Splits the paragraph at the insertion point. The first segment completes its front part, the
// middle ones become paragraphs, and the last is put before the old remainder: inserting "x", a
// paragraph end and "y" between "ab" and "cd" gives "abx" and "ycd".
void TInsDelOperation::InsertAcrossPars()
{
    TDoc& doc = Doc;
    MarkRelayoutFrom(doc, StartPar);
    const bool sectionsChanged = TrackObjects && RegisterObjects();
    TPar& first = *doc.ParAt(StartPar);
    first.Analyze();
    const std::vector<TContentSegment> segments = SplitContentBlock(Content);
    const int32_t count = int32_t(segments.size()) - 1;

    Marks.clear();
    const size_t at = SkipMarkers(first.Content, ByteAfterChar(first, StartOffset), &Marks);
    // The text after the insertion point goes to a paragraph of its own and keeps the format it had.
    const TCharFormat split = RunningFormat(first.Content, at);
    TMemory tail;
    AppendBytes(tail, first.Content, at, first.Content.Size());
    // Saved before the first paragraph's format changes, because the paragraph that receives the
    // remainder keeps it.
    const TParFormat original = first.Format;
    first.Format.Set(ppCollapsed, 0);

    std::vector<std::unique_ptr<TPar>> added;
    added.reserve(size_t(count));
    const TParFormat* previous = segments[0].HasFormat ? &segments[0].Format : &first.Format;
    for (int32_t i = 1; i <= count; ++i) {
        const TContentSegment& s = segments[size_t(i)];
        auto par = doc.NewPar();
        AppendBytes(par->Content, Content, s.Begin, s.End);
        if (i == count) {
            // The inserted text may end in another format, so codes are added that bring back the
            // one the remainder had at the split.
            AppendFormatChange(par->Content, RunningFormat(Content.Data(), s.Begin, s.End), split);
            AppendBytes(par->Content, tail, 0, tail.Size());
            par->Format = original;
        } else {
            par->Format = s.HasFormat ? s.Format : *previous;
            // The pointer stays good when `par` is moved into the list, since only the owning
            // pointer moves and not the paragraph.
            previous = &par->Format;
        }
        par->RecountChars();
        added.push_back(std::move(par));
    }
    // Counts only the characters the last segment adds in front of the remainder, so the range
    // ends where the inserted text does.
    EndOffset = ContentCharCount(Content.Data(), segments.back().Begin, segments.back().End);

    // The content is cut only now that the remainder has been copied into the last new paragraph.
    first.Content.SetSize(at);
    AppendBytes(first.Content, Content, segments[0].Begin, segments[0].End);
    if (segments[0].HasFormat)
        first.Format = segments[0].Format;
    first.RecountChars();
    first.ContentChanged();
    ResetLayout(first, false, 0);

    bool lists = ParInList(first);
    for (const auto& par : added)
        lists = lists || ParInList(*par);
    doc.Pars.insert(doc.Pars.begin() + StartPar + 1, std::make_move_iterator(added.begin()),
        std::make_move_iterator(added.end()));
    doc.StoryCounts[Story] += count;
    RenumberParsFrom(doc, StartPar);
    ParCount = count;
    EndPar = StartPar + count;
    Content.Clear();
    // When a new insertion ends exactly at the start of a paragraph, as with a single paragraph
    // end, the typing format is carried over to it. Undo and redo leave the typing state alone.
    if (!doc.Flag(TModeFlag::UndoRedoRunning) && EndOffset == 0) {
        TEditState& state = EditState(doc);
        state.SelCharFormat = state.TypingFormat;
        doc.SetFlag(TModeFlag::TypingFormatFromSelection, true);
        doc.SetFlag(TModeFlag::KeepTypingFormat, true);
    }
    if (lists && !doc.Lists.empty())
        doc.SetFlag(TModeFlag::ListsStale, true);
    AfterParagraphsChanged(sectionsChanged);
}

// Adds whole paragraphs after the last one. Only segments that end a paragraph are used, since
// loose text after them has no paragraph to join.
void TInsDelOperation::AppendAtDocumentEnd()
{
    TDoc& doc = Doc;
    if (doc.ParCount() > 0)
        MarkRelayoutFrom(doc, doc.ParCount() - 1);
    const bool sectionsChanged = TrackObjects && RegisterObjects();
    const std::vector<TContentSegment> segments = SplitContentBlock(Content);
    const TParFormat* previous = doc.ParCount() > 0 ? &doc.ParAt(doc.ParCount() - 1)->Format : nullptr;
    int32_t count = 0;
    bool lists = false;
    for (const TContentSegment& s : segments) {
        if (!s.EndsParagraph)
            break;
        auto par = doc.NewPar();
        AppendBytes(par->Content, Content, s.Begin, s.End);
        if (s.HasFormat)
            par->Format = s.Format;
        else if (previous)
            par->Format = *previous;
        par->RecountChars();
        lists = lists || ParInList(*par);
        doc.Pars.push_back(std::move(par));
        // Points into the paragraph object and not into the list, so later growth of the list does
        // not invalidate it.
        previous = &doc.Pars.back()->Format;
        ++count;
    }
    doc.StoryCounts[Story] += count;
    RenumberParsFrom(doc, StartPar);
    ParCount = count;
    // An end at ParCount() with offset 0 is the form that sends the reverse step to
    // DeleteToDocumentEnd.
    EndPar = doc.ParCount();
    EndOffset = 0;
    Content.Clear();
    if (lists)
        doc.SetFlag(TModeFlag::ListsStale, true);
    AfterParagraphsChanged(sectionsChanged);
}

// Takes out the paragraphs from StartPar up to, but not including, EndPar and joins nothing,
// because the paragraph at EndPar belongs to another story and has to stay as it is.
void TInsDelOperation::DeleteWholePars()
{
    TDoc& doc = Doc;
    MarkRelayoutFrom(doc, std::max(StartPar - 1, 0));
    Content.Clear();
    TParFormat previous = UnsetParFormat();
    bool lists = false;
    std::unordered_set<const TPar*> going;
    for (int32_t p = StartPar; p < EndPar; ++p) {
        const TPar& par = *doc.ParAt(p);
        lists = lists || ParInList(par);
        going.insert(&par);
        AppendBytes(Content, par.Content, 0, par.Content.Size());
        AppendParEnd(Content);
        if (!ParFormatsEqual(par.Format, previous)) {
            AppendParFormat(Content, par.Format);
            previous = par.Format;
        }
    }
    ParCount = EndPar - StartPar;
    ForgetShapeAnchors(doc, going);
    doc.Pars.erase(doc.Pars.begin() + StartPar, doc.Pars.begin() + EndPar);
    doc.StoryCounts[Story] -= ParCount;
    RenumberParsFrom(doc, StartPar);
    if (lists)
        doc.SetFlag(TModeFlag::ListsStale, true);
    const bool sectionsChanged = TrackObjects && UnregisterObjects();
    AfterParagraphsChanged(sectionsChanged);
}

void TInsDelOperation::InsertWholePars()
{
    TDoc& doc = Doc;
    MarkRelayoutFrom(doc, std::max(StartPar - 1, 0));
    const bool sectionsChanged = TrackObjects && RegisterObjects();
    // A first segment without a format record takes the format of the paragraph before the
    // insertion; later ones take that of the segment before them.
    const TParFormat* previous = StartPar > 0 ? &doc.ParAt(StartPar - 1)->Format : nullptr;
    std::vector<std::unique_ptr<TPar>> added;
    bool lists = false;
    for (const TContentSegment& s : SplitContentBlock(Content)) {
        if (!s.EndsParagraph)
            break;
        auto par = doc.NewPar();
        AppendBytes(par->Content, Content, s.Begin, s.End);
        if (s.HasFormat)
            par->Format = s.Format;
        else if (previous)
            par->Format = *previous;
        par->RecountChars();
        lists = lists || ParInList(*par);
        previous = &par->Format;
        added.push_back(std::move(par));
    }
    const int32_t count = int32_t(added.size());
    // The paragraphs go in front of the next story's first one, and the count of the remembered
    // story grows, so that they belong to it and not to the story that follows.
    doc.Pars.insert(doc.Pars.begin() + StartPar, std::make_move_iterator(added.begin()),
        std::make_move_iterator(added.end()));
    doc.StoryCounts[Story] += count;
    RenumberParsFrom(doc, StartPar);
    ParCount = count;
    EndPar = StartPar + count;
    EndOffset = 0;
    Content.Clear();
    if (lists)
        doc.SetFlag(TModeFlag::ListsStale, true);
    AfterParagraphsChanged(sectionsChanged);
}

// The common ending of all edits that add or remove paragraphs. If sections came or went, they are
// put in order before page geometry is worked out from them, and layout starts again from the
// first paragraph.
void TInsDelOperation::AfterParagraphsChanged(bool sectionsChanged)
{
    TDoc& doc = Doc;
    doc.SetFlag(TModeFlag::SectionRangesStale, true);
    doc.SetFlag(TModeFlag::OutlineChanged, true);
    doc.SetFlag(TModeFlag::CollapsedRangesStale, true);
    doc.ResetTableCaches();
    if (sectionsChanged) {
        ReorderSections(doc);
        RecomputePageGeometry(doc);
        MarkRelayoutFrom(doc, 0);
    }
}

// ---------------------------------------------------------------------------------------------------
// Objects of the text

bool TInsDelOperation::UnregisterObjects()
{
    TDoc& doc = Doc;
    bool sections = false;
    ForEachCode(Content, [&](const TCodeEntry& e) {
        switch (e.Code) {
        case pcSectionBreak:
            for (size_t i = doc.Sections.size(); i-- > 0;) {
                if (doc.Sections[i] && doc.Sections[i]->Handle() == e.Value) {
                    // The index stored is the one at the moment of leaving. If sections 4 and 5
                    // leave in turn, both store 4; returning in reverse order, the second takes 4,
                    // then the first takes 4 and pushes it back to 5.
                    ownedSections_.push_back({ std::move(doc.Sections[i]), int32_t(i) });
                    doc.Sections.erase(doc.Sections.begin() + ptrdiff_t(i));
                    sections = true;
                    break;
                }
            }
            break;
        case pcRowEnd:
            for (size_t i = doc.Rows.size(); i-- > 0;) {
                if (doc.Rows[i] && doc.Rows[i]->Handle() == e.Value) {
                    ownedRows_.push_back({ std::move(doc.Rows[i]), int32_t(i) });
                    doc.Rows.erase(doc.Rows.begin() + ptrdiff_t(i));
                    break;
                }
            }
            break;
        case pcShape:
            // Shapes stay in the document's list and are merely flagged, unlike the other objects.
            SetShapeDeleted(e.Value, true);
            break;
        case pcMarkStart:
            for (size_t i = doc.Marks.size(); i-- > 0;) {
                TField* mark = doc.Marks[i].get();
                if (mark && mark->Handle() == e.Value) {
                    if (mark->Kind == mkShapeAnchor)
                        SetShapeDeleted(mark->DataValue, true);
                    // The document has to drop its references to the mark while the mark is still
                    // in the list.
                    ForgetMark(doc, *mark);
                    ownedMarks_.push_back({ std::move(doc.Marks[i]), int32_t(i) });
                    doc.Marks.erase(doc.Marks.begin() + ptrdiff_t(i));
                    break;
                }
            }
            break;
        default:
            break;
        }
    });
    if (sections)
        doc.SectionsByIndex.clear();
    return sections;
}

// Gives the owned objects back to the document and clears the shapes' deleted flags. It scans
// Content, so it has to run before the text is cleared. The result is true when sections returned
// or the text contains a section break.
bool TInsDelOperation::RegisterObjects()
{
    TDoc& doc = Doc;
    // Back in the reverse order of leaving, so that each object takes its old index again.
    for (auto it = ownedMarks_.rbegin(); it != ownedMarks_.rend(); ++it) {
        TField* mark = it->Object.get();
        if (mark->Kind == mkShapeAnchor)
            SetShapeDeleted(mark->DataValue, false);
        // A negative index means at the end, and an index beyond the present size is cut to it.
        const size_t at = it->Index < 0 ? doc.Marks.size() : std::min(size_t(it->Index), doc.Marks.size());
        doc.Marks.insert(doc.Marks.begin() + ptrdiff_t(at), std::move(it->Object));
    }
    for (auto it = ownedRows_.rbegin(); it != ownedRows_.rend(); ++it) {
        const size_t at = it->Index < 0 ? doc.Rows.size() : std::min(size_t(it->Index), doc.Rows.size());
        doc.Rows.insert(doc.Rows.begin() + ptrdiff_t(at), std::move(it->Object));
    }
    // Sections coming back, or new ones whose breaks the content brings: either way they must take
    // their places in the order of the breaks.
    bool sections = !ownedSections_.empty();
    for (auto it = ownedSections_.rbegin(); it != ownedSections_.rend(); ++it) {
        it->Object->Doc = &doc;
        const size_t at
            = it->Index < 0 ? doc.Sections.size() : std::min(size_t(it->Index), doc.Sections.size());
        doc.Sections.insert(doc.Sections.begin() + ptrdiff_t(at), std::move(it->Object));
    }
    ownedMarks_.clear();
    ownedRows_.clear();
    ownedSections_.clear();
    ForEachCode(Content, [&](const TCodeEntry& e) {
        if (e.Code == pcShape)
            SetShapeDeleted(e.Value, false);
        else if (e.Code == pcSectionBreak)
            sections = true;
    });
    // The lookup by index is emptied because sections may have moved to other places.
    if (sections)
        doc.SectionsByIndex.clear();
    return sections;
}

// ---------------------------------------------------------------------------------------------------

bool NormalizeDeletionRange(const TDoc& doc, TTextRange& range)
{
    const int32_t count = doc.ParCount();
    if (count == 0)
        return false;
    auto clamp = [&](TTextPos& pos) {
        pos.Par = std::clamp(pos.Par, 0, count - 1);
        pos.Offset = std::clamp(pos.Offset, 0, doc.ParAt(pos.Par)->CharCount);
    };
    if (range.End.Par >= count && range.End.Offset == 0)
        range.End = GetParEndPos(doc, count - 1);
    clamp(range.Start);
    clamp(range.End);
    if (ComparePositions(range.End, range.Start) < 0)
        std::swap(range.Start, range.End);
    // A start after a paragraph's mark is the start of the next paragraph.
    if (range.Start.Offset == doc.ParAt(range.Start.Par)->CharCount && range.Start.Par + 1 < count)
        MakePos(range.Start.Par + 1, 0, range.Start);
    if (ComparePositions(range.End, range.Start) <= 0)
        return false;
    const TPar& endPar = *doc.ParAt(range.End.Par);
    // An end after a paragraph's mark means that the mark goes too, which is written as the start
    // of the next paragraph. At the end of a story there is no next paragraph to join, so that
    // case is handled separately.
    if (range.End.Offset == endPar.CharCount) {
        const int story = doc.StoryOfPar(range.End.Par);
        const bool storyEnd = range.End.Par == doc.LastParOfStory(story);
        if (!storyEnd)
            MakePos(range.End.Par + 1, 0, range.End);
        else if (range.End.Par == count - 1 && range.Start.Offset == 0
            && range.Start.Par > doc.FirstParOfStory(story))
            MakePos(count, 0, range.End); // whole paragraphs at the end of the document
        else
            range.End.Offset = std::max(endPar.CharCount - 1, 0);
    }
    // Checked again because holding back the story's last mark can leave nothing, for example when
    // that mark alone was selected.
    return ComparePositions(range.End, range.Start) > 0;
}

} // namespace vel
