/*
 * Inserts, finds, renames and deletes bookmarks, and also sets index entries, locked ranges and
 * links to bookmarks. The functions that insert mark codes directly do the work of the registered
 * commands; renaming, retargeting, deleting and linking sit above them and go through
 * ExecuteCommand, chaining the resulting operations where several belong together. Navigation
 * picks its target from the document's marks and remembers the one visited last. Where a later
 * step looks marks up again, UpdateMarks has to run after each insertion.
 */
#include "editing/marks/Bookmarks.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/model/CharClasses.h"
#include "document/model/CompoundFragment.h"
#include "document/paint/caret/Caret.h"
#include "document/styles/BuiltInStyleNames.h"
#include "document/text/TextExtraction.h"
#include "editing/executor/Executor.h"
#include "editing/marks/DropCaps.h"
#include "editing/marks/Hyperlinks.h"
#include "editing/marks/MarkCodes.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/Operation.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

#include <algorithm>

namespace vel {

namespace {

constexpr size_t kLongestProposedName = 40;

bool IsQuoteChar(char16_t c)
{
    switch (c) {
    case u'"':
    case u'\'':
    case u'`':
    case 0x00AB:
    case 0x00BB:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x201E:
        return true;
    default:
        return false;
    }
}

bool IsWordChar(char16_t c)
{
    return c > 32 && !IsDelimiterChar(c);
}

// The selected ranges, or the caret as one empty range.
std::vector<TTextRange> TargetRanges(const TDoc& doc)
{
    // Returned by value, so the callers' loops do not depend on the selection while they insert
    // marks.
    std::vector<TTextRange> ranges;
    if (HasSelection(doc))
        for (int32_t i = 0; i < doc.Selection->Count(); ++i)
            ranges.push_back((*doc.Selection)[i]);
    else
        ranges.push_back(TTextRange { doc.Caret, doc.Caret });
    return ranges;
}

std::u16string NumberedName(const std::u16string& name, int number)
{
    std::u16string result = name + u"_";
    // The digits are ASCII, so widening them one by one is enough: Intro and 2 give Intro_2.
    for (char c : std::to_string(number))
        result += char16_t(c);
    return result;
}

// The smallest number from `first` up for which name_number is no bookmark's name.
std::u16string FreeNumberedName(TDoc& doc, const std::u16string& name, int first)
{
    for (int i = first;; ++i) {
        std::u16string candidate = NumberedName(name, i);
        if (!BookmarkByName(doc, candidate))
            return candidate;
    }
}

std::vector<TField*> VisibleBookmarks(TDoc& doc)
{
    // Keeps the order of the mark list, on which the choice of the next and the previous bookmark
    // rests.
    std::vector<TField*> marks;
    for (TField* mark : MarkList(doc))
        if (mark->Kind == mkBookmark && !(mark->MarkFlags & mfHiddenBookmark))
            marks.push_back(mark);
    return marks;
}

bool GoToMark(TDoc& doc, TField& mark, bool select)
{
    doc.EditedHeaderFooter = nullptr;
    const TTextRange range = MarkRange(doc, mark);
    if (select && !IsRangeEmpty(range))
        SelectRange(doc, range, ssReplace);
    else
        Deselect(doc, 0);
    // The caret is first put at the end of the range and scrolled into view there, and only then
    // set to the start, where it stays.
    SetCaretPosLineStart(doc, range.End, 0);
    ScrollToCaret(doc, 0);
    SetCaretPos(doc, range.Start, 0);
    MarkState(doc).LastVisitedBookmark = mark.Handle();
    return true;
}

// The first occurrence of `text` in the paragraph that ends before its last character, standing as
// a whole word; -1 when none.
int32_t FindWholeWord(const std::u16string& par, const std::u16string& text)
{
    // A text as long as the paragraph is ruled out too, since something must follow the
    // occurrence; that also keeps the index after it valid below.
    if (text.empty() || par.size() <= text.size())
        return -1;
    const size_t found = par.find(text);
    if (found == std::u16string::npos || found + text.size() >= par.size())
        return -1;
    // A side is checked only where the text itself has a word character: "cat" is refused inside
    // "concat", but a text that begins with a delimiter may follow a letter directly.
    if (IsWordChar(text.front()) && found > 0 && IsWordChar(par[found - 1]))
        return -1;
    if (IsWordChar(text.back()) && IsWordChar(par[found + text.size()]))
        return -1;
    return int32_t(found);
}

bool InsideIndexOrToc(TDoc& doc, const TTextPos& pos)
{
    return FindFieldAt(doc, pos, ftIndex) || FindFieldAt(doc, pos, ftToc);
}

TField* IndexEntryAt(TDoc& doc, const TTextPos& pos, const std::u16string& instruction)
{
    // The flag is needed for this one query only; the loop has no early exit, so the matching
    // PopFlag is reached.
    doc.PushFlagSet(TModeFlag::MarkEndsIncluded);
    TField* found = nullptr;
    for (TField* mark : GetMarksInRange(doc, TTextRange { pos, pos }))
        if (mark->Kind == mkField && mark->FieldType == ftIndexEntry && mark->Text == instruction
            && PositionsEqual(mark->Range.Start, pos))
            found = mark;
    doc.PopFlag();
    return found;
}

} // namespace

void InsertBookmarks(TDoc& doc, const std::u16string& name)
{
    if (name.empty())
        return;
    // A name belongs to one bookmark, so inserting an existing name moves that bookmark to the new
    // place.
    if (TField* old = BookmarkByName(doc, name))
        DeleteMark(doc, *old);
    const std::vector<TTextRange> ranges = TargetRanges(doc);
    for (size_t i = 0; i < ranges.size(); ++i) {
        // Three ranges and the name Intro give Intro, Intro_2 and Intro_3, as long as the numbered
        // names are free.
        const std::u16string own = i == 0 ? name : FreeNumberedName(doc, name, 2);
        InsertMarkCodes(doc, NewBookmark(own), ranges[i], TCodePlace::BeforeOthers, TCodePlace::AfterOthers);
        // Brings the marks up to date before the next round searches for a free name.
        UpdateMarks(doc);
    }
    KeepSelectionAfterEdit(doc);
}

std::u16string MakeBookmarkName(TDoc& doc, TTextRange range)
{
    // With nothing selected, the text from the caret to the end of its sentence is proposed.
    if (IsRangeEmpty(range)) {
        TTextRange sentence;
        GetSentenceAt(doc, range.Start, sentence);
        range.End = sentence.End;
    }
    // A name is taken from one paragraph only: a longer range is cut off before the last character
    // of its first paragraph.
    if (range.End.Par != range.Start.Par) {
        const TPar* par = doc.ParAt(range.Start.Par);
        range.End = TTextPos { range.Start.Par, par ? std::max(par->CharCount - 1, 0) : 0, 0, 0 };
    }
    std::u16string text = GetRangeTextInPar(doc, range, tfPlain);
    if (text.size() > kLongestProposedName)
        text.resize(kLongestProposedName);
    // A place without text can still have a list number, which then serves as the name.
    if (text.empty())
        if (const TPar* par = doc.ParAt(range.Start.Par))
            text = par->GetListNumberText();
    for (char16_t& c : text)
        if (IsDelimiterChar(c) || IsQuoteChar(c) || c < 32)
            c = u'_';
    // A name may not begin with a digit. The underscore goes in front here, so "2nd" becomes
    // "_2nd", whereas MakeValidBookmarkName overwrites the digit and gives "_nd".
    if (!text.empty() && text.front() >= u'0' && text.front() <= u'9')
        text.insert(text.begin(), u'_');
    // A text made up of replaced characters alone ends up empty here and falls through to
    // Bookmark_1, or the next free number.
    while (!text.empty() && text.back() == u'_')
        text.pop_back();
    if (!text.empty() && !BookmarkByName(doc, text))
        return text;
    return FreeNumberedName(doc, text.empty() ? std::u16string(u"Bookmark") : text, 1);
}

bool GoToBookmark(TDoc& doc, const std::u16string& name, bool select)
{
    UpdateMarks(doc);
    const auto& names = GetBookmarkNames(doc, true);
    // The binary search needs the names in ascending order. It yields the first entry not below
    // the name, which may be a different one, hence the comparison that follows.
    const auto it = std::lower_bound(names.begin(), names.end(), name,
        [](const std::pair<std::u16string, TField*>& entry, const std::u16string& key) {
            return entry.first < key;
        });
    if (it == names.end() || it->first != name)
        return false;
    return GoToMark(doc, *it->second, select);
}

bool GoToNextBookmark(TDoc& doc)
{
    const std::vector<TField*> marks = VisibleBookmarks(doc);
    if (marks.empty())
        return false;
    const TTextPos from = HasSelection(doc) ? (*doc.Selection)[0].End : doc.Caret;
    for (TField* mark : marks)
        if (ComparePositions(mark->Range.Start, from) > 0)
            return GoToMark(doc, *mark, false);
    // No bookmark starts after the position, so the search wraps round to the first one.
    return GoToMark(doc, *marks.front(), false);
}

bool GoToPreviousBookmark(TDoc& doc)
{
    const std::vector<TField*> marks = VisibleBookmarks(doc);
    if (marks.empty())
        return false;
    const TTextPos from = SelStartOrCaret(doc);
    TField* target = nullptr;
    // The loop runs through to the end, so the last match wins. A bookmark that surrounds the
    // position does not count, because its end must lie before it; with no match the last bookmark
    // of the document is taken.
    for (TField* mark : marks)
        if (ComparePositions(mark->Range.End, from) < 0)
            target = mark;
    return GoToMark(doc, target ? *target : *marks.back(), false);
}

void MarkIndexEntry(TDoc& doc, const std::u16string& instruction)
{
    const std::vector<TTextRange> ranges = TargetRanges(doc);
    // Works from the last range to the first, so that with ranges in document order each insertion
    // comes after the ranges still to be handled.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        auto field = NewField(ftIndexEntry);
        field->Text = instruction;
        InsertMarkCodes(doc, std::move(field), TTextRange { it->Start, it->Start }, TCodePlace::BeforeOthers,
            TCodePlace::AfterOthers);
    }
    KeepSelectionAfterEdit(doc);
}

