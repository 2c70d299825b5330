// Safe Copies: what the running program writes of every modified document each autosave interval,
// and what the next start offers back when a run ended without closing its documents (a crash, a
// kill, a power cut).
#include "commands/manager/CommandManager.h"
#include "document/doc/ModeFlags.h"
#include "document/interfaces/ImportServices.h"
#include "shell/dispatcher/DocDispatcher.h"

#include "editing/EditState.h"
#include "editing/undo/UndoStack.h"
#include "formats/clips/ClipBank.h"
#include "formats/clips/ClipboardManager.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/filecommands/FileCommands.h"
#include "platform/Clock.h"
#include "services/MessageBox.h"
#include "services/events/ProgramEvents.h"
#include "services/files/BackupCopies.h"
#include "services/files/TempFiles.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProgramTrace.h"
#include "shell/dispatcher/DocFormats.h"

#include <algorithm>
#include <utility>

namespace vel {

namespace {

// The user counts as pausing after this long without input ...
constexpr uint32_t kPauseMs = 5000;
// ... or, while he keeps working, this long after the timer first found him busy.
constexpr uint64_t kBusyLimitMs = 60000;
constexpr uint64_t kMsPerMinute = 60000;

constexpr int kSafeCopiesQuestion = 4; // optional message 4
constexpr const char* kSafeCopiesFoundText = "Velmoria has found Safe Copies (%d). Restore documents?";
constexpr int kSafeCopiesFoundEvent = 2070;
constexpr int kSafeCopiesRestoredEvent = 2075;
constexpr const char* kBackupFailedText
    = "The automatic backup copy of \"%s\" could not be written. Velmoria will try again after the backup "
      "interval.";

} // namespace

std::vector<fs::path> TDocDispatcher::FindSafeCopies()
{
    // A running instance holds its own folder locked, so only the copies of runs that ended
    // without cleaning up are found; an empty copy holds nothing worth offering.
    safeCopies_.clear();
    for (const fs::path& folder : AbandonedInstanceFolders()) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() != TempKindExtension(tkSafeCopy) || !it->is_regular_file())
                continue;
            std::error_code sizeError;
            if (fs::file_size(it->path(), sizeError) == 0 || sizeError)
                fs::remove(it->path(), sizeError);
            else
                safeCopies_.push_back(it->path());
        }
    }
    std::sort(safeCopies_.begin(), safeCopies_.end());
    Trace("Safe Copies found: " + std::to_string(safeCopies_.size()));
    return safeCopies_;
}

void TDocDispatcher::RestoreSafeCopies()
{
    if (safeCopies_.empty())
        return;
    const std::vector<fs::path> copies = std::move(safeCopies_);
    safeCopies_.clear();
    PlayEventSound(kSafeCopiesFoundEvent);
    int answer = mrNo;
    {
        TSoundsSuspended quiet;
        host_.UpdateBarsNow();
        answer = ShowOptionalMessageBox(FormatTextInt(kSafeCopiesFoundText, (long long)(copies.size())),
            TMessageKind::Confirm, kSafeCopiesQuestion);
    }
    if (answer != mrYes) {
        // Declined copies go, so the question is asked once.
        for (const fs::path& copy : copies) {
            std::error_code ec;
            fs::remove(copy, ec);
        }
        Trace("Safe Copies declined and deleted");
        return;
    }
    for (const fs::path& copy : copies) {
        // The copy moves into this run's own folder, which the running program holds, so that no
        // other start takes it for a copy left behind while the restored document is edited.
        std::error_code ec;
        const fs::path own = GetTempFolder() / copy.filename();
        fs::rename(copy, own, ec);
        OpenDoc(ec ? copy : own, dfDetect, odRestored);
    }
    PlayEventSound(kSafeCopiesRestoredEvent);
}

