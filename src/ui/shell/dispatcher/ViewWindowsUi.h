// The document windows as the view commands see them (IViewWindows): the Zoom dialog, a zoom taken by
// the window, the browse objects' toolbar and the pop-up list of bookmarks.
#pragma once

#include "commands/handlers/ViewHandlers.h"

#include <QPointer>

class QWidget;

namespace vel {

class TQtViewWindows final : public IViewWindows {
public:
    explicit TQtViewWindows(QWidget* parent);
    TZoomAnswer ZoomDialog(TDoc& doc, const TZoomOpening& opening) override;
    void ApplyZoom(TDoc& doc, int32_t percent, uint8_t mode) override;
    void ShowBrowseObjects(TDoc& doc) override;
    void ShowBookmarkList(const std::vector<std::u16string>& names, std::function<void(int)> chosen) override;

private:
    // The main window may go before the command manager does; the windows then have no parent.
    QPointer<QWidget> parent_;
};

// Registers the view commands (RegisterViewHandlers) with the windows over the main window.
void InstallViewCommandUi(QWidget& mainWindow);

} // namespace vel
