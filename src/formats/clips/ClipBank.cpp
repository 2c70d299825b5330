#include "formats/clips/ClipBank.h"

#include "document/doc/Doc.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/paste/Paste.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/UndoStack.h"
#include "formats/clips/SelectionCopy.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadInfo.h"
#include "services/MessageBox.h"
#include "services/events/ProgramEvents.h"
#include "services/folders/AppFolders.h"

namespace vel {

namespace {

constexpr std::string_view kBankFileName = "Doziza Vode.rtf";
constexpr std::u16string_view kBankName = u"Doziza Vode";
constexpr int kCollectWhereOptionalMessage = 27;
constexpr std::string_view kCollectWhereText
    = "Velmoria is about to paste clipboard data into the Doziza Vode.\r\rPress \"Yes\" if you want the "
      "clipboard data to be appended to the current Doziza Vode contents.\r\rPress \"No\" if you want the "
      "clipboard data to be inserted into the Doziza Vode at its current insertion point.";
// Program event: the clip bank collected the clipboard.
constexpr int kCollectedEvent = 2380;

bool SaveRtf(TDoc& doc, const TTextRange& range, TMemory& out)
{
    TDocSavingOptions options;
    options.Destination = 1;
    options.Flags = sfCopy;
    options.Range = range;
    options.Format = dfRtf;
    options.Output = &out;
    TSaveSettings settings;
    settings.PartialSave = true;
    settings.CompactRtf = true; // pictures in their own form
    return SaveDocument(doc, options, settings) == srOk;
}

// Pastes an RTF block at the document's caret (or over its selection) as one undoable operation.
void PasteRtf(TDoc& doc, const TMemory& rtf)
{
    TPasteData paste;
    paste.Source = psRtf;
    paste.CommandId = pmPaste;
    paste.Data = &rtf;
    doc.ExecuteCommand(dcPaste, PtrArg(&paste));
}

} // namespace

std::filesystem::path GetClipBankFileName()
{
    return GetDataFilePath(kBankFileName);
}

TClipBank::TClipBank(std::filesystem::path file)
    : file_(std::move(file))
{
    std::error_code ec;
    if (!file_.empty() && std::filesystem::exists(file_, ec)) {
        doc_ = NewDocWithoutForm();
        TDocOpeningOptions options;
        options.Source = 0;
        options.Format = dfRtf + 7; // found out from the file
        options.FileName = file_;
        if (!LoadDocument(*doc_, options))
            doc_.reset();
        else
            CloseDocFileHandle(*doc_); // the bank's file is written at exit, never held open
    }
    if (!doc_) {
        doc_ = NewDocWithoutForm();
        doc_->InitNewDocument();
    }
    // A window of its own that nobody sees: the bank's edits are recorded for Undo like a document's.
    doc_->Form = std::make_unique<THeadlessDocWindow>();
    doc_->SetFlag(TModeFlag::HasWindow, true);
    doc_->SetFlag(TModeFlag::Building, false);
    doc_->FileName = file_;
    doc_->FormatCode = dfRtf;
    doc_->Properties.Title = std::u16string(kBankName);
}

TClipBank::~TClipBank() = default;

bool TClipBank::IsEmpty() const
{
    return doc_->LastParOfStory(stMain) == 0 && doc_->ParAt(0)->CharCount <= 1;
}

bool TClipBank::HasContent() const
{
    return !IsEmpty() || !doc_->Shapes.empty();
}

bool TClipBank::AddSelection(TDoc& source)
{
    TScratchCopy copy = CopySelectionToScratch(source);
    if (!copy.doc)
        return false;
    TMemory rtf;
    if (!SaveRtf(*copy.doc, copy.range, rtf))
        return false;
    PasteRtf(*doc_, rtf);
    return true;
}

bool TClipBank::PasteInto(TDoc& target)
{
    if (!HasContent())
        return false;
    TTextRange range = MainTextRange(*doc_);
    range.End.Offset = std::max(range.End.Offset - 1, 0);
    TMemory rtf;
    if (!SaveRtf(*doc_, range, rtf))
        return false;
    PasteRtf(target, rtf);
    return true;
}

bool TClipBank::Collect(IClipOffer& offer, bool plainText)
{
    TDoc& doc = *doc_;
    const TTextRange all = MainTextRange(doc);
    const TTextPos end { all.End.Par, std::max(all.End.Offset - 1, 0) };
    const bool selected = HasSelection(doc);
    if (!selected && ComparePositions(doc.Caret, end) != 0) {
        const int answer
            = ShowOptionalMessageBox(kCollectWhereText, TMessageKind::Confirm, kCollectWhereOptionalMessage);
        if (answer == mrCancel)
            return false;
        if (answer == mrYes)
            doc.Caret = end;
    }
    const int32_t before = LastOperationId(doc);
    // Each step after the first undoes together with the one before it.
    auto chain = [&doc, before] {
        if (OperationsSince(doc, before) > 1)
            if (TOperation* op = OperationAtUndoIndex(doc))
                op->Flags |= ofChained;
    };
    if (!IsEmpty() && !selected) {
        // At the start of a paragraph with text the new paragraph goes before it, so that the copy
        // stands on its own paragraph there too.
        const TTextPos at = doc.Caret;
        const bool before = at.Offset == 0 && doc.ParAt(at.Par) && doc.ParAt(at.Par)->CharCount > 1;
        const std::u16string parEnd(1, u'\r');
        TMemory block;
        block.Append(parEnd.data(), parEnd.size() * sizeof(char16_t));
        doc.ExecuteCommand(dcTypeText, PtrArg(&block));
        if (before)
            doc.Caret = at;
    }
    TPasteData paste;
    paste.Source = psClipboard;
    paste.CommandId = plainText ? pmPasteAsText : pmPaste;
    paste.Offer = &offer;
    doc.ExecuteCommand(dcPaste, PtrArg(&paste));
    chain();
    if (OperationsSince(doc, before) == 0)
        return false;
    PlayEventSound(kCollectedEvent);
    return true;
}

void TClipBank::Clear()
{
    if (!HasContent())
        return;
    TTextRange range = MainTextRange(*doc_);
    range.End.Offset = std::max(range.End.Offset - 1, 0);
    doc_->ExecuteCommand(dcDeleteText, 0, PtrArg(&range.Start), PtrArg(&range.End), 0);
}

bool TClipBank::SaveIfModified()
{
    if (!doc_->Modified || file_.empty())
        return true;
    TDocSavingOptions options;
    options.Destination = 0;
    options.Flags = sfCopy;
    options.Range = MainTextRange(*doc_);
    options.Format = dfRtf;
    options.FileName = file_;
    if (SaveDocument(*doc_, options) != srOk)
        return false;
    doc_->SetModified(false);
    return true;
}

} // namespace vel
