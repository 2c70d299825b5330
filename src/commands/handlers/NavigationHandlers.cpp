/*
 * Runs the editor's commands for selecting, moving, inserting dates and notes, handling fields,
 * browsing and copying formats, and holds the date and time format lists.
 * RegisterNavigationHandlers ties command ids to handlers; when one runs it works on the manager's
 * current target document, reads the selection or caret, and then moves them directly or changes
 * the text through ExecuteCommand. Whatever depends on layout, marks or sections is refreshed
 * before it is read. Choices that outlast a command, such as the browse object, live in the
 * configuration. Date and time functions share one index into a list per language, dates first.
 */
#include "commands/handlers/NavigationHandlers.h"

#include "commands/enabling/EnablingQueries.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/layout/pageview/PageView.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/pictures/Shape.h"
#include "document/styles/BuiltInStyleNames.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "document/text/TextExtraction.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/input/ShapeMouse.h"
#include "editing/language/GoBack.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/Hyperlinks.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/navigation/CollapseHeadings.h"
#include "editing/navigation/GoToItems.h"
#include "editing/notes/ConvertNotesStep.h"
#include "editing/notes/InsertNote.h"
#include "editing/paragraphs/ConvertCase.h"
#include "editing/paste/DropText.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/selection/SelectionRepaint.h"
#include "editing/typing/DeleteText.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/Operation.h"
#include "editing/undo/UndoStack.h"
#include "platform/Memory.h"
#include "services/CommandIds.h"
#include "services/formatrecords/CopiedFormats.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <string>

