// The dispatcher's fast navigation: the slots that remember a place in a document (the return slot
// and the numbered ones) and the jumps back to them.
#include "commands/handlers/TemplateDefaults.h"
#include "commands/manager/CommandManager.h"
#include "containers/zip/ZipReadAhead.h"
#include "containers/zip/ZipWriter.h"
#include "document/doc/DocBeingRead.h"
#include "document/doc/ModeFlags.h"
#include "document/interfaces/ServiceRelays.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/model/ParTextCache.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/PaintState.h"
#include "document/pictures/DocShapes.h"
#include "document/pictures/Shape.h"
#include "editing/fields/PageFieldRefresh.h"
#include "editing/insert/InsertCommands.h"
#include "editing/selection/Selection.h"
#include "editing/typing/WritingTime.h"
#include "formats/clips/ClipBank.h"
#include "formats/clips/ClipboardManager.h"
#include "formats/cod/EncryptionManager.h"
#include "formats/cod/PasswordPrompts.h"
#include "formats/export/save/DocSave.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/filecommands/FileCommands.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/LoadEnvironment.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/files/TempFiles.h"
#include "services/folders/AppFolders.h"
#include "services/folders/StoredPaths.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProgramTrace.h"
#include "shell/dispatcher/ClipBankWindow.h"
#include "shell/dispatcher/ComparedScrolling.h"
#include "shell/dispatcher/DefaultTemplate.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "shell/dispatcher/DocFormats.h"
#include "shell/dispatcher/StartupReadAhead.h"
#include "shell/docwindow/DocFormLayout.h"
#include "shell/mainwin/ShellFlags.h"
#include "velres/DocTemplates.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vel {

bool TDocDispatcher::HasParagraph(const TDoc& doc, const TPar* par) const
{
    if (!par)
        return false;
    const int32_t hint = par->GetIndex();
    // The paragraph's own index is only a hint. It counts when it lies within the document and
    // that very paragraph stands there; otherwise the scan below compares every paragraph by
    // identity.
    if (hint >= 0 && hint < doc.ParCount() && doc.ParAt(hint) == par)
        return true;
    for (const auto& p : doc.Pars)
        if (p.get() == par)
            return true;
    return false;
}

// Remembers the document's caret and non-empty selection ranges, replacing what the slot held. The
// return slot keeps ranges as plain positions, while a numbered slot ties each range end to its
// paragraph object. Any other slot number is ignored.
void TDocDispatcher::SetSlot(int slot, TDoc& doc)
{
    if (slot == kReturnSlot) {
        returnSlot_ = {};
        returnSlot_.Doc = &doc;
        returnSlot_.Pos = doc.Caret;
        // Only a real selection is kept: with none the fragment holds one empty range, which would
        // send the caret to the start of the document.
        if (HasSelection(doc))
            for (int32_t i = 0; i < doc.Selection->Count(); ++i)
                if (!IsRangeEmpty((*doc.Selection)[i]))
                    returnSlot_.Ranges.push_back((*doc.Selection)[i]);
        return;
    }
    if (slot < 0 || slot >= kFastNavSlots)
        return;
    TSlot& s = slots_[size_t(slot)];
    s = {};
    s.doc = &doc;
    s.caret = doc.Caret;
    if (HasSelection(doc)) {
        for (int32_t i = 0; i < doc.Selection->Count(); ++i) {
            const TTextRange& r = (*doc.Selection)[i];
            if (IsRangeEmpty(r))
                continue;
            // Keeps the paragraphs rather than their indexes; GoToSlot asks them for their index
            // at the time of the jump. Offsets are stored as they are.
            s.ranges.push_back(
                { doc.ParAt(r.Start.Par), r.Start.Offset, doc.ParAt(r.End.Par), r.End.Offset });
        }
    }
}

void TDocDispatcher::ClearSlot(int slot)
{
    if (slot >= 0 && slot < kFastNavSlots)
        slots_[size_t(slot)] = {};
}

