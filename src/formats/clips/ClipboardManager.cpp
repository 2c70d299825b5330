/*
 * Moves content between documents, the clipboard, the history and the clip bank, through one
 * manager reachable by a global pointer. CheckClipboard compares the clipboard's change count with
 * the last one handled and sends new content either to the bank or to the history.
 * PasteHistoryItem goes the other way, holding an item's offer while the caller's paste runs. The
 * destructor does not save the bank, so ShutDown has to run first.
 */
#include "formats/clips/ClipboardManager.h"

#include "document/doc/Doc.h"
#include "document/interfaces/ImportServices.h"
#include "document/interfaces/ShellServices.h"
#include "document/interfaces/UiPresenters.h"
#include "formats/clips/ClipBank.h"
#include "formats/clips/SelectionCopy.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/files/TempFiles.h"
#include "services/settings/ConfigMan.h"

namespace vel {

namespace {

TClipboardManager* gManager = nullptr;

constexpr std::string_view kCopyErrorText = "Error copying data to the clipboard.";

} // namespace

TClipboardManager::TClipboardManager(std::filesystem::path historyFolder)
    : history_(std::move(historyFolder))
{
    gManager = this;
}

TClipboardManager::~TClipboardManager()
{
    // A manager made later has taken over the pointer, and destroying the older one must not clear
    // it.
    if (gManager == this)
        gManager = nullptr;
}

TClipboardManager* GetClipboardManager()
{
    return gManager;
}

std::filesystem::path ClipHistoryFolder()
{
    return GetTempFolder() / "VelClip";
}

IClipboard* TClipboardManager::Clipboard()
{
    return UiPresenters().Clipboard;
}

std::shared_ptr<TSelectionCopy> TClipboardManager::MakeCopy(TDoc& doc)
{
    return TSelectionCopy::Make(doc, GetConfigMan().Edit().clipFmts);
}

bool TClipboardManager::CopySelection(TDoc& doc)
{
    IClipboard* clipboard = Clipboard();
    if (!clipboard)
        return false;
    try {
        std::shared_ptr<TSelectionCopy> copy = MakeCopy(doc);
        // A copy of nothing leaves what the clipboard holds; a cut of it takes nothing away.
        if (copy && copy->Scratch().Empty())
            return false;
        if (!copy || !clipboard->Put(copy)) {
            ShowErrorBox(kCopyErrorText);
            return false;
        }
    } catch (const std::exception&) {
        ShowErrorBox(kCopyErrorText);
        return false;
    }
    return true;
}

bool TClipboardManager::CheckClipboard(const TDoc* active)
{
    IClipboard* clipboard = Clipboard();
    if (!clipboard || clipboard->ChangeCount() == seenChange_)
        return false;
    // Without a history or collection nothing is read: reading makes the owner render its data, a
    // copy of ours too.
    const int32_t limit = GetConfigMan().General().histories;
    const bool keepHistory = limit > 0 && (GetConfigMan().Edit().flags & kEditFlagKeepClipHistory);
    if (!keepHistory && !bankCollects_) {
        // Marked as seen, so this content is not taken in later when the history or collecting is
        // switched on.
        seenChange_ = clipboard->ChangeCount();
        return false;
    }
    std::unique_ptr<IClipOffer> offer = clipboard->Open(std::chrono::milliseconds(0));
    if (!offer)
        return false; // tried again on the next pass
    // Set only once the clipboard has opened, so a failed open leaves the change pending; set
    // before the tests below, so content they turn down is not looked at again.
    seenChange_ = clipboard->ChangeCount();
    if (!history_.SnapshotChanged(*offer))
        return false;
    if (bankCollects_) {
        TClipBank& bank = ClipBank();
        if (active == &bank.Doc())
            return false;
        return bank.Collect(*offer, (GetConfigMan().Edit().flags & kEditFlagBankCollectsPlainText) != 0);
    }
    return history_.Add(*offer, limit);
}

void TClipboardManager::SetBankCollects(bool on)
{
    if (on == bankCollects_)
        return;
    bankCollects_ = on;
    // What is on the clipboard when collecting starts is not collected; only what comes after.
    if (on)
        if (IClipboard* clipboard = Clipboard())
            if (std::unique_ptr<IClipOffer> offer = clipboard->Open(std::chrono::milliseconds(0))) {
                // With the count taken over here, the next CheckClipboard returns at its first
                // test unless the clipboard has changed again.
                seenChange_ = clipboard->ChangeCount();
                history_.SnapshotChanged(*offer);
            }
}

TClipBank& TClipboardManager::ClipBank()
{
    if (!bank_)
        bank_ = std::make_unique<TClipBank>(GetClipBankFileName());
    return *bank_;
}

void TClipboardManager::ShutDown()
{
    // A bank that was not used in this run is not made just to be saved.
    if (bank_)
        bank_->SaveIfModified();
}

bool TClipboardManager::PasteHistoryItem(size_t index, const std::function<void()>& runPaste)
{
    std::unique_ptr<IClipOffer> offer = history_.Offer(index);
    // An item still being pasted blocks a second one, so a call from within runPaste cannot
    // replace the offer being read.
    if (!offer || pastingItem_)
        return false;
    pastingItem_ = std::move(offer);
    // Drops the item on leaving the function, also when runPaste throws; otherwise PastingItem()
    // would stay set and later calls would be refused.
    struct TClear {
        std::unique_ptr<IClipOffer>& item;
        ~TClear() { item.reset(); }
    } clear { pastingItem_ };
    runPaste();
    history_.MoveToFront(index);
    return true;
}

} // namespace vel
