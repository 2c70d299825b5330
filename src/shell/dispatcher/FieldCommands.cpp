/*
 * Turns the answers of the date, field, index, concordance and page number dialogs into edits of
 * the target document, and opens hyperlinks. RegisterFieldDialogHandlers ties the command ids to
 * the Run functions, which fetch the target document, ask IFieldDialogs and then compare
 * GetTargetDoc with the pointer they began with before they use it again, because the target can
 * change while a dialog is up. Choices that outlast a command are kept in the program's settings
 * (date options, index instruction, page number settings) and in the one object that
 * DateTimeMemory returns.
 */
#include "shell/dispatcher/FieldCommands.h"

#include "commands/enabling/EnablingQueries.h"
#include "commands/handlers/NavigationHandlers.h"
#include "commands/handlers/ReferenceHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldKeywords.h"
#include "document/text/TextExtraction.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/Hyperlinks.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/properties/PropertySteps.h"
#include "editing/references/Index.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/sections/PageNumbers.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/Operation.h"
#include "editing/undo/UndoStack.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/links/Links.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/UiTexts.h"
#include "shell/dispatcher/LinkTargets.h"

#include <algorithm>

namespace vel {

namespace {

constexpr int kManyLinksMessage = 42;
// Put on the undo operation after a field is inserted through the dialog. Modifying fields leaves
// the operation with the kind its command gave it.
constexpr uint8_t kInsertFieldKind = 46;

// The entry text without the white space around it.
std::u16string TrimmedEntry(const std::u16string& text)
{
    // Tab to carriage return (9 to 13) and the Unicode space characters. They all lie below
    // 0x10000, so testing one UTF-16 unit at a time is enough. The zero-width space 0x200B is not
    // among them and stays in the entry.
    const auto space = [](char16_t c) {
        return (c >= 9 && c <= 13) || c == u' ' || c == 0x85 || c == 0xA0 || c == 0x1680
            || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
            || c == 0x3000;
    };
    // The two indices close in from both ends. For a text of white space alone, start reaches the
    // end, the second loop does not run and substr returns an empty string.
    size_t start = 0;
    size_t end = text.size();
    while (start < end && space(text[start]))
        ++start;
    while (end > start && space(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

} // namespace

// Made on the first call and kept until the program ends. Callers get a reference, so a change
// made through it is what the next run of the dialog finds.
TDateTimeMemory& DateTimeMemory()
{
    static TDateTimeMemory choice;
    return choice;
}

void InsertDateTimeOfFormat(TDoc& doc, int32_t language, int formatIndex, int letterCase, bool asField)
{
    // The list holds date formats first and time formats after them, with firstTime as the index
    // of the first time format. If firstTime is 10, index 9 gives a DATE field and index 10 a TIME
    // field.
    size_t firstTime = 0;
    const std::vector<std::u16string> formats = DateTimeFormatList(language, firstTime);
    // The negative test comes first because the cast would turn -1 into a huge index. An index
    // beyond the language's list inserts nothing.
    if (formatIndex < 0 || size_t(formatIndex) >= formats.size())
        return;
    if (asField) {
        // The format becomes the quoted argument of the \@ switch, as in \@ "d.M.yyyy", and is
        // escaped so that a quote inside it does not end the argument. A letter case from 1 to 4
        // adds a \* switch; any other value, such as 0, adds none and also keeps the index into
        // kCaseSwitchWords within that range.
        std::u16string args = u"\\@ \"" + EscapeFieldArgument(formats[size_t(formatIndex)]) + u"\"";
        if (letterCase >= 1 && letterCase <= 4)
            args += u" \\* " + std::u16string(kCaseSwitchWords[letterCase]);
        // The command takes no language, so the chosen one is lent to the document as its default
        // while the field is made, and the old value is put back afterwards.
        const int32_t saved = doc.DefaultLanguage;
        doc.DefaultLanguage = language;
        ExecuteCommand<dcInsertFieldOfCode>(
            doc, { .Type = uint8_t(size_t(formatIndex) >= firstTime ? ftTime : ftDate), .Arguments = &args });
        doc.DefaultLanguage = saved;
        return;
    }
    // As plain text the date is worked out once, from the clock at this moment, which is a little
    // later than the moment the dialog was given.
    const std::u16string text = FormatDateTimeText(language, formatIndex, FieldClockNow(), letterCase);
    if (text.empty())
        return;
    // The typing command takes its text as a block of UTF-16 units. The size is in bytes, so ten
    // units make 20, and no terminator is added.
    TMemory block;
    block.Append(text.data(), text.size() * sizeof(char16_t));
    ExecuteCommand<dcTypeText>(doc, { .Text = &block });
}

namespace {

void RunDateTime(TCommandManager& commands, IFieldDialogs& dialogs)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    const std::optional<TDateTimeAnswer> answer = dialogs.DateTime(*doc, FieldClockNow());
    if (!answer || commands.GetTargetDoc() != doc || answer->FormatIndex < 0)
        return;
    // All the choices are stored before the insertion, so they are remembered even if the format
    // index turns out to be outside the list. The format is kept for its language alone; other
    // languages keep theirs.
    GetConfigMan().dateTime = answer->Options;
    TDateTimeMemory& choice = DateTimeMemory();
    choice.LetterCase = answer->LetterCase;
    choice.AsField = answer->AsField;
    choice.LastFormats[answer->Language] = answer->FormatIndex;
    InsertDateTimeOfFormat(*doc, answer->Language, answer->FormatIndex, choice.LetterCase, choice.AsField);
}

// Serves both Insert and Modify. For a new field the code stays 255 and the lists stay empty; for
// Modify, fields and texts run in parallel, one argument string for each field.
void RunFieldDialog(TCommandManager& commands, IFieldDialogs& dialogs, bool modify)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    std::vector<TField*> fields;
    std::vector<std::u16string> texts;
    uint8_t code = 255;
    if (modify) {
        // The fields the menu offers Modify Field for: those at the selection or the caret of a kind
        // the dialog composes. Any other field (reached by a hot key or a command bar) is left as it
        // is: the dialog would only replace its instruction, nested fields and all.
        for (TField* field : cmdq::MarksAtSelection(*doc, mkField))
            if (field->Kind == mkField && FieldDialogComposes(field->FieldType))
                fields.push_back(field);
        if (fields.empty())
            return;
        // The selection may mix kinds of field; the dialog opens with the kind of the first, and
        // the kind it answers is then given to all the fields changed.
        code = fields.front()->FieldType;
        for (TField* field : fields) {
            // The arguments after the keyword.
            std::u16string text = field->Text;
            // Leading spaces are skipped, then the keyword, then one space. In " DATE \@ x" the
            // keyword starts at 1, the space after it is at 5 and the arguments start at 6. A
            // keyword alone yields an empty string, so the lists keep the same length.
            const size_t start = text.find_first_not_of(u' ');
            const size_t space
                = start == std::u16string::npos ? std::u16string::npos : text.find(u' ', start);
            texts.push_back(space == std::u16string::npos ? std::u16string() : text.substr(space + 1));
        }
    }
    const std::optional<TFieldAnswer> answer = dialogs.Field(*doc, code, texts);
    if (!answer || commands.GetTargetDoc() != doc)
        return;
    if (!modify) {
        const std::u16string args = answer->Arguments.empty() ? std::u16string() : answer->Arguments.front();
        // Without this id a command that recorded nothing would lead to the previous, unrelated
        // undo operation being given the insert-field kind.
        const int32_t before = LastOperationId(*doc);
        ExecuteCommand<dcInsertFieldOfCode>(*doc, { .Type = answer->Code, .Arguments = &args });
        if (OperationsSince(*doc, before) > 0)
            if (TOperation* op = OperationAtUndoIndex(*doc))
                op->Kind = kInsertFieldKind;
        return;
    }
    // Each field gets the answered kind and its new instruction, and shows the result of that kind;
    // one step undoes them all.
    fields.resize(std::min(fields.size(), answer->Arguments.size()));
    // Fields and arguments are paired by position, so both lists are cut to the shorter length.
    // With three fields and two answers, the first two change and the third stays as it was.
    std::vector<std::u16string> arguments(
        answer->Arguments.begin(), answer->Arguments.begin() + fields.size());
    ExecuteCommand<dcChangeFieldProps>(
        *doc, { .Fields = &fields, .Type = answer->Code, .Texts = &arguments });
}

void RunIndexDialog(TCommandManager& commands, IFieldDialogs& dialogs, bool modify)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    // An index at the caret is taken without a question. Only the plain Index command looks
    // further, from the end of the mark list backwards, and then asks.
    TField* index = FindFieldAtCaret(*doc, nullptr, ftIndex);
    if (!index && !modify) {
        // An index elsewhere in the document: modify it or make another one.
        for (auto it = MarkList(*doc).rbegin(); it != MarkList(*doc).rend() && !index; ++it)
            if ((*it)->Kind == mkField && (*it)->FieldType == ftIndex)
                index = *it;
        if (index) {
            // Selecting the index shows the user which one the question means. Cancel and No both
            // put the caret back; Yes leaves the index selected.
            const TTextPos caret = doc->Caret;
            SelectMarks(*doc, { index });
            const int answer
                = ShowMessageBox("This document already contains an index.\r\rClick \"Yes\" to modify "
                                 "the selected index.\r\rClick \"No\" to create a new index.",
                    TMessageKind::Confirm, mbYesNoCancel);
            if (answer == mrCancel) {
                Deselect(*doc, 0);
                doc->Caret = caret;
                return;
            }
            if (answer == mrNo) {
                Deselect(*doc, 0);
                doc->Caret = caret;
                index = nullptr;
            }
        }
    }
    if (modify && !index)
        return;
    // A reference into the settings: the assignment further down changes the stored default
    // itself. The dialog starts from the existing index's instruction, else from this default,
    // else from a bare INDEX.
    std::u16string& stored = GetConfigMan().General().indexInstr;
    TIndexOptions options;
    ParseIndexInstruction(
        index ? index->Text : (stored.empty() ? std::u16string(u"INDEX") : stored), options);
    const std::optional<TIndexOptions> chosen = dialogs.Index(options, *doc);
    if (!chosen || commands.GetTargetDoc() != doc)
        return;
    std::u16string instruction = BuildIndexInstruction(*chosen);
    // A new index's choices (without the bookmark) become the next new index's default.
    if (!index) {
        // The entry type is dropped along with the bookmark. The instruction for the index being
        // made was built beforehand and keeps both.
        TIndexOptions remembered = *chosen;
        remembered.Bookmark.clear();
        remembered.EntryType.clear();
        stored = BuildIndexInstruction(remembered);
    }
    // The command receives only the instruction, so the selection is what points it to the
    // existing index.
    if (index)
        SelectMarks(*doc, { index });
    ExecuteCommand<dcGenerateIndex>(*doc, { .Instruction = &instruction });
}

void RunIndexEntry(TCommandManager& commands, IFieldDialogs& dialogs)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    std::u16string entry;
    if (HasSelection(*doc)) {
        // Only the first range of the selection counts, and only if it lies within one paragraph;
        // otherwise the dialog starts with an empty entry.
        const TTextRange range = (*doc->Selection)[0];
        if (range.Start.Par == range.End.Par)
            entry = GetRangeTextFull(*doc, range, 0);
    } else {
        // With no selection the word at the caret is proposed. A word that starts at 10 and is 5
        // long gives the range from 10 to 15.
        const TWordSpan span = GetWordAt(*doc, doc->Caret);
        entry = GetRangeTextFull(
            *doc, { { span.Par, span.Start, 0, 0 }, { span.Par, span.Start + span.Length, 0, 0 } }, 0);
    }
    const std::optional<TIndexEntryAnswer> answer = dialogs.IndexEntry(TrimmedEntry(entry), *doc);
    if (!answer || commands.GetTargetDoc() != doc)
        return;
    const std::u16string& instruction = answer->Instruction;
    if (!answer->MarkAll) {
        // The new entry is found by comparing the lists from before and after the command: it is
        // the first field that the old list lacks.
        const std::vector<TField*> before = UpdateIndexEntryList(*doc, false);
        ExecuteCommand<dcMarkIndexEntry>(*doc, { .Instruction = &instruction });
        // The new entry becomes the one the index panel shows.
        for (TField* field : UpdateIndexEntryList(*doc, false))
            if (std::ranges::find(before, field) == before.end()) {
                doc->SetIndexPanelItem(field);
                break;
            }
        return;
    }
    const size_t before = UpdateIndexEntryList(*doc, false).size();
    const std::vector<std::u16string> texts { answer->EntryText };
    const std::vector<std::u16string> instructions { instruction };
    ExecuteCommand<dcMarkAllIndexEntries>(*doc, { .Texts = &texts, .Instructions = &instructions });
    const size_t after = UpdateIndexEntryList(*doc, false).size();
    // The smaller value is subtracted because the sizes are unsigned. From 12 to 15 entries
    // reports 3; from 12 to 10 subtracts 10 from 10 and reports 0.
    ShowInfoBoxFmtInt("New entries added: %d", (long long)(after - std::min(after, before)));
}

// Index AutoMark: the words of a concordance file's two-column table get index entries.
void RunIndexAutoMark(TCommandManager& commands, IFieldDialogs& dialogs)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    const std::filesystem::path file = dialogs.ConcordanceFile();
    // The dialog ran its own event loop: the document may have gone meanwhile.
    if (file.empty() || commands.GetTargetDoc() != doc)
        return;
    // A negative result ends the command without a message, while 0 is reported as zero new
    // entries.
    const int added = AutoMarkIndexEntries(*doc, file, commands.Host().OpenDocs());
    if (added >= 0)
        ShowInfoBoxFmtInt("New entries added: %d", added);
}