void MarkAllIndexEntries(
    TDoc& doc, const std::vector<std::u16string>& texts, const std::vector<std::u16string>& instructions)
{
    TTextRange editable;
    GetEditableTextRange(doc, editable);
    // Texts and instructions belong together by index; surplus entries of the longer list are
    // ignored.
    const size_t count = std::min(texts.size(), instructions.size());
    for (size_t i = 0; i < count; ++i) {
        for (int32_t p = editable.Start.Par; p <= editable.End.Par && p < doc.ParCount(); ++p) {
            const TPar* par = doc.ParAt(p);
            TTextRange whole { TTextPos { p, 0, 0, 0 }, TTextPos { p, par->CharCount, 0, 0 } };
            const std::u16string text = GetRangeTextInPar(doc, whole, 0);
            const int32_t at = FindWholeWord(text, texts[i]);
            if (at < 0)
                continue;
            const TTextPos pos { p, at, 0, 0 };
            // Repeating the command adds no second entry with the same instruction at the same
            // place, and text shown by an index or a table of contents gets no entries of its own.
            if (IndexEntryAt(doc, pos, instructions[i]) || InsideIndexOrToc(doc, pos))
                continue;
            auto field = NewField(ftIndexEntry);
            field->Text = instructions[i];
            InsertMarkCodes(doc, std::move(field), TTextRange { pos, pos }, TCodePlace::BeforeOthers,
                TCodePlace::AfterOthers);
            UpdateMarks(doc);
        }
    }
    KeepSelectionAfterEdit(doc);
}

