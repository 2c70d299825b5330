/*
 * Carries view requests to the dialog, toolbar, list and document window functions of the Qt side,
 * adding the main window as parent where one is needed. The set built at installation has to
 * outlive its registration, because the command manager's handlers work through a reference to it.
 */
#include "ui/shell/dispatcher/ViewWindowsUi.h"

#include "commands/manager/CommandManager.h"
#include "ui/shell/dispatcher/ZoomForm.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/widgets/BrowseStrListForm.h"

#include <QStringList>
#include <QWidget>

#include <climits>
#include <memory>

namespace vel {

TQtViewWindows::TQtViewWindows(QWidget* parent)
    : parent_(parent)
{
}

TZoomAnswer TQtViewWindows::ZoomDialog(TDoc& doc, const TZoomOpening& opening)
{
    return ShowZoomDialog(doc, opening, parent_.data());
}

void TQtViewWindows::ApplyZoom(TDoc& doc, int32_t percent, uint8_t mode)
{
    ApplyDocZoom(doc, percent, mode);
}

void TQtViewWindows::ShowBrowseObjects(TDoc& doc)
{
    ShowBrowseObjectToolbar(doc);
}

void TQtViewWindows::ShowBookmarkList(
    const std::vector<std::u16string>& names, std::function<void(int)> chosen)
{
    QStringList entries;
    for (const std::u16string& name : names)
        entries << QString::fromStdU16String(name);
    ShowBrowseStrListPopup(entries, QPoint(INT_MIN, 0), std::move(chosen), parent_.data());
}

void InstallViewCommandUi(QWidget& mainWindow)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // One set per main window; a new main window's set replaces the handlers of the old one.
    static std::unique_ptr<TQtViewWindows> windows;
    auto made = std::make_unique<TQtViewWindows>(&mainWindow);
    // The new set is registered while the old one still exists, and the move below then destroys
    // the old one. The object itself stays at its address, so the registered reference remains
    // good.
    RegisterViewHandlers(*commands, *made);
    windows = std::move(made);
}

} // namespace vel