// Insert Page Numbers: refused, before the dialog, when the headers and footers of both positions
// hold text of the user's; after it when those of the chosen one do.
void RunInsertPageNumbers(TCommandManager& commands, IFieldDialogs& dialogs)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    std::array<uint8_t, 3>& settings = GetConfigMan().General().insPgNum;
    const std::optional<std::array<uint8_t, 3>> chosen = dialogs.PageNumbers(settings);
    if (!chosen || commands.GetTargetDoc() != doc)
        return;
    // Stored before the insertion is tried, so the dialog proposes the same choices next time even
    // if the headers refuse the numbers.
    settings = *chosen;
    TPageNumberPlacement placement;
    placement.Bottom = settings[0] != 0;
    placement.Alignment = settings[1];
    placement.FirstPage = settings[2] != 0;
    if (!InsertPageNumbers(*doc, placement)) {
        ShowInfoBox(UiText(kTextPageNumbersNeedEmptyHeaders));
        return;
    }
    // The numbers are shown where they went: the chosen header or footer of the caret's page is
    // being edited afterwards, so that the user can add to it or leave with Esc.
    EnterHeaderFooterAtCaret(*doc, placement.Bottom);
}

void OpenHyperlinks(TCommandManager& commands)
{
    TDoc* doc = commands.GetTargetDoc();
    IDesktopLauncher* desktop = DesktopLauncher();
    if (!doc || !desktop)
        return;
    const std::vector<TField*> links = CollectSelectionMarks(*doc, ftHyperlink).Hyperlinks;
    // A single link opens without a question. With two or more, any answer but Yes opens none of
    // them.
    if (links.size() > 1
        && ShowOptionalMessageBox(
               "Opening multiple hyperlinks at once may take a long time and cause your computer "
               "to respond slowly.\r\rDo you want to proceed?",
               TMessageKind::Confirm, kManyLinksMessage)
            != mrYes)
        return;
    TProgramLinkTargets targets;
    for (TField* link : links)
        FollowHyperlink(*doc, *link, *desktop, targets);
}

} // namespace

