/*
 * Builds the documents needed to make envelopes and adds the envelopes as undoable edits. The
 * fonts document comes from the stored RTF or the built-in template, and its style list is lent to
 * each envelope command. A separate envelope document is set up as an open but unseen one, filled
 * by the same insertion routine, and then paginated.
 */
#include "formats/envelopes/EnvelopeDocs.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/interfaces/DocWindow.h"
#include "document/layout/pages/Paginate.h"
#include "document/styles/StyleList.h"
#include "editing/envelopes/Envelope.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/selection/DocRanges.h"
#include "editing/undo/Operation.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadInfo.h"
#include "services/settings/ConfigMan.h"
#include "velres/DocTemplates.h"

#include <algorithm>

namespace vel {

namespace {

// The loader reads the text from a memory block that lives for this call only. Empty text is
// refused before the loader is called.
bool LoadRtfInto(TDoc& doc, std::string_view rtf)
{
    if (rtf.empty())
        return false;
    const TMemory block(std::span(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()));
    TDocOpeningOptions opening;
    opening.Source = 1;
    opening.Format = dfRtf;
    opening.Block = &block;
    return LoadDocument(doc, opening);
}

bool HasEnvelopeStyles(const TDoc& doc)
{
    return doc.Styles && doc.Styles->FindByKind(kEnvelopeAddressStyle) >= 0
        && doc.Styles->FindByKind(kEnvelopeReturnStyle) >= 0;
}

} // namespace

std::unique_ptr<TDoc> OpenEnvelopeFontsDoc(std::string& addrFont)
{
    if (!addrFont.empty()) {
        auto doc = NewDocWithoutForm();
        if (LoadRtfInto(*doc, addrFont) && HasEnvelopeStyles(*doc))
            return doc;
        // The parameter is a reference, and InsertEnvelopes passes the setting itself, so this
        // empties the setting and the next call goes straight to the template.
        addrFont.clear();
    }
    // A new document, so nothing left by a failed or incomplete load mixes with the template.
    auto doc = NewDocWithoutForm();
    LoadRtfInto(*doc, res::kEnvAddrFontTemplateRtf);
    return doc;
}

std::string EnvelopeFontsRtf(TDoc& fonts)
{
    TMemory out;
    TDocSavingOptions options;
    options.Destination = 1;
    options.Flags = sfCopy;
    GetMainTextRange(fonts, options.Range);
    options.Format = dfRtf;
    options.Output = &out;
    TSaveSettings settings;
    settings.CompactRtf = true;
    if (SaveDocument(fonts, options, settings) != srOk)
        return {};
    std::string text(reinterpret_cast<const char*>(out.Data()), out.Size());
    // The setting holds one line.
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

void InsertEnvelopes(
    TDoc& doc, const std::vector<std::u16string>& deliveries, const std::u16string& ret, bool fresh)
{
    auto fonts = OpenEnvelopeFontsDoc(GetConfigMan().envelopes.addrFont);
    // Marks the place in the undo history before the first envelope, so that afterwards only the
    // operations made here are counted and chained.
    const int32_t before = LastOperationId(doc);
    for (size_t i = 0; i < deliveries.size(); ++i) {
        TEnvelopeRequest request;
        request.Delivery = deliveries[i];
        request.Return = ret;
        request.Fresh = fresh;
        // A borrowed pointer: the fonts document must stay alive until the last command has run.
        request.Fonts = fonts ? fonts->Styles.get() : nullptr;
        // Each envelope goes at the end of the main text, after the ones before it.
        if (i > 0)
            SetPosBeforeParMark(doc, doc.Caret, doc.LastParOfStory(stMain));
        ExecuteCommand<dcCreateEnvelope>(doc, { .Request = &request });
    }
    // All the envelopes are undone and redone as one.
    const int32_t made = OperationsSince(doc, before);
    // Walks back from the newest operation and leaves the oldest unflagged. With three operations,
    // i is 0 and 1, so the two newest are chained and undo runs on through the first. With none or
    // one there is nothing to chain.
    for (int32_t i = 0; i + 1 < made; ++i)
        if (TOperation* op = OperationAt(doc, doc.UndoPos - i))
            op->Flags |= ofChained;
}

std::unique_ptr<TDoc> NewEnvelopeDocument(
    const std::vector<std::u16string>& deliveries, const std::u16string& ret)
{
    auto doc = NewDocWithoutForm();
    doc->InitNewDocument();
    // A window of its own that nobody sees, so the envelopes are made as edits of an open document.
    doc->Form = std::make_unique<THeadlessDocWindow>();
    // The form must be in place before the document is marked as having a window. The selection is
    // then emptied and the caret set, because the first envelope goes in at the caret.
    doc->SetFlag(TModeFlag::HasWindow, true);
    doc->SetFlag(TModeFlag::Building, false);
    doc->Selection->SetCount(0);
    SetPosBeforeParMark(*doc, doc->Caret, doc->LastParOfStory(stMain));
    InsertEnvelopes(*doc, deliveries, ret, true);
    // Pagination comes after the last edit, so that the layout covers all the envelopes.
    PaginateToEnd(*doc);
    return doc;
}

} // namespace vel