// Leaves `caret` untouched when it returns false. The position is the one stored by SetSlot, not
// adjusted for later edits.
bool TDocDispatcher::SlotCaret(int slot, TTextPos& caret) const
{
    if (slot < 0 || slot >= kFastNavSlots || !slots_[size_t(slot)].doc)
        return false;
    caret = slots_[size_t(slot)].caret;
    return true;
}

TDoc* TDocDispatcher::SlotDoc(int slot) const
{
    if (slot == kReturnSlot)
        return returnSlot_.Doc;
    return slot >= 0 && slot < kFastNavSlots ? slots_[size_t(slot)].doc : nullptr;
}

// Empties slots that can no longer be used. A numbered slot goes as a whole when its document is
// not in the dispatcher's list or one range end is not found, so it never comes back with part of
// its selection. The return slot holds no paragraphs and is checked for its document only. With
// forgetSlots set, every slot is emptied.
void TDocDispatcher::ValidateSlots()
{
    for (TSlot& s : slots_) {
        if (!s.doc)
            continue;
        bool valid = !forgetSlots && IndexOf(*s.doc) >= 0;
        // Once `valid` is false the && skips HasParagraph, so the paragraphs of a document that is
        // not in the list are not searched.
        for (const TSlotRange& r : s.ranges)
            valid = valid && HasParagraph(*s.doc, r.startPar) && HasParagraph(*s.doc, r.endPar);
        if (!valid)
            s = {};
    }
    if (returnSlot_.Doc && (forgetSlots || IndexOf(*returnSlot_.Doc) < 0))
        returnSlot_ = {};
}

// Selects the ranges when there are any and puts the caret at the end of the last one; `caret`
// counts only when `ranges` is empty. With three ranges, the first replaces the old selection and
// the other two are appended. The fragment must be ensured first, since it is dereferenced here.
void TDocDispatcher::ShowSelection(TDoc& doc, const TTextPos& caret, const std::vector<TTextRange>& ranges)
{
    ActivateDoc(doc);
    doc.EditedHeaderFooter = nullptr;
    EnsureFragment(doc.Selection);
    if (ranges.empty())
        MoveCaret(doc, caret, 0);
    else {
        doc.Selection->SetRange(ranges.front());
        for (size_t i = 1; i < ranges.size(); ++i)
            doc.Selection->AppendRange(ranges[i]);
        MoveCaret(doc, doc.Selection->Last().End, 0);
    }
    ScrollToCaret(doc, 0);
    Repaint(doc);
}

// Jumps to a slot; false when it is empty or out of range. Going from place A to slot 1 and then
// to slot 2 leaves A in the return slot, because it is filled only while empty. Returning leads to
// A and empties it, so the next jump records a new starting place.
bool TDocDispatcher::GoToSlot(int slot)
{
    ValidateSlots();
    if (slot == kReturnSlot) {
        if (!returnSlot_.Doc)
            return false;
        // Copied before the slot is emptied, as ShowSelection takes the position and ranges by
        // reference.
        const TFastNavReturn back = returnSlot_;
        returnSlot_ = {};
        ShowSelection(*back.Doc, back.Pos, back.Ranges);
        return true;
    }
    if (slot < 0 || slot >= kFastNavSlots || !slots_[size_t(slot)].doc)
        return false;
    // The place left is kept once, so that going back leads to where the jumps began.
    if (!returnSlot_.Doc && active_)
        SetSlot(kReturnSlot, *active_);
    const TSlot target = slots_[size_t(slot)];
    std::vector<TTextRange> ranges;
    // Relies on the ValidateSlots call above having emptied slots whose paragraphs were not found,
    // and rebuilds each range from the paragraphs' present indexes and the stored offsets.
    for (const TSlotRange& r : target.ranges)
        ranges.push_back(
            { { r.startPar->GetIndex(), r.startOffset, 0, 0 }, { r.endPar->GetIndex(), r.endOffset, 0, 0 } });
    ShowSelection(*target.doc, target.caret, ranges);
    return true;
}

TDoc* TDocDispatcher::FindDocBySerial(int32_t serial) const
{
    return FindDocByKey(serial);
}

} // namespace vel
