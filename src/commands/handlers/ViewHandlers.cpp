/*
 * Connects the zoom, browse object and bookmark commands with the document's window. The handlers
 * look up the target document when they run and do nothing without one. Zoom changes meet in the
 * cmZoom handler, which alone calls ApplyZoom; cancelling the dialog also goes that way.
 */
#include "commands/handlers/ViewHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/layout/view/Zoom.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/MarkList.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>

namespace vel {

void RegisterViewHandlers(TCommandManager& commands, IViewWindows& windows)
{
    const TRegistrarScope scope(commands, TRegistrar::ViewWindows);
    TCommandManager* manager = &commands;
    IViewWindows* view = &windows;
    commands.RegisterHandler(cmShowZoomDialog, [manager, view](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        // Read before the dialog opens, because its choices change the document's zoom while it is
        // still open.
        const int32_t percent = doc->Zoom;
        const uint8_t mode = doc->ZoomMode;
        TZoomOpening opening;
        opening.defaultZoom = GetConfigMan().View().defZoom;
        const TZoomAnswer answer = view->ZoomDialog(*doc, opening);
        // Every choice was shown at once: Cancel puts the zoom back.
        if (!answer.ok)
            RunCommandWithArg<cmZoom>(TZoomArg { uint16_t(percent), mode });
        if (answer.defaultZoom) {
            GetConfigMan().View().defZoom = *answer.defaultZoom;
            AutoSaveSettings();
        }
    });
    commands.RegisterArgHandler<cmZoom>([manager, view](int, const TZoomArg& zoom) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        // Only a percentage is clamped. A fitting mode ignores the percentage in the argument and
        // passes the document's present zoom along with the mode.
        if (zoom.mode == zmPercent)
            view->ApplyZoom(*doc, std::clamp(int32_t(zoom.percent), kMinZoom, kMaxZoom), zmPercent);
        else
            view->ApplyZoom(*doc, doc->Zoom, zoom.mode);
    });
    commands.RegisterHandler(cmSelectBrowseObject, [manager, view](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            view->ShowBrowseObjects(*doc);
    });
    commands.RegisterHandler(cmShowBookmarks, [manager, view](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        std::vector<std::u16string> names;
        for (const auto& [name, field] : GetBookmarkNames(*doc, true))
            names.push_back(name);
        if (names.empty())
            return;
        // The callback may run after this handler has returned, so it holds its own copy of the
        // names. The index therefore still matches the list that was shown, even if bookmarks have
        // changed since.
        view->ShowBookmarkList(names, [manager, doc, names](int index) {
            // The document may have gone while the pop-up was open.
            if (manager->GetTargetDoc() == doc && index >= 0 && index < int(names.size()))
                GoToBookmark(*doc, names[size_t(index)], false);
        });
    });
}

} // namespace vel