void LockSelection(TDoc& doc, const std::vector<TField*>* marks)
{
    // A list of marks, even an empty one, asks for unlocking: its marks are deleted and the
    // selection is not locked.
    if (marks) {
        for (auto it = marks->rbegin(); it != marks->rend(); ++it)
            if (*it)
                DeleteMark(doc, **it);
        KeepSelectionAfterEdit(doc);
        return;
    }
    const std::vector<TTextRange> ranges = TargetRanges(doc);
    const TCompoundFragment& locked = LockedRanges(doc);
    std::vector<TTextRange> existing;
    // Copied before the first insertion, so the comparisons below see the locked ranges as they
    // were at the start.
    for (int32_t i = 0; i < locked.Count(); ++i)
        existing.push_back(locked[i]);
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        if (IsRangeEmpty(*it))
            continue;
        // Only an identical range counts as locked already; one that merely overlaps still gets
        // its own mark.
        const bool already = std::any_of(
            existing.begin(), existing.end(), [&](const TTextRange& r) { return RangesEqual(r, *it); });
        if (!already)
            InsertMarkOverRange(doc, NewMark(uint8_t(mkLocked)), *it);
    }
    bool caretInside = false;
    for (const TTextRange& r : ranges)
        caretInside = caretInside
            || (ComparePositions(r.Start, doc.Caret) <= 0 && ComparePositions(doc.Caret, r.End) <= 0);
    // A caret inside one of the ranges, their ends included, stays where it is; otherwise it goes
    // to the start of the first range.
    CurrentPostActions(doc).NewCaret = caretInside ? doc.Caret : ranges.front().Start;
    TPostActions& actions = CurrentPostActions(doc);
    EnsureFragment(actions.NewFragment);
    ResetFragment(*actions.NewFragment);
}

