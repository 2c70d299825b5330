/*
 * Runs a hyperlink command in three stages: the document's state is gathered into a record, the
 * dialog turns the record into an answer, and the answer becomes at most one executor command. The
 * link pointer found in the first stage travels beside the record to the last, where null means
 * insertion. The record is needed again there, since it tells whether the answer's display text
 * may be used.
 */
#include "commands/handlers/HyperlinkHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/text/TextExtraction.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/marks/Hyperlinks.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/selection/SelectionQueries.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsRecords.h"

namespace vel {

THyperlinkRecord HyperlinkRecordAt(TDoc& doc, int id, TField*& link)
{
    THyperlinkRecord record;
    record.RelativePaths = (GetConfigMan().General().flags & kGfHyperlinkRelativePaths) != 0;
    if (!doc.FileName.empty())
        record.DocFolder = doc.FileName.parent_path();
    TTextRange range {};
    link = FindFieldAtCaret(doc, &range, ftHyperlink);
    // At a bare caret, Insert drops the link just found, so a new one is made even inside an
    // existing link.
    if (id == cmInsertHyperlink && !HasSelection(doc))
        link = nullptr;
    if (link) {
        record.Edit = true;
        std::u16string address;
        std::u16string location;
        ParseHyperlinkInstruction(link->Text, address, location, &record.Tip);
        AppendLinkLocation(address, location);
        record.Target = address;
        // Text equal to the full target is left empty: a link to "page.htm#top" displayed as
        // "page.htm#top" gives an empty Text, while "Contents" is kept.
        const std::u16string shown = GetRangeTextInPar(doc, range, 0);
        record.Text = shown == address ? std::u16string() : shown;
        return record;
    }
    if (!HasSelection(doc))
        return record;
    const TFragmentPtr selection = GetSelectionOrParFragment(doc);
    if (!selection || selection->Count() != 1) {
        record.TextEditable = false;
        return record;
    }
    const TTextRange& first = selection->GetRange(0);
    // A range that crosses paragraphs is replaced by a lone carriage return (13), which fails the
    // test for characters of 32 and up below and so makes the text not editable.
    const std::u16string text
        = first.Start.Par == first.End.Par ? GetRangeTextInPar(doc, first, 0) : std::u16string(1, u'\r');
    bool plain = !text.empty();
    for (const char16_t c : text)
        plain = plain && c >= 32;
    if (!plain) {
        record.TextEditable = false;
        return record;
    }
    record.Text = text;
    if (LooksLikeWebAddress(text))
        record.Target = text;
    return record;
}

void ApplyHyperlinkAnswer(
    TDoc& doc, TField* link, const THyperlinkRecord& record, const THyperlinkAnswer& answer)
{
    // A reference into the settings, so the assignment changes the program's option itself, before
    // the branches and thus for a deactivation too.
    int32_t& options = GetConfigMan().General().flags;
    options
        = answer.RelativePaths ? options | kGfHyperlinkRelativePaths : options & ~kGfHyperlinkRelativePaths;
    if (answer.Deactivate) {
        if (link)
            ExecuteCommand<dcDeactivateHyperlink>(doc, { .Link = link });
        return;
    }
    if (link) {
        ExecuteCommand<dcEditFieldInstruction>(doc, { .Field = link, .Text = &answer.Instruction });
        return;
    }
    // Without editable text a null Display is passed and the answer's Text is ignored.
    ExecuteCommand<dcInsertHyperlink>(
        doc, { .Instruction = &answer.Instruction, .Display = record.TextEditable ? &answer.Text : nullptr });
}

void RegisterHyperlinkHandlers(TCommandManager& commands, IHyperlinkDialog& dialog)
{
    const TRegistrarScope scope(commands, TRegistrar::Hyperlink);
    TCommandManager* manager = &commands;
    for (const int id : { int(cmInsertHyperlink), int(cmEditHyperlink) })
        commands.RegisterHandler(id, [manager, &dialog](int id) {
            TDoc* doc = manager->GetTargetDoc();
            if (!doc)
                return;
            TField* link = nullptr;
            const THyperlinkRecord record = HyperlinkRecordAt(*doc, id, link);
            // On Cancel the answer is empty, and neither the document nor the option changes.
            if (const std::optional<THyperlinkAnswer> answer = dialog.Hyperlink(*doc, record))
                ApplyHyperlinkAnswer(*doc, link, record, *answer);
        });
}

} // namespace vel
