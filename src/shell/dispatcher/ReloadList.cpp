// The previous run's documents: what the program writes of its open documents when it ends, so that
// the next start opens them again where they were (LoadSave DocsToReload, ReloadDoc_ToActivate and
// DocWndPlacement; read back by OpenStartupDocuments), and whether the clip bank's window was shown.
#include "document/doc/ModeFlags.h"
#include "shell/dispatcher/DocDispatcher.h"

#include "platform/TextConv.h"
#include "services/events/ProgramEvents.h"
#include "services/folders/StoredPaths.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProgramTrace.h"
#include "shell/dispatcher/ClipBankWindow.h"
#include "shell/mainwin/ShellFlags.h"

#include <charconv>

namespace vel {

namespace {

constexpr std::string_view kReadOnlySuffix = "!r";
constexpr char kEntrySeparator = ';';
// A placement is the stored path followed by ",left,top,width,height"; it is read from the right, so
// a comma in the path does no harm.
constexpr char kPlacementSeparator = ',';
constexpr int kPlacementNumbers = 4;

bool FileExists(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string PlacementEntry(const std::string& storedPath, const TRect& rect)
{
    return storedPath + kPlacementSeparator + std::to_string(rect.left) + kPlacementSeparator
        + std::to_string(rect.top) + kPlacementSeparator + std::to_string(rect.Width()) + kPlacementSeparator
        + std::to_string(rect.Height());
}

// Splits a placement entry into its path and rectangle; false when it is not one.
bool ParsePlacement(std::string_view entry, std::string& storedPath, TRect& rect)
{
    int32_t numbers[kPlacementNumbers] {};
    for (int i = kPlacementNumbers - 1; i >= 0; --i) {
        const size_t comma = entry.rfind(kPlacementSeparator);
        if (comma == std::string_view::npos)
            return false;
        const std::string_view digits = entry.substr(comma + 1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), numbers[i]);
        if (error != std::errc() || end != digits.data() + digits.size())
            return false;
        entry = entry.substr(0, comma);
    }
    if (entry.empty() || numbers[2] <= 0 || numbers[3] <= 0)
        return false;
    storedPath = std::string(entry);
    rect = TRect::FromBox(numbers[0], numbers[1], numbers[2], numbers[3]);
    return true;
}

} // namespace

void TDocDispatcher::RememberOpenDocuments()
{
    // The clip bank's window comes back at the next start when it is shown now, whatever the reload
    // option says.
    int32_t& viewFlags = GetConfigMan().View().flags;
    viewFlags = ShownClipBank() ? viewFlags | kViewClipBankShown : viewFlags & ~kViewClipBankShown;
    TLoadSaveOptions& loadSave = GetConfigMan().LoadSave();
    if (!(loadSave.flags & kLsfReloadDocs))
        return;
    std::string entries;
    std::vector<std::string> placements;
    fs::path active;
    for (size_t i = 0; i < docs_.size(); ++i) {
        const TDoc& doc = *docs_[i];
        const TOpenDocInfo& info = info_[i];
        // An untitled document has no file to open; a restored one only while its file still exists.
        if (doc.Flag(TModeFlag::NoFileYet) || doc.FileName.empty() || doc.Flag(TModeFlag::ClipBankDocument)
            || (info.restored && !FileExists(doc.FileName)))
            continue;
        const std::string stored = EncodeStoredPath(doc.FileName);
        if (!entries.empty())
            entries += kEntrySeparator;
        entries += stored;
        if (info.readOnlyRequested && doc.IsReadOnly())
            entries += kReadOnlySuffix;
        if (&doc == active_)
            active = doc.FileName;
        // A maximised or minimised window has no place of its own worth keeping.
        if (doc.Form && doc.Form->WindowState() == TDocWindowState::Normal) {
            const TRect rect = doc.Form->NormalRect();
            if (rect.Width() > 0 && rect.Height() > 0)
                placements.push_back(PlacementEntry(stored, rect));
        }
    }
    loadSave.docsToReload = Utf8ToUtf16(entries);
    loadSave.reloadDocToActivate = active;
    loadSave.docWndPlacement = std::move(placements);
    Trace("documents to reload: " + std::to_string(docs_.size()));
}

void TDocDispatcher::ReopenClipBank()
{
    if (!ShellRequests().openClipBankPending)
        return;
    ShellRequests().openClipBankPending = false;
    // The document that was active stays so: the bank's window opens beside it.
    TDoc* active = active_;
    if (!ShownClipBank() && !ShowClipBank(*this))
        return;
    if (active && active != active_ && IsDocOpen(*active)) {
        TSoundsSuspended quiet;
        ActivateDoc(*active);
    }
    Trace("clip bank reopened; active: " + (active_ ? active_->FileName.filename().string() : std::string()));
}

void TDocDispatcher::RestorePlacement(TDoc& doc)
{
    if (!doc.Form)
        return;
    for (const std::string& entry : GetConfigMan().LoadSave().docWndPlacement) {
        std::string stored;
        TRect rect;
        if (ParsePlacement(entry, stored, rect) && NormalisedPath(DecodeStoredPath(stored)) == doc.FileName) {
            doc.Form->SetNormalRect(rect);
            return;
        }
    }
}

} // namespace vel
