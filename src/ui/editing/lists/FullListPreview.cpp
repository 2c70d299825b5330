/*
 * Offers a larger view of clipped list items through two windows, a small button near the item and
 * a popup that the button opens. The idle step asks the registered sources about the point under
 * the cursor and copies the answer into the button window; a click works from that copy and finds
 * the source again by its key. The source list, the button and the preview are shared by the whole
 * program, so at most one of each window is in use at a time. Sources hold their controls through
 * guarded pointers, which turn null when a control is destroyed first.
 */
#include "ui/editing/lists/FullListPreview.h"

#include "services/startup/ProgramTrace.h"
#include "ui/commands/toolbars/ToolbarManager.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

namespace vel {

namespace {

// The button window's side (a UI metric of 26 units).
constexpr int kButtonSide = 26;
// The toolbar image of the "Full preview" button.
constexpr int kFullPreviewImage = 1000000024;

struct TSourceEntry {
    int Key;
    TFullPreviewSource Source;
};

std::vector<TSourceEntry>& Sources()
{
    // Built on first use, so a source can be added whatever the order in which static objects are
    // initialised.
    static std::vector<TSourceEntry> sources;
    return sources;
}

QColor WindowFrameColour()
{
    return QApplication::palette().color(QPalette::Shadow);
}

// The small borderless window with the "Full preview" button; it never takes activation.
class TFullListPreviewButtonForm final : public QWidget {
public:
    explicit TFullListPreviewButtonForm(QWidget* owner)
        : QWidget(owner,
            Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    {
        setObjectName(QStringLiteral("FullListPreviewButtonForm"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFixedSize(kButtonSide, kButtonSide);
        button_ = new QToolButton(this);
        button_->setObjectName(QStringLiteral("FullPreviewButton"));
        button_->setToolTip(QStringLiteral("Full preview"));
        button_->setAutoRaise(true);
        button_->setFocusPolicy(Qt::NoFocus);
        // One pixel stays free on each side; the window paints itself in the frame colour, which
        // shows there as a border.
        button_->setGeometry(1, 1, kButtonSide - 2, kButtonSide - 2);
        if (TToolbarManager* toolbars = GetToolbarManager())
            button_->setIcon(QIcon(toolbars->Image(kFullPreviewImage, kButtonSide - 8)));
        else
            button_->setText(QStringLiteral("+"));
        connect(button_, &QToolButton::clicked, this, [] { OpenFullPreview(); });
    }
    QToolButton* Button() const { return button_; }
    // 0 matches no source, because the keys start at 1.
    int SourceKey = 0;
    TFullPreviewHit Hit;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), WindowFrameColour());
    }

private:
    QToolButton* button_;
};

// The borderless window that paints the whole item; it closes once it is no longer active.
class TFullListPreviewForm final : public QWidget {
public:
    // The form takes its own copy of the source, so it does not depend on an entry of the shared
    // list, which can move or be removed while the preview is open.
    TFullListPreviewForm(QWidget* owner, TFullPreviewSource source, const TListPreviewInfo& info)
        : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint)
        , source_(std::move(source))
        , info_(info)
    {
        setObjectName(QStringLiteral("FullListPreviewForm"));
        // Closing deletes the window and so clears gPreview; until then the idle step does nothing
        // and no other preview can open.
        setAttribute(Qt::WA_DeleteOnClose);
    }
    const TListPreviewInfo& Info() const { return info_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // The inset of one pixel on each side matches the two pixels that FullPreviewGeometry
        // adds, so the painter gets the full size the item asked for.
        if (source_.Paint)
            source_.Paint(painter, rect().adjusted(1, 1, -1, -1), info_);
        painter.setPen(WindowFrameColour());
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle, hence
        // the -1. The frame comes last so that the item cannot cover it.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void keyPressEvent(QKeyEvent*) override { close(); }
    void mousePressEvent(QMouseEvent*) override { close(); }

private:
    TFullPreviewSource source_;
    TListPreviewInfo info_;
};

// Both windows are children of the control's window and are destroyed with it; the guarded
// pointers then become null by themselves.
QPointer<TFullListPreviewButtonForm> gButton;
QPointer<TFullListPreviewForm> gPreview;

// The result points into the vector, so it holds only until a source is added or removed.
const TSourceEntry* FindSource(int key)
{
    for (const TSourceEntry& entry : Sources())
        if (entry.Key == key)
            return &entry;
    return nullptr;
}

bool ControlUnderCursor(const QWidget& control, const QPoint& cursor)
{
    if (!control.isVisible())
        return false;
    // Asking for the topmost widget leaves out a control that another window covers. Descendants
    // count too, since a scrolling control has its viewport under the cursor.
    const QWidget* under = QApplication::widgetAt(cursor);
    return under && (under == &control || control.isAncestorOf(under));
}

// The entry's control must still exist, which FullPreviewIdle checks before the call.
void ShowButton(const TSourceEntry& entry, const TFullPreviewHit& hit)
{
    // The button belongs to the window of the control, so that a modal dialog's button is clickable.
    QWidget* owner = entry.Source.Control->window();
    if (!gButton || gButton->parentWidget() != owner) {
        delete gButton.data();
        gButton = new TFullListPreviewButtonForm(owner);
    }
    const bool moved = gButton->pos() != hit.ButtonPos;
    // Key and hit are renewed even when the button stays where it is, because the item behind the
    // same position may have changed. Only a moved or hidden button is shown and raised again,
    // which spares the window system that work on each idle pass.
    gButton->SourceKey = entry.Key;
    gButton->Hit = hit;
    if (moved || gButton->isHidden()) {
        gButton->move(hit.ButtonPos);
        gButton->show();
        gButton->raise();
    }
}

} // namespace

int AddFullPreviewSource(TFullPreviewSource source)
{
    static int nextKey = 1;
    Sources().push_back({ nextKey, std::move(source) });
    // Keys count up and are not given out twice, so an old key left in the button cannot match a
    // newer source.
    return nextKey++;
}

void RemoveFullPreviewSource(int key)
{
    std::erase_if(Sources(), [key](const TSourceEntry& entry) { return entry.Key == key; });
    // The button would otherwise go on offering an item whose source is gone. A preview that is
    // already open stays, as it has its own copy.
    if (gButton && gButton->SourceKey == key)
        gButton->hide();
}

void FullPreviewIdle()
{
    if (QWidget::mouseGrabber() || gPreview)
        return;
    const QPoint cursor = QCursor::pos();
    // The last added source first: a nested dialog's controls lie over its owner's.
    for (auto it = Sources().rbegin(); it != Sources().rend(); ++it) {
        // Passes over sources whose control is gone, that have no hit test, or that are not under
        // the cursor.
        if (!it->Source.Control || !it->Source.HitTest || !ControlUnderCursor(*it->Source.Control, cursor))
            continue;
        TFullPreviewHit hit;
        if (it->Source.HitTest(cursor, hit)) {
            ShowButton(*it, hit);
            return;
        }
        // Only the first source found under the cursor is asked; if it has nothing to offer, those
        // added earlier are not tried.
        break;
    }
    // The cursor on its way to the button keeps it shown.
    if (gButton && gButton->isVisible() && !gButton->frameGeometry().contains(cursor))
        gButton->hide();
}

QWidget* FullPreviewButtonWindow()
{
    return gButton;
}

QWidget* OpenFullPreviewWindow()
{
    return gPreview;
}

QRect FullPreviewGeometry(const QPoint& origin, const TListPreviewInfo& info, const QRect& workArea)
{
    // With the origin at (100, 200), a first-row offset of 30 and a full size of 150 by 80, the
    // window lies at (100, 170) and measures 152 by 82. The shift lays the item's first row over
    // the thumbnail's.
    QRect place(origin - QPoint(0, info.FirstRowOffset),
        QSize(info.FullRect.width() + 2, info.FullRect.height() + 2));
    if (workArea.isEmpty())
        return place;
    if (place.right() > workArea.right())
        place.moveRight(workArea.right());
    if (place.bottom() > workArea.bottom())
        place.moveBottom(workArea.bottom());
    // Left and top are corrected last, so a preview larger than the work area keeps its top left
    // corner in view and runs over on the right or at the bottom.
    if (place.left() < workArea.left())
        place.moveLeft(workArea.left());
    if (place.top() < workArea.top())
        place.moveTop(workArea.top());
    return place;
}

void OpenFullPreview()
{
    if (!gButton || gPreview)
        return;
    const TSourceEntry* entry = FindSource(gButton->SourceKey);
    gButton->hide();
    if (!entry || !entry->Source.Control)
        return;
    const TFullPreviewHit hit = gButton->Hit;
    const QScreen* screen = QGuiApplication::screenAt(hit.AreaOrigin);
    // No screen holds the point when the thumbnail's corner lies outside the desktop; the primary
    // screen then sets the limits.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    gPreview = new TFullListPreviewForm(entry->Source.Control->window(), entry->Source, hit.Info);
    gPreview->setGeometry(
        FullPreviewGeometry(hit.AreaOrigin, hit.Info, screen ? screen->availableGeometry() : QRect()));
    gPreview->show();
    gPreview->activateWindow();
    Trace("full preview of item " + std::to_string(hit.Info.ItemIndex));
}

} // namespace vel