void TDocDispatcher::SafeCopyTimer(uint64_t now)
{
    const TCommandManager* commands = GetCommandManager();
    const bool pausing = (commands && commands->IdleFor(kPauseMs))
        || (backupIdleStart_ != 0 && now - backupIdleStart_ > kBusyLimitMs);
    if (!pausing) {
        if (backupIdleStart_ == 0)
            backupIdleStart_ = now;
        return;
    }
    if ((GetConfigMan().LoadSave().flags & kLsfMakeBackups) && !backupPassRunning_)
        BackupPass(now);
    const int32_t minutes = GetConfigMan().LoadSave().autoSave;
    if (minutes >= 1 && !safeCopyPassRunning_
        && now - lastSafeCopyTick_ >= uint64_t(minutes) * kMsPerMinute) {
        settingsSaveRequested_ = true;
        safeCopyPassRunning_ = true;
        // A document closed by an error box inside the pass must not be visited after it went.
        std::vector<TDoc*> docs;
        for (const auto& doc : docs_)
            docs.push_back(doc.get());
        for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
            if (IndexOf(**it) < 0)
                continue;
            DocFileState(**it).AutosaveDue = true;
            Autosave(**it);
        }
        // The clip bank has no Safe Copy: the same pass writes it to its own file.
        if (TClipboardManager* clipboard = GetClipboardManager(); clipboard && clipboard->HasClipBank())
            clipboard->ClipBank().SaveIfModified();
        safeCopyPassRunning_ = false;
        lastSafeCopyTick_ = Clock().TickMs();
        Trace("Safe Copy pass: " + std::to_string(docs.size()) + " documents");
    }
    backupIdleStart_ = 0;
}

void TDocDispatcher::WriteSafeCopiesNow()
{
    for (const auto& doc : docs_) {
        if (!doc->Modified)
            continue;
        DocFileState(*doc).AutosaveDue = true;
        Autosave(*doc);
    }
    Trace("Safe Copies written at once");
}

bool TDocDispatcher::BackupPass(uint64_t now)
{
    backupPassRunning_ = true;
    const uint64_t intervalMs = uint64_t(TBackupSettings::Current().IntervalMinutes()) * kMsPerMinute;
    std::vector<TDoc*> docs;
    for (const auto& doc : docs_)
        docs.push_back(doc.get());
    bool ok = true;
    for (auto it = docs.rbegin(); it != docs.rend() && ok; ++it) {
        TDoc& doc = **it;
        const int index = IndexOf(doc);
        if (index < 0)
            continue;
        TOpenDocInfo& info = info_[size_t(index)];
        if ((info.lastBackupTick != 0 && now - info.lastBackupTick <= intervalMs) || !doc.Modified
            || SaveMarker(doc, TSaveMarker::Backup) == doc.UndoPos || doc.Flag(TModeFlag::ClipBankDocument)
            || doc.Flag(TModeFlag::NoFileYet) || doc.FileName.empty())
            continue;
        // The file as it is on disk goes first (unless its last copy is recent), then what the
        // user sees now, through a temporary file that becomes the newer copy.
        std::error_code ec;
        if (fs::is_regular_file(doc.FileName, ec) && IsFormatInSaveList(doc.FormatCode))
            MakeBackupCopy(doc.FileName, doc.FileName, bkQuiet);
        fs::path temp;
        try {
            temp = NewTempFileName(0);
        } catch (const std::exception&) {
        }
        ok = !temp.empty() && SaveBackupCopyToFile(doc, temp) == scSaved
            && !MakeBackupCopy(temp, doc.FileName, bkNoIntervalTest | bkMoveSource | bkQuiet).Copy.empty();
        if (!temp.empty())
            fs::remove(temp, ec);
        info.lastBackupTick = now;
        if (ok) {
            SetSaveMarker(doc, TSaveMarker::Backup);
            info.backupFailureTold = false;
            Trace("backup copy made: " + doc.FileName.string());
        } else if (!std::exchange(info.backupFailureTold, true)) {
            ShowErrorBox(FormatText(kBackupFailedText, doc.FileName.string()));
        }
    }
    backupPassRunning_ = false;
    return ok;
}

bool TDocDispatcher::TakeSettingsSaveRequest()
{
    return std::exchange(settingsSaveRequested_, false);
}

} // namespace vel
