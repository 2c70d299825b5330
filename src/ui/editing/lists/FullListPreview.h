// Full previews of list items: a control that shows thumbnails too small for their item (the list
// gallery, a list preview box) registers as a source; while the mouse rests on such an item, the
// main window's idle step shows a small "Full preview" button beside it, and a click on the button
// opens a borderless window that paints the whole item. The window closes when it loses activation.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>

class QPainter;
class QToolButton;

namespace vel {

// What a thumbnail's painter tells about one item, so that a full preview can be offered.
struct TListPreviewInfo {
    bool Truncated = false; // the thumbnail shows less than the whole item
    QRect FullRect; // the full preview's size: left and top 0, the needed width and height
    int32_t FirstRowOffset = 0; // where, in the full preview, the thumbnail's first row lies
    int32_t ItemIndex = -1; // the item's index in its control
};

// A hit test's answer for the item under the cursor (screen coordinates).
struct TFullPreviewHit {
    QPoint ButtonPos; // where the "Full preview" button goes
    QPoint AreaOrigin; // where the thumbnail's area begins
    TListPreviewInfo Info;
};

struct TFullPreviewSource {
    QPointer<QWidget> Control;
    // Screen point -> whether the item under it offers a full preview.
    std::function<bool(QPoint screen, TFullPreviewHit& hit)> HitTest;
    // Paints the whole item into `area` of the preview window.
    std::function<void(QPainter& painter, const QRect& area, const TListPreviewInfo& info)> Paint;
};

// Registers a source (the last added is asked first); answers its key for removal.
int AddFullPreviewSource(TFullPreviewSource source);
void RemoveFullPreviewSource(int key);

// The main window's idle step: shows or hides the button for the item under the cursor. Nothing
// happens while a window holds the mouse or a full preview is open.
void FullPreviewIdle();

// The button window (null until first used) and the open preview window (null when none).
QWidget* FullPreviewButtonWindow();
QWidget* OpenFullPreviewWindow();
// What a click on the button does: the full preview of the item it was shown for.
void OpenFullPreview();

// The preview window placed at `origin` (moved up by the first row's offset) with the size of the
// full rectangle plus a frame, moved to lie inside `workArea`.
QRect FullPreviewGeometry(const QPoint& origin, const TListPreviewInfo& info, const QRect& workArea);

} // namespace vel
