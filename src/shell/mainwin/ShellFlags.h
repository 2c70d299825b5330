// Program-wide flags of the shell: the run-time editing flags that several parts read and set, and
// the deferred-work requests that message handlers and commands leave for the idle handler and the
// bars update (one byte each, so that setting one never costs more than a store).
#pragma once

#include <cstdint>

namespace vel {

// Bits of EditRunFlags() that the shell sets or reads.
enum TEditRunFlag : uint32_t {
    erfClipboardChanged = 1u << 0,
    erfFavoritesReread = 1u << 5,
    erfFromContextMenu = 1u << 6,
    erfClipboardExport = 1u << 12,
    erfCancellable = 1u << 14,
    erfCancelRequested = 1u << 15,
};
uint32_t& EditRunFlags();

struct TShellRequests {
    bool barsUpdateRequested = false;
    bool commandBarsBuilt = false;
    bool bandRelayoutPending = false;
    bool docBarRebuild = false;
    bool docBarChanged = false;
    bool clipboardChanged = false;
    bool inClipboardChainChange = false;
    bool settingChanged = false;
    bool waitCursorShown = false;
    bool openClipBankPending = false;
    bool statusProgressShown = false;
    bool docWindowsRelayoutPending = false;
    bool appActivated = false;
    bool autosaveSettingsPending = false;
    bool settingsSaved = false;
    bool inUpdateBars = false;
    bool handedOverFilesBusy = false;
    bool backupPassRunning = false;
    bool nextSpellingProblemPending = false;
    bool pressDownPending = false;
    bool infoMessagePending = false;
    // The Customize Toolbars dialog is open: the program is in its customising state.
    bool customizeToolbarsOpen = false;
};
TShellRequests& ShellRequests();

// View flags bit 4: the clip bank's window was shown when the program last ended.
constexpr int32_t kViewClipBankShown = 1 << 4;

} // namespace vel
