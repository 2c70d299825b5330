#include "shell/docwindow/DocDrop.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fields/FieldInstructions.h"
#include "editing/executor/TypedCommands.h"
#include "editing/marks/Hyperlinks.h"
#include "editing/paste/Paste.h"
#include "editing/selection/Selection.h"
#include "editing/typing/TypingCommands.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/events/ProgramEvents.h"
#include "shell/cliplib/ClipCommands.h"
#include "shell/docwindow/DropRules.h"
#include "shell/mainwin/ShellFlags.h"

namespace vel {

namespace {

constexpr uint32_t kPasteFromDrop = 1u << 1; // EditRunFlags bit 1: the paste comes from a drop
constexpr int kDropEvent = 10020; // "Drop after a dragging operation"

// The dragged data pasted at the caret, as one undoable edit: what the paste takes, and dropped files
// each inserted in turn.
void PasteDropped(TDoc& doc, IClipOffer* offer)
{
    TPasteData paste;
    paste.Source = psClipboard;
    paste.CommandId = pmPaste;
    paste.Offer = offer;
    ExecuteCommand<dcPaste>(doc, { .Data = &paste });
}

// Ctrl held over dropped files: a link to each file at the caret, the links separated by blanks.
void InsertFileLinks(TDoc& doc, const std::vector<std::filesystem::path>& files)
{
    bool first = true;
    for (const std::filesystem::path& file : files) {
        if (!first) {
            const std::u16string blank = u" ";
            TMemory block;
            block.Append(blank.data(), blank.size() * sizeof(char16_t));
            ExecuteCommand<dcTypeText>(doc, { .Text = &block });
        }
        first = false;
        const std::u16string address = Utf8ToUtf16(file.string());
        const std::u16string instruction = BuildHyperlinkInstruction(address, u"", u"");
        ExecuteCommand<dcInsertHyperlink>(doc, { .Instruction = &instruction, .Display = &address });
    }
}

} // namespace

void DropOnDocument(TDoc& doc, const TDocDrop& drop)
{
    if (!drop.Clip.empty()) {
        // A clip from the library panel goes where it was dropped, inserted as the panel inserts it.
        if (drop.ClipPlace && drop.ClipPlace->Par >= 0 && drop.ClipPlace->Par < doc.ParCount()
            && !doc.EditedHeaderFooter) {
            const TTextPos at = *drop.ClipPlace;
            // The caret goes there too: an empty selection does not move it.
            doc.Caret = at;
            SetSelection(doc, at.Par, at.Offset, at.Par, at.Offset, ssReplace);
        }
        SetRecentClip(drop.Clip);
        RunCommand(cmInsertClip);
        PlayEventSound(kDropEvent);
        return;
    }
    SuspendSounds();
    if (drop.Pasteable || DroppedFilesMode(drop.Ctrl) == 1) {
        // Text, pictures and links are pasted; files are inserted one after the other.
        EditRunFlags() |= kPasteFromDrop;
        try {
            PasteDropped(doc, drop.Offer);
        } catch (...) {
            EditRunFlags() &= ~kPasteFromDrop;
            ResumeSounds();
            throw;
        }
        EditRunFlags() &= ~kPasteFromDrop;
    } else {
        InsertFileLinks(doc, drop.Files);
    }
    ResumeSounds();
    PlayEventSound(kDropEvent);
}

void RemoveMovedSelection(TDoc& doc)
{
    if (doc.IsReadOnly())
        return;
    if (TCommandManager* commands = GetCommandManager()) {
        commands->PushTargetDoc(&doc);
        commands->Execute(cmDelete);
        commands->PopTargetDoc();
    }
}

} // namespace vel