namespace vel {

namespace {

// The distance from the first id is the format index, so 4278 asks for format 18. The range has
// room for 41 formats; an id beyond the end of the language's list inserts nothing.
constexpr int kInsertDateTimeFirst = 4260;
constexpr int kInsertDateTimeLast = 4300;

// The handler stores the id less the first one, so 4242 stores 12, the table. A further browse
// object needs an enumerator and a higher last id together.
constexpr int kFirstBrowseObject = 4230;
constexpr int kLastBrowseObject = 4242;
// Edit option bit: the clip bank collects plain text only.
constexpr int32_t kEfClipBankPlainText = 0x200;
// The undo kind "paste all formatting".
constexpr uint8_t kPasteAllFormattingKind = 14;
// The browse objects (4230 + n).
enum TBrowseObject : int {
    // These numbers are written to the settings as they stand, so renumbering them would change
    // the meaning of a choice already stored.
    kBrowseFind = 0,
    kBrowseGraphic = 1,
    kBrowseHeading = 2,
    kBrowseSection = 3,
    kBrowsePage = 4,
    kBrowseField = 5,
    kBrowseHyperlink = 6,
    kBrowseBookmark = 7,
    kBrowseFootnote = 8,
    kBrowseEndnote = 9,
    kBrowseRepetition = 10,
    kBrowseLongSentence = 11,
    kBrowseTable = 12,
};

// Bits of the General option flags.
constexpr int32_t kGfBookmarksByName = 0x20000;
constexpr int32_t kGfIndexAlphabetical = 0x40000;
// Bits of the Edit option flags that 5800-5803 switch, in command order.
constexpr int32_t kEfInstanceBits[] = { 0x10000, 0x20000, 0x40000, 0x80000 };

// Counted in UTF-16 units, as IsValidBookmarkName compares it with the string's size; a name of
// exactly 40 units passes.
constexpr size_t kMaxBookmarkName = 40;
// The field codes after which an update paginates first: their results are page numbers or counts.
constexpr uint8_t kPageBoundFieldCodes[] = { 10, 26, 33, 37, 66, 72 };

// Date and time formats of the three language groups: every other language, US English, French.
// Date formats come first; the index of the first time format follows each list.
struct TFormatGroup {
    // Command ids, stored defaults and the user's overrides all refer to a format by its position
    // here, so an entry added in the middle shifts what they mean.
    std::vector<std::u16string> Formats;
    // Entries below this index are dates, the rest times. It has to move whenever a date format is
    // added or removed, or the formats at the split are written as the wrong field type.
    size_t FirstTime;
};
// The low ten bits of a language id are its primary language, so French variants share one list:
// 1036 and 3084 both mask to 12. US English has to match in full, so British English, 2057, gets
// the general list.
const TFormatGroup& FormatGroup(int32_t language)
{
    // Eighteen dates, then four times. A picture that holds both a date and a time counts as a
    // date, so the split comes only before the first picture of hours alone.
    static const TFormatGroup kOther {
        { u"ddddd", u"dddddd", u"dd MMMM yyyy", u"dd/MM/yy", u"yyyy-MM-dd", u"dd-MMM-yy", u"dd.MM.yyyy",
            u"dd MMM. yy", u"MMMM yy", u"MMM-yy", u"dd/MM/yyyy HH:mm", u"dd/MM/yyyy HH:mm:ss",
            u"dd/MM/yyyy HH:mm tt", u"dd/MM/yyyy HH:mm:ss tt", u"dddd, dd MMMM yyyy, HH:mm",
            u"dddd, dd MMMM yyyy, hh:mm tt", u"dddd, dd MMMM yyyy, HH:mm:ss",
            u"dddd, dd MMMM yyyy, hh:mm:ss tt", u"HH:mm", u"HH:mm:ss", u"h:mm tt", u"h:mm:ss tt" },
        18
    };
    static const TFormatGroup kUs {
        { u"ddddd", u"dddddd", u"MMMM dd, yyyy", u"dd MMMM yyyy", u"M/dd/yy", u"yyyy-MM-dd", u"dd-MMM-yy",
            u"M.dd.yyyy", u"MMM. dd, yy", u"MMMM yy", u"M/dd/yyyy HH:mm", u"M/dd/yyyy HH:mm:ss",
            u"M/dd/yyyy HH:mm tt", u"M/dd/yyyy HH:mm:ss tt", u"dddd, MMMM dd, yyyy, HH:mm",
            u"dddd, MMMM dd, yyyy, hh:mm tt", u"dddd, MMMM dd, yyyy, HH:mm:ss",
            u"dddd, MMMM dd, yyyy, hh:mm:ss tt", u"HH:mm", u"HH:mm:ss", u"h:mm tt", u"h:mm:ss tt" },
        18
    };
    // Twenty-eight dates and three times. Text in single quotes, such as the 'le', is written out
    // as it stands.
    static const TFormatGroup kFrench {
        { u"ddddd", u"dddddd", u"dd/MM/yy", u"'le' dd/MM/yy", u"dd/MM/yyyy", u"'le' dd/MM/yyyy",
            u"dd.MM.yyyy", u"dd.MM.yy", u"yy-MM-dd", u"dddd d MMMM yyyy", u"'le' d MMMM yyyy",
            u"dddd, 'le' d MMMM yyyy", u"'le' dddd d MMMM yyyy", u"d MMMM, yyyy", u"dd-MMM-yyyy",
            u"dd-MMM-yy", u"MMMM yyyy", u"dd/MM/yyyy HH:mm:ss", u"dddd, d MMMM yyyy HH:mm:ss",
            u"dddd, d MMMM yyyy HH:mm", u"dddd, hh:mm", u"d MMMM yyyy, hh:mm", u"dd-MMM-yy, hh:mm",
            u"dddd, dd-MMM-yy hh:mm", u"dd-MMM-yy, HH:mm", u"dd-MMM-yy, HH:mm:ss", u"dddd d MMMM yyyy, hh:mm",
            u"dddd d MMMM yyyy, hh:mm:ss", u"HH:mm", u"HH:mm:ss", u"hh 'h' mm" },
        28
    };
    constexpr int32_t kPrimaryMask = 0x3FF;
    constexpr int32_t kFrenchPrimary = 0x0C;
    constexpr int32_t kUsEnglish = 1033;
    if ((language & kPrimaryMask) == kFrenchPrimary)
        return kFrench;
    return language == kUsEnglish ? kUs : kOther;
}

} // namespace

// A default language of zero or less counts as not set and is read as US English, so that the
// format lists and inserted dates have a language to go by.
int32_t DocLanguage(TDoc& doc)
{
    constexpr int32_t kUsEnglish = 1033;
    return doc.DefaultLanguage > 0 ? doc.DefaultLanguage : kUsEnglish;
}

namespace {

// Registers a handler that runs on the target document when there is one.
template <typename TAction> void On(TCommandManager& commands, int id, TAction action)
{
    // The handler keeps this pointer, so the manager has to outlive its handlers. The target
    // document is asked for at each run, not at registration, and the id that ran is passed on so
    // that several commands can share one action.
    TCommandManager* manager = &commands;
    commands.RegisterHandler(id, [manager, action](int ran) {
        if (TDoc* doc = manager->GetTargetDoc())
            action(*doc, ran);
    });
}

// Sends the text through the typing command, wrapped as raw UTF-16 bytes without a terminator.
// Empty text stops here, before an undo step can arise.
void InsertText(TDoc& doc, const std::u16string& text)
{
    if (text.empty())
        return;
    TMemory block;
    block.Append(text.data(), text.size() * sizeof(char16_t));
    ExecuteCommand<dcTypeText>(doc, { .Text = &block });
}

// The first range of the selection, or the caret's paragraph.
TTextRange FirstRangeOrCaretPar(TDoc& doc)
{
    TFragmentPtr fragment = GetSelectionOrParFragment(doc);
    if (fragment && fragment->Count() > 0)
        return (*fragment)[0];
    // A missing or empty fragment ends here, so that the callers get a range in either case.
    TTextRange range;
    GetParRange(doc, range, doc.Caret.Par);
    return range;
}

// Works on whole paragraphs of the first range; further ranges of a multiple selection are left
// alone. A selection from paragraph 3 to offset 0 of paragraph 6 acts on paragraphs 3 to 5.
void RunParagraphOperation(TDoc& doc, int id)
{
    const TTextRange range = FirstRangeOrCaretPar(doc);
    int32_t last = range.End.Par;
    // A range that ends at the very start of a paragraph does not take that paragraph in.
    if (last > range.Start.Par && range.End.Offset == 0)
        --last;
    switch (id) {
    case cmJoinParagraphs:
        ExecuteCommand<dcJoinParagraphs>(doc, { .First = range.Start.Par, .Last = last });
        break;
    case cmSplitParagraphs:
        ExecuteCommand<dcSplitParagraphs>(doc, { .First = range.Start.Par, .Last = last });
        break;
    // Both sort commands come here, and the id decides the direction.
    default:
        ExecuteCommand<dcSortParagraphs>(
            doc, { .First = range.Start.Par, .Last = last, .Descending = id == cmSortInDescendingOrder });
        break;
    }
}

// Replaces the selection by the word, sentence or paragraph at its start, or at the caret when
// nothing is selected. When the unit found is empty, the earlier selection stays.
void SelectCurrent(TDoc& doc, int id)
{
    const TTextPos at = SelStartOrCaret(doc);
    if (id == cmSelectCurrentWord) {
        TTextPos pos = at;
        // At the paragraph end the word is the one before it; the paragraph end is never taken.
        const TPar* par = doc.ParAt(pos.Par);
        // The paragraph's end character counts in CharCount. With the text "word" CharCount is 5,
        // so a caret at offset 4 steps back to 3, the letter d. In an empty paragraph the offset
        // is 0 and stays there.
        if (par && pos.Offset > 0 && pos.Offset >= par->CharCount - 1)
            --pos.Offset;
        const TWordSpan span = GetWordAt(doc, pos);
        if (span.Length > 0)
            SelectSpan(doc, span, ssReplace);
        return;
    }
    TTextRange range;
    if (id == cmSelectCurrentSentence)
        GetSentenceAt(doc, at, range);
    else
        GetParRange(doc, range, at.Par);
    if (!IsRangeEmpty(range)) {
        SelectRange(doc, range, ssReplace);
        CaretToSelectionStart(doc);
    }
}

// The mode is kept in the document's caret state, so another document keeps its own. The caret
// shape and the command states do not follow by themselves and are renewed here.
void ToggleOvertype(TDoc& doc)
{
    TCaretState& caret = DocCaretState(doc);
    caret.Overtype = !caret.Overtype;
    UpdateCaretShape(doc);
    if (TCommandManager* commands = GetCommandManager())
        commands->MarkStatesForRefresh();
}

// Takes the index from the language's default date, its default time or the id's distance from the
// first format command. The last test has no upper bound and so relies on the current-date command
// lying below that range. The result goes in as plain text, not as a field.
void InsertDateTime(TDoc& doc, int id)
{
    const TDateTimeOptions& options = GetConfigMan().dateTime;
    int index = DefaultDateTimeFormat(options, DocLanguage(doc), false);
    if (id == cmInsertCurrentTime)
        index = DefaultDateTimeFormat(options, DocLanguage(doc), true);
    else if (id >= kInsertDateTimeFirst)
        index = id - kInsertDateTimeFirst;
    InsertText(doc, FormatDateTimeText(DocLanguage(doc), index, FieldClockNow(), 0));
}

// The mark operations: Select, Copy (the selection comes back afterwards) and Delete (the marks go
// with their text, as one undo step).
void CopyMarks(TCommandManager& commands, TDoc& doc, const std::vector<TField*>& marks)
{
    // cmCopy works on the selection, so the marks are selected for its sake and the former state
    // is put back. The fragment is cloned because SelectMarks replaces the selection.
    TFragmentPtr saved = doc.Selection ? CloneFragment(*doc.Selection) : nullptr;
    const TTextPos caret = doc.Caret;
    if (!SelectMarks(doc, marks))
        return;
    commands.Execute(cmCopy);
    // An empty former selection has no range to select again, so the marks are deselected instead.
    if (saved && saved->Count() > 0 && !IsRangeEmpty((*saved)[0])) {
        SelectRanges(doc, *saved);
    } else {
        Deselect(doc, 0);
    }
    // SelectMarks may have moved the caret to the first mark, so the caret is put back last.
    doc.Caret = caret;
}

// Ties the newest undo operation to the one before it, so that one undo takes back both. With
// fewer than two operations since `before` the flag would tie in an earlier, unrelated command.
void ChainNewest(TDoc& doc, int32_t before)
{
    if (OperationsSince(doc, before) >= 2)
        if (TOperation* op = OperationAtUndoIndex(doc))
            op->Flags |= ofChained;
}

// Does nothing when no mark is left in the document. When the selection takes in the end of a
// note, the marks stay selected but nothing is deleted.
void DeleteMarks(TDoc& doc, const std::vector<TField*>& marks)
{
    if (!SelectMarks(doc, marks) || SelectionHitsNoteEnd(doc))
        return;
    // Read before both commands, so that ChainNewest can count what they added. If just one of
    // them recorded an operation, that one stands alone.
    const int32_t before = LastOperationId(doc);
    // The marks go first so that the text deletion does not keep their codes.
    ExecuteCommand<dcDeleteMarks>(doc, { .Marks = &marks });
    ExecuteCommand<dcDeleteText>(doc, { .Flags = 256 });
    ChainNewest(doc, before);
}

// The fields of the selection, or the innermost one around the caret, leaving out the hyperlinks,
// tables of contents and indexes, which have menus of their own.
std::vector<TField*> PlainFieldsAtCaret(TDoc& doc)
{
    // One set serves both ways in: it filters the marks collected from a selection, and it tells
    // FindMarkAt which types to pass over at the caret.
    TFieldTypeSet ownMenus;
    for (const int code : { ftHyperlink, ftToc, ftIndex })
        ownMenus.Add(code);
    std::vector<TField*> fields;
    if (HasSelection(doc)) {
        CollectMarks(doc, *doc.Selection, fields, kAnyFieldCode, mkField);
        std::erase_if(fields, [&ownMenus](const TField* field) { return ownMenus.Has(field->FieldType); });
    } else if (TField* field = FindMarkAt(doc, doc.Caret, nullptr, &ownMenus, kAnyFieldCode, mkField)) {
        fields.push_back(field);
    }
    return fields;
}

// The first field found decides the type. With a selection holding several kinds of fields, those
// of the first one's kind are updated; without a selection the range of the field around the caret
// limits the update.
void UpdateFieldAtCaret(TDoc& doc)
{
    const std::vector<TField*> fields = PlainFieldsAtCaret(doc);
    if (fields.empty())
        return;
    const uint8_t code = fields.front()->FieldType;
    // Laying out the document to its end is costly, so it is done just for the types whose results
    // need page numbers or counts.
    if (std::ranges::find(kPageBoundFieldCodes, code) != std::end(kPageBoundFieldCodes))
        PaginateToEnd(doc);
    TFieldTypeSet types;
    types.Add(code);
    if (HasSelection(doc)) {
        ExecuteCommand<dcUpdateFields>(doc, { .Types = &types });
        return;
    }
    const TTextRange range = MarkRange(doc, *fields.front());
    ExecuteCommand<dcUpdateFields>(doc, { .Range = &range, .Types = &types });
}

// The fields can be of any type, so the pages are laid out first in case some show page numbers.
// Without a selection the editable text is passed as the range, since the command has no selection
// to go by.
void UpdateAllFields(TDoc& doc)
{
    PaginateToEnd(doc);
    if (HasSelection(doc)) {
        ExecuteCommand<dcUpdateFields>(doc, {});
        return;
    }
    TTextRange range;
    GetEditableTextRange(doc, range);
    ExecuteCommand<dcUpdateFields>(doc, { .Range = &range });
}

// Changes one bit and leaves the others as they are. The two commands of a sort pair share a bit,
// one setting and one clearing it, so running the same command twice has no further effect.
void SetGeneralFlag(int32_t bit, bool on)
{
    int32_t& flags = GetConfigMan().General().flags;
    flags = on ? (flags | bit) : (flags & ~bit);
    if (TCommandManager* commands = GetCommandManager())
        commands->MarkStatesForRefresh();
}

// The story number is the kind of note: the footnote command passes 1, the endnote command 2.
void InsertNoteOfKind(TDoc& doc, uint8_t story)
{
    TInsertNote_Options options;
    options.Story = story;
    ExecuteCommand<dcInsertNote>(doc, { .Options = &options });
}

void RegisterSelectionCommands(TCommandManager& commands)
{
    On(commands, cmSelectAll, [](TDoc& doc, int) { SelectAll(doc); });
    On(commands, cmInvertSelection, [](TDoc& doc, int) { InvertSelection(doc); });
    // Each use brings the next selected range or object that is out of view into it.
    On(commands, cmShowMoreSelections, [](TDoc& doc, int) { ScrollToSelection(doc); });
    for (const int id : { cmSelectCurrentWord, cmSelectCurrentSentence, cmSelectCurrentParagraph })
        On(commands, id, SelectCurrent);
    On(commands, cmNavigateAmongRecentLocations, [](TDoc& doc, int) { GoBack(doc); });
    On(commands, cmToggleInsertOverwriteMode, [](TDoc& doc, int) { ToggleOvertype(doc); });
    for (const int id :
        { cmJoinParagraphs, cmSplitParagraphs, cmSortInAscendingOrder, cmSortInDescendingOrder })
        On(commands, id, RunParagraphOperation);
}

void RegisterInsertionCommands(TCommandManager& commands)
{
    for (const int id : { cmInsertCurrentDate, cmInsertCurrentTime })
        On(commands, id, InsertDateTime);
    TCommandManager* manager = &commands;
    // A range of ids is registered with the manager directly rather than through On, so the target
    // document has to be fetched and tested here.
    commands.RegisterHandler(kInsertDateTimeFirst, kInsertDateTimeLast, [manager](int id) {
        if (TDoc* doc = manager->GetTargetDoc())
            InsertDateTime(*doc, id);
    });
    // The count shows at once: the pages are laid out first.
    On(commands, cmInsertNumberOfPages, [](TDoc& doc, int) {
        PaginateToEnd(doc);
        ExecuteCommand<dcInsertFieldOfCode>(doc, { .Type = ftNumPages });
    });
    // An empty field at the caret (Ctrl+F9): no instruction yet, a blank result.
    On(commands, cmInsertEmptyField, [](TDoc& doc, int) {
        // `prepared` keeps the ownership and frees its field when the handler returns, so the
        // command must not hold on to the pointer.
        const std::unique_ptr<TField> prepared = NewField(0);
        ExecuteCommand<dcInsertPreparedField>(doc, { .Field = prepared.get() });
    });
    On(commands, cmInsertFootnote, [](TDoc& doc, int) { InsertNoteOfKind(doc, 1); });
    On(commands, cmInsertEndnote, [](TDoc& doc, int) { InsertNoteOfKind(doc, 2); });
}

void RegisterMarkCommands(TCommandManager& commands)
{
    TCommandManager* manager = &commands;
    On(commands, cmPreviousBookmark, [](TDoc& doc, int) { GoToPreviousBookmark(doc); });
    On(commands, cmNextBookmark, [](TDoc& doc, int) { GoToNextBookmark(doc); });
    commands.RegisterHandler(cmSortBookmarksByName, cmSortBookmarksByLocation,
        [](int id) { SetGeneralFlag(kGfBookmarksByName, id == cmSortBookmarksByName); });
    commands.RegisterHandler(cmSortIndexEntriesAlphabetically, cmSortIndexEntriesByLocation,
        [](int id) { SetGeneralFlag(kGfIndexAlphabetical, id == cmSortIndexEntriesAlphabetically); });
    On(commands, cmBack, [](TDoc& doc, int) { LinkHistoryBack(doc); });
    On(commands, cmCloseHyperlinkHistory, [](TDoc& doc, int) {
        // The index points into the history, so it is reset together with the list; -1 stands for
        // no position.
        MarkState(doc).LinkHistory.clear();
        MarkState(doc).LinkIndex = -1;
    });
    On(commands, cmDeactivateHyperlink, [](TDoc& doc, int) { ExecuteCommand<dcDeactivateHyperlinks>(doc); });
    On(commands, cmConvertHyperlinkToURL,
        [](TDoc& doc, int) { ExecuteCommand<dcUpdateHyperlinkTexts>(doc); });

    // Select, Copy, Deactivate and Delete for each kind of mark at the caret.
    struct TMarkFamily {
        // A Deactivate of 0 registers no such command. Hyperlinks use it because their deactivate
        // command is registered on its own above.
        int Select, Copy, Deactivate, Delete;
        // Called when a command runs, not at registration, so the marks are those at the selection
        // or caret of that moment.
        std::vector<TField*> (*Marks)(TDoc&);
        bool DeactivateKeepsText; // the field's result stays as plain text
    };
    static const TMarkFamily kFamilies[] = {
        { cmSelectHyperlink, cmCopyHyperlink, 0, cmDeleteHyperlink,
            [](TDoc& doc) { return CollectSelectionMarks(doc, ftHyperlink).Hyperlinks; }, true },
        { cmSelectTableOfContents, cmCopyTableOfContents, cmDeactivateTableOfContents,
            cmDeleteTableOfContents, [](TDoc& doc) { return CollectSelectionMarks(doc, ftToc).Tocs; }, true },
        { cmFieldSelect, cmFieldCopy, cmFieldConvertToText, cmFieldDelete, PlainFieldsAtCaret, false },
        { cmSelectIndex, cmCopyIndex, cmDeactivateIndex, cmDeleteIndex,
            [](TDoc& doc) { return CollectSelectionMarks(doc, ftIndex).Indexes; }, false },
    };
    for (const TMarkFamily& family : kFamilies) {
        // Captured by value, so the handlers need nothing of the loop once registration is over.
        const auto marks = family.Marks;
        On(commands, family.Select, [marks](TDoc& doc, int) { SelectMarks(doc, marks(doc)); });
        // CopyMarks needs the manager to run cmCopy, and an action under On gets just the document
        // and the id, so this handler is registered directly.
        commands.RegisterHandler(family.Copy, [manager, marks](int) {
            if (TDoc* doc = manager->GetTargetDoc())
                CopyMarks(*manager, *doc, marks(*doc));
        });
        On(commands, family.Delete, [marks](TDoc& doc, int) { DeleteMarks(doc, marks(doc)); });
        if (family.Deactivate != 0) {
            const bool keepsText = family.DeactivateKeepsText;
            On(commands, family.Deactivate, [marks, keepsText](TDoc& doc, int) {
                const std::vector<TField*> list = marks(doc);
                if (list.empty())
                    return;
                if (keepsText)
                    ExecuteCommand<dcRemoveField>(doc, { .Marks = &list });
                else
                    ExecuteCommand<dcDeleteMarks>(doc, { .Marks = &list });
            });
        }
    }
    On(commands, cmFieldUpdate, [](TDoc& doc, int) { UpdateFieldAtCaret(doc); });
    On(commands, cmUpdateFields, [](TDoc& doc, int) { UpdateAllFields(doc); });
    // One command both locks and unlocks. If the refreshed mark state lists locked ranges, they
    // are handed over for unlocking; otherwise the null list asks for a lock. The list is copied,
    // so that changes to the mark state during the command do not alter it.
    On(commands, cmLockSelection, [](TDoc& doc, int) {
        UpdateMarks(doc);
        const std::vector<TField*> locked = MarkState(doc).LockedRanges;
        ExecuteCommand<dcLockSelection>(doc, { .Unlock = locked.empty() ? nullptr : &locked });
    });
    // Passes no unlock list even when locked ranges exist, so it adds a lock where cmLockSelection
    // would take one away.
    On(commands, cmIncludeInLockedSelection,
        [](TDoc& doc, int) { ExecuteCommand<dcLockSelection>(doc, {}); });
    commands.RegisterHandler(cmHighlightInstances, cmInstancesMouseHoverPreviews, [](int id) {
        int32_t& flags = GetConfigMan().Edit().flags;
        // The distance from the first command picks the bit: 0x10000 for the first, 0x80000 for
        // the fourth. The ids and the table must therefore keep the same order and number. Each
        // run flips the option.
        flags ^= kEfInstanceBits[id - cmHighlightInstances];
        if (TCommandManager* manager = GetCommandManager())
            manager->MarkStatesForRefresh();
    });
}

// --- Lines, pages and sections ---

// The laid-out line that holds the position, or null.
const TLine* LineAt(TDoc& doc, TTextPos pos)
{
    // `pos` is a copy, so the line number that LocatePos works out does not reach the caller. A
    // number outside the paragraph's lines counts as no line.
    LocatePos(doc, pos);
    const TPar* par = doc.ParAt(pos.Par);
    if (!par || pos.Line < 0 || size_t(pos.Line) >= par->Lines.size())
        return nullptr;
    return par->Lines[size_t(pos.Line)];
}

// The line's text range; the last line of a paragraph and a line ending in a break stop before that
// last character, so that deleting the line never joins paragraphs.
TTextRange LineRange(TDoc& doc, const TLine& line, bool forDeletion)
{
    const int32_t par = line.Par->GetIndex();
    // The end is exclusive: a line with FirstChar 10 and EndChar 20 covers the characters 10 to
    // 19.
    int32_t end = line.EndChar();
    if (forDeletion && end > line.FirstChar) {
        const TPar* p = doc.ParAt(par);
        const char16_t last = p ? p->GetChar(end - 1) : 0;
        // A last line from 10 to 20 in a paragraph of 20 characters is cut to 19, which spares the
        // paragraph's end. A line that merely wraps keeps its end. The test above leaves an empty
        // line alone, since its end would otherwise fall before its start.
        if (!p || end >= p->CharCount || last == 11 || last == 12 || last == 14)
            --end;
    }
    return { { par, line.FirstChar, 0, 0 }, { par, end, 0, 0 } };
}

void SelectLinePageOrSection(TDoc& doc, int id)
{
    const TTextPos at = SelStartOrCaret(doc);
    TTextRange range {};
    if (id == cmSelectCurrentLine) {
        const TLine* line = LineAt(doc, at);
        if (!line)
            return;
        range = LineRange(doc, *line, false);
    } else if (id == cmSelectCurrentPage) {
        TTextPos pos = at;
        LocatePos(doc, pos);
        TPage* page = PageAt(doc, pos.Page);
        // Limits the search to story 0, so that lines of other stories on the page, such as its
        // notes, do not set the bounds of the selection.
        const TLine* first = page ? page->FirstLine(StoryBit(0)) : nullptr;
        const TLine* last = page ? page->LastLine(StoryBit(0)) : nullptr;
        if (!first || !last)
            return;
        range = { LineRange(doc, *first, false).Start, LineRange(doc, *last, false).End };
    } else {
        // FirstPar and LastPar are read below, so the sections' paragraph ranges have to be
        // brought up to date first.
        UpdateSectionRanges(doc);
        const TSection* section = SectionOfPar(doc, at.Par);
        if (!section)
            return;
        TTextRange last;
        GetParRange(doc, last, section->LastPar);
        range = { { section->FirstPar, 0, 0, 0 }, last.End };
    }
    if (IsRangeEmpty(range))
        return;
    SelectRange(doc, range, ssReplace);
    if (id != cmSelectCurrentLine)
        CaretToSelectionStart(doc);
}

// Starts from the line without its closing break and moves one end to the caret for the partial
// commands. For a paragraph's last line from 10 to 20 and a caret at 14, the three commands delete
// 10 to 14, 14 to 19 or 10 to 19.
void DeleteInLine(TDoc& doc, int id)
{
    const TTextPos caret = SelStartOrCaret(doc);
    const TLine* line = LineAt(doc, caret);
    if (!line)
        return;
    TTextRange range = LineRange(doc, *line, true);
    if (id == cmDeleteToBeginningOfLine)
        range.End = caret;
    else if (id == cmDeleteToEndOfLine)
        range.Start = caret;
    // Nothing lies between the ends, for example when deleting to the beginning with the caret
    // already there. Returning here also keeps the selection.
    if (ComparePositions(range.Start, range.End) >= 0)
        return;
    // The deletion gets its own start and end, so the selection is dropped. Its start was read
    // above, before it is lost here.
    Deselect(doc, 0);
    ExecuteCommand<dcDeleteText>(
        doc, { .Start = &range.Start, .End = &range.End, .Flags = SmartCutAndPaste() ? 320u : 256u });
}

// Cycle through case: lower case becomes title case, title (or mixed) case upper case, upper case
// lower case.
void CycleCase(TDoc& doc)
{
    // The steps below read the selection, so without one the word at the caret is selected first.
    // Where there is no word, nothing changes.
    if (!HasSelection(doc)) {
        const TWordSpan span = GetWordAt(doc, doc.Caret);
        if (span.Length == 0)
            return;
        SelectSpan(doc, span, ssReplace);
    }
    const TTextRange range = (*doc.Selection)[0];
    const std::u16string text = GetRangeTextFull(doc, range, 0);
    const bool lower = ConvertCase(text, TCaseMode::Lower) == text;
    const bool upper = ConvertCase(text, TCaseMode::Upper) == text;
    // Text that equals its own lower case is lower: "some text" goes to title case, "Some Text"
    // equals neither conversion and goes to upper, "SOME TEXT" goes to lower. Text without letters
    // equals both, and the test for lower comes first. Just the first selected range is judged.
    const TCaseMode mode = lower ? TCaseMode::Heading : (upper ? TCaseMode::Lower : TCaseMode::Upper);
    RunCommandWithArg<cmChangeCaseKind>(int32_t(mode));
}

// Scrolling by half the difference of the widths puts the middle of the view in the middle of the
// window: a view 1000 wide in a client area of 600 scrolls to 200. A wider client area gives a
// negative position, which is passed on as it is. The vertical position is kept.
void CentreHorizontally(TDoc& doc)
{
    const TRect view = GetViewRect(doc);
    const int32_t client = doc.Form ? doc.Form->ClientWidth() : 0;
    ScrollTo(doc, (view.right - view.left - client) / 2, doc.ScrollPos[1]);
}

// Updates the page reference fields inside the table of contents around the caret and leaves the
// rest of the table alone, so edits to its entries survive. The layout runs to the end first,
// since the entries can point to any page.
void UpdateTocPageNumbers(TDoc& doc)
{
    TField* toc = FindFieldAtCaret(doc, nullptr, ftToc);
    if (!toc)
        return;
    PaginateToEnd(doc);
    const TTextRange range = MarkRange(doc, *toc);
    TFieldTypeSet types;
    types.Add(ftPageRef);
    ExecuteCommand<dcUpdateFields>(doc, { .Range = &range, .Types = &types });
}

// --- Notes ---

bool InNotesStory(TDoc& doc, uint8_t story)
{
    return doc.StoryOfPar(doc.Caret.Par) == story;
}

// Shared last step of the note and browse moves. The caret is set before the scroll, which goes by
// the caret's new place, and the character formats at the caret are announced as changed at the
// end.
void CaretTo(TDoc& doc, const TTextPos& pos, bool scrollToText)
{
    Deselect(doc, 0);
    SetCaretPos(doc, pos, mcDropSelection);
    ScrollToCaret(doc, scrollToText ? 1 : 0);
    CaretFormatsChanged(doc);
}

// A note's text and its reference in the document are two marks linked by Partner. A note without
// a partner gives the start of its own text instead, so the callers get a position in either case.
TTextPos ReferenceStart(TDoc& doc, const TField& note)
{
    return note.Partner ? MarkRange(doc, *note.Partner).Start : MarkRange(doc, note).Start;
}

// Go to (5065, 5066), previous (5067, 5069) and next (5068, 5070) footnote or endnote.
void StepNotes(TDoc& doc, int id)
{
    // In the notes, previous and next move from note text to note text; in the document text they
    // move from reference to reference. Go to crosses from the one side to the other.
    const bool endnotes = id == cmGoToEndnote || id == cmPreviousEndnote || id == cmNextEndnote;
    const int step = (id == cmPreviousFootnote || id == cmPreviousEndnote)
        ? -1
        : ((id == cmNextFootnote || id == cmNextEndnote) ? 1 : 0);
    const uint8_t story = endnotes ? stEndnotes : stFootnotes;
    UpdateMarks(doc);
    std::vector<TField*> notes;
    GetNoteTexts(doc, notes, story);
    if (notes.empty())
        return;
    const int32_t count = int32_t(notes.size());
    if (InNotesStory(doc, story)) {
        int32_t current = 0;
        // Searches from the back for a note that holds the caret. Reaching index 0 ends the search
        // in any case, so a caret within none of the ranges counts as being in the first note.
        for (int32_t i = count - 1; i >= 0; --i)
            if (RangeContainsPos(doc.Caret, MarkRange(doc, *notes[size_t(i)])) || i == 0) {
                current = i;
                break;
            }
        if (step == 0) {
            CaretTo(doc, ReferenceStart(doc, *notes[size_t(current)]), false);
            return;
        }
        // Steps stop at the ends and do not wrap: with three notes, next from index 2 stays at 2.
        const int32_t target = std::clamp(current + step, 0, count - 1);
        CaretTo(doc, MarkRange(doc, *notes[size_t(target)]).Start, true);
        return;
    }
    // These are the answers when no reference lies on that side of the caret: previous then goes
    // to the first note and next to the last.
    int32_t previous = 0;
    int32_t next = count - 1;
    int32_t atCaret = -1;
    // Keeps the last reference before the caret, which is the nearest one as long as the notes
    // come in text order. With references at 5, 12 and 30 and the caret at 12, previous is 0,
    // atCaret is 1 and the loop below sets next to 2.
    for (int32_t i = 0; i < count; ++i) {
        const int order = ComparePositions(ReferenceStart(doc, *notes[size_t(i)]), doc.Caret);
        if (order < 0)
            previous = i;
        else if (order == 0 && atCaret < 0)
            atCaret = i;
    }
    // Counting down, the last hit has the smallest index, which is the first reference behind the
    // caret.
    for (int32_t i = count - 1; i >= 0; --i)
        if (ComparePositions(ReferenceStart(doc, *notes[size_t(i)]), doc.Caret) > 0)
            next = i;
    if (step != 0) {
        CaretTo(doc, ReferenceStart(doc, *notes[size_t(step < 0 ? previous : next)]), false);
        return;
    }
    // Go to prefers the reference right at the caret, then the first one behind it, and takes the
    // last note when none follows.
    int32_t current = atCaret >= 0 ? atCaret : next;
    // A caret just after a reference goes to that reference's note.
    if (atCaret < 0 && current > 0 && notes[size_t(current - 1)]->Partner
        && ComparePositions(MarkRange(doc, *notes[size_t(current - 1)]->Partner).End, doc.Caret) == 0)
        current = current - 1;
    CaretTo(doc, MarkRange(doc, *notes[size_t(current)]).Start, true);
}

// Takes the first note of the kind that the selection touches. The story the caret is in decides
// the direction: from the note to its reference, or from the text to the note.
void SwitchNote(TDoc& doc, uint8_t story)
{
    TSelectionMarks& marks = CollectSelectionMarks(doc, kAnyFieldCode);
    const std::vector<TField*>& notes = story == stFootnotes ? marks.Footnotes : marks.Endnotes;
    if (notes.empty())
        return;
    const TField& note = *notes.front();
    if (InNotesStory(doc, story))
        CaretTo(doc, ReferenceStart(doc, note), false);
    else
        CaretTo(doc, MarkRange(doc, note).Start, true);
}

// `kinds` is a set of bits: 1 for footnotes, 2 for endnotes, 3 for both, with the footnotes in
// front.
std::vector<TField*> TouchedNotes(TDoc& doc, int kinds)
{
    TSelectionMarks& marks = CollectSelectionMarks(doc, kAnyFieldCode);
    std::vector<TField*> notes;
    if (kinds & 1)
        notes.insert(notes.end(), marks.Footnotes.begin(), marks.Footnotes.end());
    if (kinds & 2)
        notes.insert(notes.end(), marks.Endnotes.begin(), marks.Endnotes.end());
    return notes;
}

// A note without a partner has no reference and drops out, so the result can be shorter than the
// input and does not match it index by index.
std::vector<TField*> References(const std::vector<TField*>& notes)
{
    std::vector<TField*> references;
    for (TField* note : notes)
        if (note->Partner)
            references.push_back(note->Partner);
    return references;
}

// --- Browsing ---

// The first paragraph of the table that holds the paragraph.
int32_t FirstParOfTableAt(TDoc& doc, int32_t par)
{
    // The paragraph itself is not tested, so it has to lie in a table. The walk ends at a
    // paragraph outside any table, so tables that touch count as one here.
    while (par > 0 && doc.IsParInTable(par - 1))
        --par;
    return par;
}

// The choice lives in the settings, so that it outlasts the session.
int32_t& BrowseObjectSetting()
{
    // Returned by reference, since the handler of the browse object commands writes the choice
    // through it.
    return GetConfigMan().General().navObjType;
}

// Goes by the style's built-in id, nine ids in a row from the first heading. A style outside that
// run does not count, whatever its look, and a missing paragraph or style gives false.
bool IsHeadingPar(TDoc& doc, int32_t index)
{
    const TPar* par = doc.ParAt(index);
    const TStyle* style = par && doc.Styles ? doc.Styles->At(par->StyleIndex()) : nullptr;
    return style && style->BuiltInId >= bs::kHeading1 && style->BuiltInId < bs::kHeading1 + 9;
}

void BrowseToPar(TDoc& doc, int32_t par)
{
    CaretTo(doc, { par, 0, 0, 0 }, false);
}

// The nearest paragraph after (before) the caret's that qualifies, in the editable text.
template <typename TTest> bool BrowsePars(TDoc& doc, bool next, TTest qualifies)
{
    // The search begins one paragraph beyond the caret's and ends at the bounds of the editable
    // text, so the caret's own paragraph is not a hit. On false the caret has not moved.
    TTextRange range;
    GetEditableTextRange(doc, range);
    const int32_t from = SelStartOrCaret(doc).Par;
    for (int32_t p = from + (next ? 1 : -1); p >= range.Start.Par && p <= range.End.Par; p += next ? 1 : -1)
        if (qualifies(p)) {
            BrowseToPar(doc, p);
            return true;
        }
    return false;
}

// The next (previous) field of the codes: a field whose range is the selection is passed over.
bool BrowseFields(TDoc& doc, bool next, bool links)
{
    const TTextPos at = SelStartOrCaret(doc);
    // Next stops at the first field behind the position; previous keeps overwriting this and ends
    // with the last one before it. Both rely on the mark list running in document order.
    TField* found = nullptr;
    for (TField* mark : MarkList(doc)) {
        if (mark->Kind != mkField)
            continue;
        const bool link = mark->FieldType == ftHyperlink;
        // Divides the fields between two browse objects, hyperlinks in one and the others in the
        // second. Index entries and symbols are passed over.
        if (links != link || mark->FieldType == ftIndexEntry || mark->FieldType == ftSymbol)
            continue;
        const int order = ComparePositions(MarkRange(doc, *mark).Start, at);
        if (next && order > 0) {
            found = mark;
            break;
        }
        if (!next && order < 0)
            found = mark;
    }
    if (!found)
        return false;
    SelectMarks(doc, { found });
    ScrollToCaret(doc, next ? 6 : 5);
    return true;
}

// A graphic of a paragraph: an inline picture or shape (a character of its own) or a floating shape
// anchored there. Horizontal lines are not graphics to browse by.
struct TParGraphic {
    // For a floating shape this is the offset of its anchor, so both kinds can be sorted into one
    // order.
    int32_t Offset;
    TShape* Shape;
    bool Floating;
};

std::vector<TParGraphic> GraphicsOfPar(TDoc& doc, int32_t index)
{
    std::vector<TParGraphic> graphics;
    TPar* par = doc.ParAt(index);
    if (!par)
        return graphics;
    par->Analyze();
    const uint8_t* data = par->Content.Data();
    for (int32_t n = 0; n < par->CharCount; ++n) {
        if (par->GetChar(n) != scObject)
            continue;
        // Characters and bytes do not count alike in the content, so the character's index is
        // turned into a byte offset before its code entry is read. An object character with no
        // code entry behind it is skipped.
        const size_t at = par->CharByteOffset(n);
        if (!IsCodeEntryAt(data, par->Content.Size(), at))
            continue;
        const TCodeEntry entry = ReadCodeEntry(data + at);
        TShape* shape = entry.Code == pcShape ? ShapeOfHandle(entry.Value) : nullptr;
        if (shape && !shape->IsHorizontalRule())
            graphics.push_back({ n, shape, false });
    }
    // Floating shapes have no character in the text, so they come from the paragraph's anchors. A
    // handle that yields no shape is left out.
    for (const THandle handle : par->Extras().ShapeAnchors)
        if (TShape* shape = ShapeOfHandle(handle); shape && !shape->IsHorizontalRule())
            graphics.push_back({ shape->AnchorOffset, shape, true });
    // A stable sort keeps an inline graphic in front of a floating one anchored at the same
    // offset, as the inline ones were added first.
    std::stable_sort(graphics.begin(), graphics.end(),
        [](const TParGraphic& a, const TParGraphic& b) { return a.Offset < b.Offset; });
    return graphics;
}

// A floating shape is selected as an object. An inline graphic is a single character, so it is
// selected as the range from its offset to the next one.
void BrowseToGraphic(TDoc& doc, int32_t par, const TParGraphic& graphic, bool next)
{
    if (graphic.Floating) {
        SelectShape(doc, *graphic.Shape);
        ScrollToCaret(doc, next ? 6 : 5);
        return;
    }
    // BrowseGraphics starts from a lone selected shape, so one left over here would send the next
    // browse step back to the old place.
    doc.SelectedShapes.clear();
    SelectRange(doc, { { par, graphic.Offset, 0, 0 }, { par, graphic.Offset + 1, 0, 0 } }, ssReplace);
    CaretToSelectionStart(doc);
    ScrollToCaret(doc, next ? 6 : 5);
}

// The next (previous) graphic in paragraph order. In the caret's paragraph the list of its graphics
// decides: the one after (before) the selected floating shape, else the first beyond the caret (for
// previous, before it); an inline picture that is the selection is passed over.
bool BrowseGraphics(TDoc& doc, bool next)
{
    TTextRange editable;
    GetEditableTextRange(doc, editable);
    // Exactly one selected shape sets the starting point. With none or several, the start of the
    // selection or the caret does.
    const TShape* selected
        = doc.SelectedShapes.size() == 1 ? ShapeOfHandle(doc.SelectedShapes.front()) : nullptr;
    const TTextPos at = SelStartOrCaret(doc);
    // A floating shape is browsed from the paragraph it is anchored in, which need not be the
    // caret's.
    const int32_t from = selected && selected->AnchorPar ? selected->AnchorPar->GetIndex() : at.Par;
    const std::vector<TParGraphic> own = GraphicsOfPar(doc, from);
    const int32_t count = int32_t(own.size());
    int32_t pick = -1;
    const auto selectedAt = std::find_if(own.begin(), own.end(),
        [selected](const TParGraphic& g) { return g.Floating && g.Shape == selected; });
    if (selected && selectedAt != own.end()) {
        // Past either end of the list the pick stays at -1, which sends the search on to the
        // neighbouring paragraphs.
        const int32_t index = int32_t(selectedAt - own.begin()) + (next ? 1 : -1);
        pick = index >= 0 && index < count ? index : -1;
    } else {
        const bool inlineSelected = HasSelection(doc);
        // One loop serves both directions. With graphics at 2, 7 and 9 and a caret at 7, next
        // picks 7 and previous picks 2. If the inline graphic at 7 is itself the selection, next
        // picks 9, so repeated use moves on.
        for (int32_t i = next ? 0 : count - 1; i >= 0 && i < count; i += next ? 1 : -1) {
            const TParGraphic& g = own[size_t(i)];
            const bool isSelection = inlineSelected && !g.Floating && g.Offset == at.Offset;
            if (isSelection)
                continue;
            if (next ? g.Offset >= at.Offset : g.Offset < at.Offset) {
                pick = i;
                break;
            }
        }
    }
    if (pick >= 0) {
        BrowseToGraphic(doc, from, own[size_t(pick)], next);
        return true;
    }
    // Goes outwards one paragraph at a time. Forwards it takes a paragraph's first graphic,
    // backwards its last, so that none is jumped over.
    for (int32_t p = from + (next ? 1 : -1); p >= editable.Start.Par && p <= editable.End.Par;
         p += next ? 1 : -1) {
        const std::vector<TParGraphic> graphics = GraphicsOfPar(doc, p);
        if (!graphics.empty()) {
            BrowseToGraphic(doc, p, next ? graphics.front() : graphics.back(), next);
            return true;
        }
    }
    return false;
}

// The roads of the objects the windows carry out (find, repetition, overlong sentence).
TBrowseRoad& WindowRoad(int object)
{
    // One set of roads serves all documents and lasts as long as the program. The last slot also
    // takes any object that is neither find nor repetition, so callers check IsWindowObject first.
    static TBrowseRoad roads[3];
    return roads[object == kBrowseFind ? 0 : object == kBrowseRepetition ? 1 : 2];
}

bool IsWindowObject(int object)
{
    return object == kBrowseFind || object == kBrowseRepetition || object == kBrowseLongSentence;
}

void Browse(TDoc& doc, int id)
{
    const bool next = id == cmBrowseNext;
    const int object = BrowseObjectSetting();
    // A window object with no road to take right now ends the command before anything moves.
    if (IsUnbuiltBrowseObject(object))
        return;
    if (IsWindowObject(object)) {
        // Copied: the road may replace itself while it runs.
        const TBrowseRoad road = WindowRoad(object);
        road.Go(doc, next);
        return;
    }
    if (object != kBrowseFind && object != kBrowseRepetition && object != kBrowseLongSentence
        && doc.EditedHeaderFooter)
        if (TCommandManager* commands = GetCommandManager())
            commands->LeaveHeaderFooterEditing();
    bool moved = false;
    switch (object) {
    case kBrowseGraphic:
        moved = BrowseGraphics(doc, next);
        break;
    case kBrowseHeading:
        moved = BrowsePars(doc, next, [&doc](int32_t p) { return IsHeadingPar(doc, p); });
        break;
    case kBrowseSection: {
        // The ranges are renewed before `current` is looked up, because the test below compares
        // section pointers and reads FirstPar.
        UpdateSectionRanges(doc);
        const TSection* current = SectionOfPar(doc, doc.Caret.Par);
        moved = BrowsePars(doc, next, [&doc, current](int32_t p) {
            const TSection* section = SectionOfPar(doc, p);
            // A hit is the first paragraph of another section. Going back from the middle of a
            // section therefore leads to the start of the one before it, not to the start of the
            // current one.
            return section != current && section && section->FirstPar == p;
        });
        break;
    }
    case kBrowsePage: {
        if (doc.ViewMode != TViewMode::PrintLayout)
            return;
        const int32_t current = GoToCurrentItem(doc, gtPage);
        // Items count from 0: on the last of five pages next is clamped from 5 to 4 and goes to
        // that page again.
        moved
            = GoToItem(doc, gtPage, std::clamp(current + (next ? 1 : -1), 0, GoToItemCount(doc, gtPage) - 1));
        break;
    }
    case kBrowseField:
    case kBrowseHyperlink:
        moved = BrowseFields(doc, next, object == kBrowseHyperlink);
        break;
    case kBrowseBookmark:
        moved = next ? GoToNextBookmark(doc) : GoToPreviousBookmark(doc);
        break;
    case kBrowseFootnote:
        // StepNotes moves and scrolls by itself and reports no result, so this returns instead of
        // going on to the scroll at the end.
        StepNotes(doc, next ? cmNextFootnote : cmPreviousFootnote);
        return;
    case kBrowseEndnote:
        StepNotes(doc, next ? cmNextEndnote : cmPreviousEndnote);
        return;
    case kBrowseTable: {
        // Together with `first` this brackets the caret's own table, whose paragraphs must not
        // count as a hit. Outside a table both are the caret's paragraph.
        const int32_t inTable
            = doc.IsParInTable(doc.Caret.Par) ? doc.LastParOfTable(doc.Caret.Par) : doc.Caret.Par;
        const int32_t first
            = doc.IsParInTable(doc.Caret.Par) ? FirstParOfTableAt(doc, doc.Caret.Par) : doc.Caret.Par;
        moved = BrowsePars(doc, next, [&doc, inTable, first, next](int32_t p) {
            if (!doc.IsParInTable(p) || (p >= first && p <= inTable))
                return false;
            // A table is found at its first paragraph.
            return p == 0 || !doc.IsParInTable(p - 1) || FirstParOfTableAt(doc, p) == p;
        });
        if (moved && !next)
            BrowseToPar(doc, FirstParOfTableAt(doc, doc.Caret.Par));
        break;
    }
    default:
        return;
    }
    // Nothing was found and the caret stays, but it is brought back into view if the user had
    // scrolled away.
    if (!moved)
        ScrollToCaret(doc, next ? 6 : 5);
}

// --- All formatting ---

// Copy all formatting keeps the character format at the selection start and its paragraph's format
// with the style's name; Paste all formatting lays both on the selection as one undo step.
void CopyAllFormatting(TDoc& doc)
{
    // What is stored here is not tied to the document, so a format copied in one can be laid on
    // another.
    const TTextPos at = SelStartOrCaret(doc);
    const TPar* par = doc.ParAt(at.Par);
    if (!par)
        return;
    TCharFormat chars;
    GetCharFormatAt(doc, at, chars);
    // Passes the slots on as plain 32-bit words. PasteAllFormatting copies them back the same way,
    // so both sides depend on the same slot layout.
    StoreCopiedCharFormat(TCharFormatSlots(reinterpret_cast<const uint32_t*>(chars.Slot), kCharFormatSlots));
    const TStyle* style = doc.Styles ? doc.Styles->At(par->StyleIndex()) : nullptr;
    StoreCopiedParFormat(
        TParFormatBytes(par->Format.Bytes, kParFormatSize), style ? style->DisplayName : u"");
}

// Each of the two formats is applied just when one has been stored, so with nothing stored the
// document stays as it is.
void PasteAllFormatting(TDoc& doc)
{
    const int32_t before = LastOperationId(doc);
    if (const auto chars = CopiedCharFormat()) {
        TCharFormat format;
        std::copy(chars->begin(), chars->end(), reinterpret_cast<uint32_t*>(format.Slot));
        ExecuteCommand<dcFormatCharacters>(doc, { .Format = &format });
    }
    if (const auto par = CopiedParFormat()) {
        TParFormat format;
        std::copy(par->record.begin(), par->record.end(), format.Bytes);
        ExecuteCommand<dcFormatParagraphs>(doc, { .Format = &format });
    }
    const int32_t added = OperationsSince(doc, before);
    // The newest operation gets the paste kind however many were added. It is chained only when
    // both formats recorded one; chaining a single operation would tie it to the command before
    // the paste.
    if (TOperation* newest = added > 0 ? OperationAtUndoIndex(doc) : nullptr) {
        newest->Kind = kPasteAllFormattingKind;
        if (added == 2)
            newest->Flags |= ofChained;
    }
}

// Duplicate selection: a copy of the selection's first range goes right behind it, in one step.
void DuplicateSelection(TDoc& doc)
{
    if (!HasSelection(doc))
        return;
    // Built as a drop of the text onto its own end with moving switched off, so the source stays
    // in place. A selection from 3 to 8 gets its copy at 8.
    TDropTextRequest request;
    request.Source = (*doc.Selection)[0];
    request.Target = request.Source.End;
    request.Move = false;
    ExecuteCommand<dcDropText>(doc, { .Request = &request });
}

void RegisterMoreCommands(TCommandManager& commands)
{
    for (const int id : { cmSelectCurrentLine, cmSelectCurrentPage, cmSelectCurrentSection })
        On(commands, id, SelectLinePageOrSection);
    for (const int id : { cmDeleteCurrentLine, cmDeleteToBeginningOfLine, cmDeleteToEndOfLine })
        On(commands, id, DeleteInLine);
    On(commands, cmCycleThroughCase, [](TDoc& doc, int) { CycleCase(doc); });
    On(commands, cmCopyAllFormatting, [](TDoc& doc, int) { CopyAllFormatting(doc); });
    On(commands, cmDuplicateSelection, [](TDoc& doc, int) { DuplicateSelection(doc); });
    // Changes a setting and needs no document, so it is registered without On and works with none
    // open.
    commands.RegisterHandler(cmClipBankCollectPlainText, [](int) {
        GetConfigMan().Edit().flags ^= kEfClipBankPlainText;
        if (TCommandManager* manager = GetCommandManager())
            manager->MarkStatesForRefresh();
    });
    On(commands, cmPasteAllFormatting, [](TDoc& doc, int) { PasteAllFormatting(doc); });
    for (const int id : { cmBrowsePrevious, cmBrowseNext })
        On(commands, id, Browse);
    commands.RegisterHandler(kFirstBrowseObject, kLastBrowseObject, [](int id) {
        BrowseObjectSetting() = id - kFirstBrowseObject;
        if (TCommandManager* manager = GetCommandManager())
            manager->MarkStatesForRefresh();
    });
    On(commands, cmCenterDocumentWindowHorizontally, [](TDoc& doc, int) { CentreHorizontally(doc); });
    On(commands, cmUpdatePageNumbersOnly, [](TDoc& doc, int) { UpdateTocPageNumbers(doc); });
    // Convert to footnote acts on the endnotes the selection touches, to endnote on the footnotes.
    On(commands, cmConvertToFootnote, [](TDoc& doc, int) {
        const std::vector<TField*> notes = TouchedNotes(doc, 2);
        // The command is given notes but no target kind. The choice of notes is therefore what
        // sets the two convert commands and the swap apart.
        ExecuteCommand<dcConvertNotes>(doc, { .Notes = &notes });
    });
    On(commands, cmConvertToEndnote, [](TDoc& doc, int) {
        const std::vector<TField*> notes = TouchedNotes(doc, 1);
        ExecuteCommand<dcConvertNotes>(doc, { .Notes = &notes });
    });
    On(commands, cmSwapFootnotesAndEndnotes, [](TDoc& doc, int) {
        const std::vector<TField*> notes = TouchedNotes(doc, 3);
        ExecuteCommand<dcConvertNotes>(doc, { .Notes = &notes });
    });
    // Deleting a note's reference takes the note with it.
    commands.RegisterHandler(cmDeleteFootnotesAndEndnotes, cmDeleteEndnote, [](int id) {
        TCommandManager* manager = GetCommandManager();
        TDoc* doc = manager ? manager->GetTargetDoc() : nullptr;
        if (!doc)
            return;
        // The first id of the range takes both kinds, the one right after it the footnotes, and
        // what is left the endnotes. The numbers are the bits that TouchedNotes expects.
        const int kinds
            = id == cmDeleteFootnotesAndEndnotes ? 3 : (id == cmDeleteFootnotesAndEndnotes + 1 ? 1 : 2);
        // SelectMarks returns false when there is no reference to select. Without this test the
        // deletion would run on whatever had been selected before.
        if (SelectMarks(*doc, References(TouchedNotes(*doc, kinds))))
            ExecuteCommand<dcDeleteText>(*doc, { .Flags = 256 });
    });
    TCommandManager* manager = &commands;
    commands.RegisterHandler(cmGoToFootnote, cmNextEndnote, [manager](int id) {
        if (TDoc* doc = manager->GetTargetDoc())
            StepNotes(*doc, id);
    });
    On(commands, cmSwitchFootnoteAndReference, [](TDoc& doc, int) { SwitchNote(doc, stFootnotes); });
    On(commands, cmSwitchEndnoteAndReference, [](TDoc& doc, int) { SwitchNote(doc, stEndnotes); });
    On(commands, cmSelectFootnoteReference,
        [](TDoc& doc, int) { SelectMarks(doc, References(TouchedNotes(doc, 1))); });
    On(commands, cmSelectEndnoteReference,
        [](TDoc& doc, int) { SelectMarks(doc, References(TouchedNotes(doc, 2))); });
    On(commands, cmSelectFootnote, [](TDoc& doc, int) { SelectMarks(doc, TouchedNotes(doc, 1)); });
    On(commands, cmSelectEndnote, [](TDoc& doc, int) { SelectMarks(doc, TouchedNotes(doc, 2)); });
}

} // namespace

int CurrentBrowseObject()
{
    return BrowseObjectSetting();
}

// True for a window object that cannot be carried out now: no Go is installed, or its Ready test
// says no. A road without a Ready test counts as ready. For any other number the answer is false.
bool IsUnbuiltBrowseObject(int object)
{
    if (!IsWindowObject(object))
        return false;
    const TBrowseRoad& road = WindowRoad(object);
    return !road.Go || (road.Ready && !road.Ready());
}

// Objects that are carried out here take no road, and a call for one is ignored. Installing a road
// with an empty Go puts a window object out of use again.
void SetBrowseRoad(int object, TBrowseRoad road)
{
    if (IsWindowObject(object))
        WindowRoad(object) = std::move(road);
}

// Allows ASCII letters, digits, the underscore and the units from 0xC0 up, apart from the
// multiplication and division signs 0xD7 and 0xF7. "Plan_2" passes, "2nd" fails on its leading
// digit and "my plan" on the space. Each UTF-16 unit is judged by itself.
bool IsValidBookmarkName(const std::u16string& name)
{
    if (name.empty() || name.size() > kMaxBookmarkName || (name[0] >= u'0' && name[0] <= u'9'))
        return false;
    return std::ranges::all_of(name, [](char16_t c) {
        return c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
            || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    });
}

// Null marks and marks no longer in the document are left out. False means that none remained and
// the selection was not touched, which the deleting callers rely on to stop.
bool SelectMarks(TDoc& doc, const std::vector<TField*>& marks)
{
    std::vector<TTextRange> ranges;
    for (const TField* mark : marks)
        if (mark && IsMarkInDocument(doc, mark))
            ranges.push_back(MarkRange(doc, *mark));
    if (ranges.empty())
        return false;
    // The marks may come in any order; sorting makes the front range the first one in the text,
    // which the caret may move to below.
    std::ranges::sort(ranges,
        [](const TTextRange& a, const TTextRange& b) { return ComparePositions(a.Start, b.Start) < 0; });
    SelectRanges(doc, ranges);
    // A caret already inside the new selection stays where it is.
    if (!SelectionContainsPos(doc, doc.Caret))
        doc.Caret = ranges.front().Start;
    return true;
}

std::vector<std::u16string> BuiltInDateTimeFormats(int32_t language, size_t& firstTime)
{
    const TFormatGroup& group = FormatGroup(language);
    firstTime = group.FirstTime;
    // Returned as a copy, so DateTimeFormatList can lay the user's formats over it without
    // changing the shared tables.
    return group.Formats;
}

namespace {

// Compares the full language id, unlike FormatGroup: entries for 1036 do not apply to 3084, though
// both use the French list. The pointer leads into the options and lasts until their list of
// languages changes.
const TDateTimeLanguage* FindDateTimeLanguage(const TDateTimeOptions& options, int32_t language)
{
    for (const TDateTimeLanguage& entry : options.languages)
        if (entry.lang == language)
            return &entry;
    return nullptr;
}

} // namespace

// Replaces built-in formats by the user's at the same index. Empty overrides and those beyond the
// list are passed over, so the length stays the same and firstTime still marks the split.
std::vector<std::u16string> DateTimeFormatList(
    const TDateTimeOptions& options, int32_t language, size_t& firstTime)
{
    std::vector<std::u16string> formats = BuiltInDateTimeFormats(language, firstTime);
    if (const TDateTimeLanguage* entry = FindDateTimeLanguage(options, language))
        for (size_t i = 0; i < formats.size() && i < entry->overrides.size(); ++i)
            if (!entry->overrides[i].empty())
                formats[i] = entry->overrides[i];
    return formats;
}

std::vector<std::u16string> DateTimeFormatList(int32_t language, size_t& firstTime)
{
    return DateTimeFormatList(GetConfigMan().dateTime, language, firstTime);
}

int FirstOfferedDateTimeFormat(int32_t language)
{
    // The first two formats are the user's own short and long date: they belong to the user's
    // language only.
    return language == SystemLanguageId() ? 0 : kRegionalDateFormats;
}

// Lifts an index that names a format not offered for the language to the first one that is; higher
// indexes pass unchanged.
int OfferedDateTimeFormat(int32_t language, int index)
{
    return std::max(index, FirstOfferedDateTimeFormat(language));
}

// Falls back to the first time format or the first date offered when the user has stored no usable
// choice. In the general list times run from 18 to 21, so a stored time index of 17 names a date
// and gives 18.
int DefaultDateTimeFormat(const TDateTimeOptions& options, int32_t language, bool time)
{
    size_t firstTime = 0;
    const size_t count = BuiltInDateTimeFormats(language, firstTime).size();
    const int builtIn = time ? int(firstTime) : FirstOfferedDateTimeFormat(language);
    const TDateTimeLanguage* entry = FindDateTimeLanguage(options, language);
    if (!entry)
        return builtIn;
    const int chosen = time ? entry->defTimeFmt : entry->defDateFmt;
    // A stored index outside the part of the list it names counts as none.
    const bool valid
        = time ? chosen >= int(firstTime) && chosen < int(count) : chosen >= 0 && chosen < int(firstTime);
    // A stored date may name one of the user's own system formats, so it is lifted to one offered
    // for this language. Times lie behind these and need no such step.
    return valid ? (time ? chosen : OfferedDateTimeFormat(language, chosen)) : builtIn;
}

// Adds an entry when the language has none, so a call can change the options. The reference points
// into the vector, and a later call that adds another language may move the entries, so it must
// not be kept across calls.
TDateTimeLanguage& DateTimeLanguageEntry(TDateTimeOptions& options, int32_t language)
{
    for (TDateTimeLanguage& entry : options.languages)
        if (entry.lang == language)
            return entry;
    TDateTimeLanguage entry;
    entry.lang = language;
    options.languages.push_back(std::move(entry));
    return options.languages.back();
}

// Having an entry is not a change in itself. It counts when an override holds text or when a
// default, after the checks for range and language, differs from the built-in one.
bool DateTimeLanguageChanged(const TDateTimeOptions& options, int32_t language)
{
    const TDateTimeLanguage* entry = FindDateTimeLanguage(options, language);
    if (!entry)
        return false;
    size_t firstTime = 0;
    BuiltInDateTimeFormats(language, firstTime);
    const bool edited = std::any_of(entry->overrides.begin(), entry->overrides.end(),
        [](const std::u16string& text) { return !text.empty(); });
    return edited || DefaultDateTimeFormat(options, language, false) != FirstOfferedDateTimeFormat(language)
        || DefaultDateTimeFormat(options, language, true) != int(firstTime);
}

// An index outside the list gives empty text. Its place relative to firstTime decides whether the
// picture is written as a time or a date.
std::u16string FormatDateTimeText(int32_t language, int formatIndex, double moment, int letterCase)
{
    size_t firstTime = 0;
    const std::vector<std::u16string> formats = DateTimeFormatList(language, firstTime);
    if (formatIndex < 0 || size_t(formatIndex) >= formats.size())
        return {};
    return FormatDateTimePicture(
        language, formats[size_t(formatIndex)], size_t(formatIndex) >= firstTime, moment, letterCase);
}

std::u16string FormatDateTimePicture(
    int32_t language, const std::u16string& picture, bool time, double moment, int letterCase)
{
    if (picture.empty())
        return {};
    // The field's own picture formatting writes the moment, so text and DATE fields agree.
    TField field { uint8_t(mkField) };
    // The instruction below says DATE in both cases; the type set here is what tells a time from a
    // date.
    field.FieldType = time ? uint8_t(ftTime) : uint8_t(ftDate);
    // The picture stands between quotes in the instruction, so it is escaped first: a quote within
    // it would otherwise end the argument early.
    field.Text = u" DATE \\@ \"" + EscapeFieldArgument(picture) + u"\" ";
    // Values 1 to 4 index the table of case words. Others, such as the 0 that InsertDateTime
    // passes, add no switch.
    if (letterCase >= 1 && letterCase <= 4)
        field.Text += u"\\* " + std::u16string(kCaseSwitchWords[letterCase]) + u" ";
    // The field is a local helper that never enters the document; just its formatted text is kept.
    return field.FormatDateResult(language, moment);
}

// Collapse and Expand act on the chosen headings, Collapse All and Expand All on every collapsible
// heading of the main text.
void RegisterHeadingCommands(TCommandManager& commands)
{
    TCommandManager* manager = &commands;
    commands.RegisterHandler(cmHeadingCollapse, cmHeadingExpandAll, [manager](int id) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        int32_t first = 0;
        // Without a choice of headings, as for the two commands on all, the span is the whole main
        // text.
        int32_t last = doc->LastParOfStory(stMain);
        if (id == cmHeadingCollapse || id == cmHeadingExpand) {
            const std::vector<int32_t> pars = cmdq::SelectedPars(*doc);
            if (pars.empty())
                return;
            // The span runs from the first chosen paragraph to the last, so headings lying between
            // two separate selected ranges are taken in as well.
            first = pars.front();
            last = pars.back();
        }
        const bool collapse = id == cmHeadingCollapse || id == cmHeadingCollapseAll;
        SetHeadingsCollapsed(*doc, CollapsibleHeadingsIn(*doc, first, last, !collapse), collapse);
    });
}

void RegisterNavigationHandlers(TCommandManager& commands)
{
    // Marks the registrations as Navigation's for as long as it lives, so it has to stand before
    // them and keep its name: an unnamed object would end at once.
    const TRegistrarScope scope(commands, TRegistrar::Navigation);
    RegisterHeadingCommands(commands);
    RegisterSelectionCommands(commands);
    RegisterInsertionCommands(commands);
    RegisterMarkCommands(commands);
    RegisterMoreCommands(commands);
}

} // namespace vel
