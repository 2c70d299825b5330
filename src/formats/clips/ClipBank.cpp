#include "formats/clips/ClipBank.h"

#include "document/doc/Doc.h"
#include "document/styles/StyleList.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/paste/Paste.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/UndoStack.h"
#include "formats/clips/SelectionCopy.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadInfo.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/clipboard/ClipFormats.h"
#include "services/events/ProgramEvents.h"
#include "services/folders/AppFolders.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/UiTexts.h"
#include "velres/DocTemplates.h"

#include <algorithm>
#include <span>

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
    ExecuteCommand<dcPaste>(doc, { .Data = &paste });
}

// The template new documents of the kind start from (the plain-text one for a clip of text only):
// the user's file of that name in the templates folder, else the program's own.
std::unique_ptr<TDoc> LoadNewDocTemplate(bool textOnly)
{
    const TDefDocTemplates& names = GetConfigMan().Live().defDocTemplates;
    std::filesystem::path path(textOnly ? names.templateTxt : names.templateRtf);
    if (!path.has_parent_path())
        path = GetAppFolder(afUserData) / "Templates" / path;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        std::unique_ptr<TDoc> doc = NewDocWithoutForm();
        TDocOpeningOptions options;
        options.Format = dfRtf + 7; // found out from the file
        options.FileName = path;
        if (LoadDocument(*doc, options))
            return doc;
    }
    const std::string_view bytes = textOnly ? res::kPlainTemplateRtf : res::kNormalTemplateRtf;
    const TMemory block(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    std::unique_ptr<TDoc> doc = NewDocWithoutForm();
    TDocOpeningOptions options;
    options.Source = 1;
    options.Format = dfRtf;
    options.Block = &block;
    return LoadDocument(*doc, options) ? std::move(doc) : nullptr;
}

bool OffersTextOnly(IClipOffer& offer)
{
    const std::vector<std::string> formats = offer.Formats();
    return !formats.empty() && std::all_of(formats.begin(), formats.end(), [](const std::string& mime) {
        return IsTextMime(mime);
    });
}

// A collected copy starts from the template's default paragraph style, with that style's formats,
// rather than from whatever the paragraph before it had: the style of the template's first
// paragraph, found by name in the bank (the bank's default style when it has none of that name).
void ApplyTemplateDefaults(TDoc& bank, bool textOnly)
{
    const std::unique_ptr<TDoc> templ = LoadNewDocTemplate(textOnly);
    if (!templ || !bank.Styles)
        return;
    int32_t style = 0;
    if (const TStyle* first = templ->ParAt(0) ? templ->ParAt(0)->GetStyle() : nullptr)
        style = std::max<int32_t>(bank.Styles->FindByName(first->Name), 0);
    const TTextRange here { bank.Caret, bank.Caret };
    ExecuteCommand<dcApplyStyle>(bank, { .Range = &here, .Style = style, .WithFormats = true });
}

} // namespace

std::filesystem::path GetClipBankFileName()
{
    return GetDataFilePath(kBankFileName);
}

std::u16string ClipBankDisplayName()
{
    const std::string text = UiText(kTextClipBankName);
    return text.empty() ? std::u16string(kBankName) : Utf8ToUtf16(text);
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
    // Not one of the user's documents: no Safe Copy, no backup copy, no place in the lists of
    // documents to reopen.
    doc_->SetFlag(TModeFlag::ClipBankDocument, true);
    doc_->SetFlag(TModeFlag::NoFileYet, false);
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
    // Every step after the first undoes together with the one before it.
    auto chain = [&doc, before] {
        const int32_t steps = OperationsSince(doc, before);
        for (int32_t i = 1; i < steps; ++i)
            if (TOperation* op = OperationAt(doc, doc.UndoPos - i + 1))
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
        ExecuteCommand<dcTypeText>(doc, { .Text = &block });
        if (before)
            doc.Caret = at;
    }
    if (!plainText)
        ApplyTemplateDefaults(doc, OffersTextOnly(offer));
    TPasteData paste;
    paste.Source = psClipboard;
    paste.CommandId = plainText ? pmPasteAsText : pmPaste;
    paste.Offer = &offer;
    ExecuteCommand<dcPaste>(doc, { .Data = &paste });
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
    ExecuteCommand<dcDeleteText>(*doc_, { .Start = &range.Start, .End = &range.End });
}

bool TClipBank::SaveIfModified()
{
    return !doc_->Modified || Save();
}

bool TClipBank::Save()
{
    if (file_.empty())
        return false;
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