bool MakeValidBookmarkName(std::u16string& name)
{
    bool changed = false;
    // Characters are replaced one for one, so the length never changes. A digit is refused only in
    // first place: "1a1" becomes "_a1". An empty name stays empty and counts as unchanged.
    for (size_t i = name.size(); i-- > 0;) {
        const char16_t c = name[i];
        if (c == u'_')
            continue;
        if (IsDelimiterChar(c) || IsQuoteChar(c) || c < 32 || (i == 0 && c >= u'0' && c <= u'9')) {
            name[i] = u'_';
            changed = true;
        }
    }
    return changed;
}

bool IsReservedBookmarkName(std::u16string_view name)
{
    return SameTextIgnoringCase(name, u"_PictureBullets");
}

std::vector<TField*> HyperlinksToBookmark(TDoc& doc, std::u16string_view name)
{
    std::vector<TField*> links;
    for (TField* mark : MarkList(doc)) {
        if (!mark || mark->Kind != mkField || mark->FieldType != ftHyperlink)
            continue;
        std::u16string address, location;
        ParseHyperlinkInstruction(mark->Text, address, location, nullptr);
        // A link with an address points into another file, whatever its location says.
        if (address.empty() && !location.empty() && SameTextIgnoringCase(location, name))
            links.push_back(mark);
    }
    return links;
}

bool RenameBookmark(TDoc& doc, TField& bookmark, const std::u16string& name)
{
    if (bookmark.Kind != mkBookmark || bookmark.Text == name || doc.CheckReadOnly())
        return false;
    // The forced kind is meant for this one command, so it is put back right after it; otherwise
    // it would carry over to later operations.
    SetForcedOperationKind(doc, okFormatBookmarks);
    ExecuteCommand<dcEditFieldInstruction>(doc, { .Field = &bookmark, .Text = &name });
    SetForcedOperationKind(doc, 255);
    // Success is read from the bookmark itself, since the command may have left its text alone.
    return bookmark.Text == name;
}

