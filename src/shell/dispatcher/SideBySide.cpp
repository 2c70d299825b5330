// Two documents compared side by side: their windows tiled and scrolled together.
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

// The state bit is tested as well as the two entries, and the document is matched by address, not
// by file name.
bool TDocDispatcher::IsComparedSideBySide(const TDoc& doc) const
{
    return (DispatcherState() & dsSideBySide) && (compared_[0].doc == &doc || compared_[1].doc == &doc);
}

// Starts the comparison with two documents; if either pointer is null, ends a running one and puts
// the windows back. Calling it to end a comparison that isn't running changes nothing.
void TDocDispatcher::CompareSideBySide(TDoc* first, TDoc* second)
{
    if (!first || !second) {
        if (!(DispatcherState() & dsSideBySide))
            return;
        DispatcherState() &= uint16_t(~dsSideBySide);
        for (TComparedWindow& w : compared_) {
            // A compared document may have been closed or have lost its window since the start;
            // its entry is then skipped and the other one is still restored.
            if (!w.doc || IndexOf(*w.doc) < 0 || !w.doc->Form)
                continue;
            // The rectangle and zoom go back while the window is in its normal state, and the
            // remembered state comes last. A window that was maximised is thus maximised again,
            // with its old place kept for when it is restored.
            w.doc->Form->SetWindowState(TDocWindowState::Normal);
            w.doc->Form->SetNormalRect(w.rect);
            w.doc->ZoomMode = w.zoomMode;
            SetZoom(*w.doc, w.zoom);
            w.doc->Form->SetWindowState(w.state);
            w.doc->Form->Relayout();
        }
        compared_ = {};
        // The document that was active before may be gone too, in which case the activation stays
        // as it is.
        if (activeBeforeComparison_ && IndexOf(*activeBeforeComparison_) >= 0)
            ActivateDoc(*activeBeforeComparison_);
        activeBeforeComparison_ = nullptr;
        host_.RequestUpdateBars();
        return;
    }
    // Both documents must be open, different and have a window; otherwise nothing has been changed
    // yet and the call has no effect.
    if (IndexOf(*first) < 0 || IndexOf(*second) < 0 || first == second || !first->Form || !second->Form)
        return;
    // The windows are remembered only when the comparison starts. A further call, say after
    // compareStacked changed, would otherwise store the tiled rectangles as the places to return
    // to.
    if (!(DispatcherState() & dsSideBySide)) {
        activeBeforeComparison_ = active_;
        compared_[0]
            = { first, first->Form->WindowState(), first->Form->NormalRect(), first->Zoom, first->ZoomMode };
        compared_[1] = { second, second->Form->WindowState(), second->Form->NormalRect(), second->Zoom,
            second->ZoomMode };
    }
    DispatcherState() |= dsSideBySide;
    // Both windows show the same view mode, that of the first document.
    SetViewMode(*second, first->ViewMode);
    // The active window leaves its maximised or minimised state even when it belongs to neither
    // compared document.
    if (active_ && active_->Form)
        active_->Form->SetWindowState(TDocWindowState::Normal);
    // The negative inflation leaves a margin of 4 around the pair.
    TRect area = host_.DocumentArea().Inflate(-4, -4);
    TRect a = area, b = area;
    if (compareStacked) {
        a.bottom = area.top + area.Height() / 2;
        b.top = a.bottom;
    } else {
        // The windows share one edge, so halving an odd width loses nothing: with left 4 and width
        // 1001 the first ends at 504 and the second takes the remaining 501.
        a.right = area.left + area.Width() / 2;
        b.left = a.right;
    }
    const TGeneralOptions& general = GetConfigMan().General();
    for (auto [doc, rect] : { std::pair { first, a }, std::pair { second, b } }) {
        doc->Form->SetWindowState(TDocWindowState::Normal);
        doc->Form->SetNormalRect(rect);
        // The setting is limited before it is narrowed to a byte; a stored 300 becomes 4, where
        // the bare cast would give 44.
        doc->ZoomMode = uint8_t(std::clamp(general.sideBySideZoomKind, 0, 4));
        SetZoom(*doc, general.sideBySideZoom);
        doc->Form->Relayout();
    }
    ActivateDoc(*first);
    if (ComparedScrollingSynchronized()) {
        ResetComparedScrollDistance();
        // Synchronised scrolling starts with both documents at the same vertical position, the
        // first one's; the second keeps its horizontal position.
        second->ScrollPos[1] = first->ScrollPos[1];
        second->Form->SetScrollPosition(second->ScrollPos[0], second->ScrollPos[1]);
    }
    host_.RequestUpdateBars();
}

} // namespace vel
