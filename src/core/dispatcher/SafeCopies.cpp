// Safe Copies: what the running program writes of every modified document each autosave interval,
// and what the next start offers back when a run ended without closing its documents (a crash, a
// kill, a power cut).
#include "commands/manager/CommandManager.h"
#include "core/dispatcher/DocDispatcher.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/filecommands/FileCommands.h"
#include "platform/Clock.h"
#include "services/MessageBox.h"
#include "services/events/ProgramEvents.h"
#include "services/files/TempFiles.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProgramTrace.h"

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
        OpenDoc(ec ? copy : own, 7, odRestored);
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
        safeCopyPassRunning_ = false;
        lastSafeCopyTick_ = Clock().TickMs();
        Trace("Safe Copy pass: " + std::to_string(docs.size()) + " documents");
    }
    backupIdleStart_ = 0;
}

bool TDocDispatcher::TakeSettingsSaveRequest()
{
    return std::exchange(settingsSaveRequested_, false);
}

} // namespace vel