void RegisterFieldDialogHandlers(TCommandManager& commands, IFieldDialogs& dialogs)
{
    // The scope needs a name: it then lasts to the end of the function and covers all the
    // registrations below, where an unnamed temporary would end on this line.
    const TRegistrarScope scope(commands, TRegistrar::FieldDialogs);
    TCommandManager* manager = &commands;
    commands.RegisterHandler(cmInsertDateTime, [manager, &dialogs](int) { RunDateTime(*manager, dialogs); });
    commands.RegisterHandler(
        cmInsertField, [manager, &dialogs](int) { RunFieldDialog(*manager, dialogs, false); });
    commands.RegisterHandler(
        cmFieldModify, [manager, &dialogs](int) { RunFieldDialog(*manager, dialogs, true); });
    commands.RegisterHandler(
        cmIndexDialog, [manager, &dialogs](int) { RunIndexDialog(*manager, dialogs, false); });
    commands.RegisterHandler(
        cmModifyIndex, [manager, &dialogs](int) { RunIndexDialog(*manager, dialogs, true); });
    for (const int id : { cmNewIndexEntry, cmNewIndexEntryAlias })
        commands.RegisterHandler(id, [manager, &dialogs](int) { RunIndexEntry(*manager, dialogs); });
    commands.RegisterHandler(
        cmIndexAutoMark, [manager, &dialogs](int) { RunIndexAutoMark(*manager, dialogs); });
    commands.RegisterHandler(
        cmInsertPageNumbers, [manager, &dialogs](int) { RunInsertPageNumbers(*manager, dialogs); });
    commands.RegisterHandler(cmOpenHyperlink, [manager](int) { OpenHyperlinks(*manager); });
    // Needs no dialog, so it captures only the manager. The target document and the launcher are
    // looked up on each run, and without either the command does nothing.
    commands.RegisterHandler(cmForward, [manager](int) {
        TDoc* doc = manager->GetTargetDoc();
        IDesktopLauncher* desktop = DesktopLauncher();
        if (!doc || !desktop)
            return;
        TProgramLinkTargets targets;
        LinkHistoryForward(*doc, *desktop, targets);
    });
}

} // namespace vel
