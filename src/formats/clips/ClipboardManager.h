// TClipboardManager: the one object through which the program's commands reach the clipboard. It
// puts copies of selections on the clipboard (rendered only when another program or this one reads
// them), watches the clipboard for the clipboard history and pastes its items back.
//
// The program makes one at start-up (the shell's clipboard manager holds it) and GetClipboardManager
// finds it; the clipboard itself is the installed IClipboard (UiPresenters().Clipboard).
#pragma once

#include "services/clipboard/ClipHistory.h"
#include "services/clipboard/Clipboard.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace vel {

class TClipBank;
class TDoc;
class TSelectionCopy;

class TClipboardManager {
public:
    // The history keeps its files in `historyFolder` (made private and emptied here).
    explicit TClipboardManager(std::filesystem::path historyFolder);
    ~TClipboardManager();
    TClipboardManager(const TClipboardManager&) = delete;
    TClipboardManager& operator=(const TClipboardManager&) = delete;

    // The clipboard installed for the program; null when none is (the manager then does nothing).
    static IClipboard* Clipboard();

    // Copy: the document's selection in every format the options allow. False when nothing was put
    // on the clipboard (the user has been told why when something went wrong).
    bool CopySelection(TDoc& doc);
    // The copy Copy would put on the clipboard, for a drag.
    static std::shared_ptr<TSelectionCopy> MakeCopy(TDoc& doc);

    TClipHistory& History() { return history_; }
    // The idle work after the clipboard changed: while the clip bank collects, a new content is
    // pasted into the bank (and the history takes nothing); otherwise it joins the history when the
    // user keeps one ("Histories" above 0 and Edit "Flags" bit 11). `active` is the document the user
    // works in: a copy made in the bank itself is not collected again. True when something was added.
    bool CheckClipboard(const TDoc* active = nullptr);
    // Pastes history item `index` as Paste pastes the clipboard: while `runPaste` runs (the Paste
    // command), PastingItem() holds the item's content, which the paste reads instead of the
    // clipboard; then the item moves to the front of the list. False (and nothing runs) when the item
    // is gone or its file no longer holds all of it.
    bool PasteHistoryItem(size_t index, const std::function<void()>& runPaste);
    // The history item being pasted, or null.
    IClipOffer* PastingItem() const { return pastingItem_.get(); }

    // The user's clip bank, made (from its file) on first use.
    TClipBank& ClipBank();
    bool HasClipBank() const { return bank_ != nullptr; }
    // The switch of this run: the clip bank collects what is put on the clipboard.
    bool BankCollects() const { return bankCollects_; }
    void SetBankCollects(bool on);
    // At exit: the bank is written to its file when it changed.
    void ShutDown();

private:
    TClipHistory history_;
    std::unique_ptr<IClipOffer> pastingItem_;
    std::unique_ptr<TClipBank> bank_;
    uint64_t seenChange_ = ~uint64_t(0);
    bool bankCollects_ = false;
};

// The manager the program made; null before start-up made it and after shut-down.
TClipboardManager* GetClipboardManager();

// The history folder of this run: "VelClip" in the program's private temp folder.
std::filesystem::path ClipHistoryFolder();

// Edit "Flags" bit 11: the user keeps a clipboard history.
inline constexpr int32_t kEditFlagKeepClipHistory = 1 << 11;
// Edit "Flags" bit 9: the clip bank collects the clipboard as plain text.
inline constexpr int32_t kEditFlagBankCollectsPlainText = 1 << 9;

} // namespace vel