bool RetargetHyperlinks(TDoc& doc, const std::vector<TField*>& links, const std::u16string& location)
{
    if (links.empty() || doc.CheckReadOnly())
        return false;
    bool first = true;
    for (TField* link : links) {
        std::u16string address, oldLocation, tip;
        ParseHyperlinkInstruction(link->Text, address, oldLocation, &tip);
        // Only the location is new; address and tip are carried over from the old instruction.
        const std::u16string instruction = BuildHyperlinkInstruction(address, location, tip);
        SetForcedOperationKind(doc, okFormatHyperlinks);
        ExecuteCommand<dcEditFieldInstruction>(doc, { .Field = link, .Text = &instruction });
        SetForcedOperationKind(doc, 255);
        // The links change together: Undo takes them all back at once.
        if (CommandMadeOperation(doc) && !first)
            if (TOperation* op = OperationAtUndoIndex(doc))
                op->Flags |= ofChained;
        // Stays true until a command has made an operation, and that one is left unchained so that
        // Undo stops there. If the first of three links makes none, the second one's operation is
        // unchained and the third one's is chained.
        first = first && !CommandMadeOperation(doc);
    }
    return !first;
}

bool DeleteBookmarks(TDoc& doc, const std::vector<TField*>& bookmarks)
{
    if (bookmarks.empty() || doc.CheckReadOnly())
        return false;
    bool first = true;
    for (TField* bookmark : bookmarks) {
        if (!bookmark || bookmark->Kind != mkBookmark || !IsMarkInDocument(doc, bookmark))
            continue;
        // Copied, because the command deletes the bookmark that holds the text while still being
        // given a pointer to the name.
        const std::u16string name = bookmark->Text;
        ExecuteCommand<dcDeleteBookmark>(doc, { .Name = &name });
        if (CommandMadeOperation(doc) && !first)
            if (TOperation* op = OperationAtUndoIndex(doc))
                op->Flags |= ofChained;
        first = first && !CommandMadeOperation(doc);
    }
    // True when at least one command made an operation.
    return !first;
}

bool LinkSelectionToBookmark(TDoc& doc, const std::u16string& name)
{
    if (name.empty() || doc.CheckReadOnly())
        return false;
    // Links inside the selection would nest in the new one: they give way first.
    bool removed = false;
    if (!CollectSelectionMarks(doc, ftHyperlink).Hyperlinks.empty()) {
        SetForcedOperationKind(doc, okFormatHyperlinks);
        ExecuteCommand<dcDeactivateHyperlinks>(doc);
        SetForcedOperationKind(doc, 255);
        removed = CommandMadeOperation(doc);
    }
    // The empty address makes this a link within the document, the kind that HyperlinksToBookmark
    // looks for.
    const std::u16string instruction = BuildHyperlinkInstruction(u"", name, u"");
    ExecuteCommand<dcInsertHyperlink>(doc, { .Instruction = &instruction });
    if (!CommandMadeOperation(doc))
        return false;
    // Chained to the step that deactivated the old links, so one Undo takes back both.
    if (removed)
        if (TOperation* op = OperationAtUndoIndex(doc))
            op->Flags |= ofChained;
    return true;
}

void RegisterBookmarkCommands()
{
    // Data: the name.
    RegisterCommandWorker<dcInsertBookmark>([](TDoc& doc, const TInsertBookmarkArgs& args) {
        // The data comes as a pointer that may be null; the command then does nothing but still
        // returns true.
        if (args.Name)
            InsertBookmarks(doc, *args.Name);
        return true;
    });
    RegisterCommandWorker<dcMarkIndexEntry>([](TDoc& doc, const TMarkIndexEntryArgs& args) {
        if (args.Instruction)
            MarkIndexEntry(doc, *args.Instruction);
        return true;
    });
    RegisterCommandWorker<dcMarkAllIndexEntries>([](TDoc& doc, const TMarkAllIndexEntriesArgs& args) {
        if (args.Texts && args.Instructions)
            MarkAllIndexEntries(doc, *args.Texts, *args.Instructions);
        return true;
    });
    RegisterCommandWorker<dcLockSelection>([](TDoc& doc, const TLockSelectionArgs& args) {
        // A null Unlock locks the selection; otherwise it lists the marks to remove.
        LockSelection(doc, args.Unlock);
        return true;
    });
    RegisterCommandWorker<dcFormatDropCaps>([](TDoc& doc, const TFormatDropCapsArgs& args) {
        FormatDropCaps(doc, args.Marks, args.DropCap, args.Font);
        return true;
    });
}

} // namespace vel
