/*
 * Paints a small preview table and turns mouse and keyboard input on its borders into the signals
 * PartClicked and MenuRequested. Rebuild paints the preview document into table_ and works out the
 * six bands in rects_; Tint copies table_ to shown_ and adds the highlight, the frame and the
 * focus line; paintEvent copies shown_ to the screen. The part numbers 0 to 5 (left, top, right,
 * bottom, inside horizontal, inside vertical) index both parts_ and rects_. The widget does not
 * change parts_ on a click: the receiver of the signal has to call SetParts for the picture to
 * follow.
 */
#include "ui/editing/tables/TableBorderPicture.h"

#include "document/colors/ColorManager.h"
#include "document/doc/Doc.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/formatting/PreviewDocs.h"
#include "platform/Clock.h"
#include "platform/graphics/Bitmap.h"
#include "services/units/ScreenUnits.h"
#include "ui/editing/formatting/BorderForm.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace vel {

namespace {

// Twips in a pixel at the logical 96 pixels an inch, the scale the picture is painted at.
constexpr int32_t kTwipsPerPixel = 15;
// The space around the table and the width of each part's band, in pixels.
constexpr int kMargin = 25;
// An odd width centres the band on its line: 9 pixels give half = 4, so 4 pixels lie on either
// side.
constexpr int kBand = 9;
// A press held this long picks the border up instead of toggling it.
constexpr uint64_t kPickUpMs = 1000;

} // namespace

TTableBorderPicture::TTableBorderPicture(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is down, and hovering would not
    // highlight a part.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Borders"));
}

QSize TTableBorderPicture::sizeHint() const
{
    return { ScaleByUiFont(220), ScaleByUiFont(140) };
}

void TTableBorderPicture::SetParts(const std::array<TBorderSide, 6>& parts, int rows, int columns)
{
    parts_ = parts;
    rows_ = std::clamp(rows, 1, 2);
    columns_ = std::clamp(columns, 1, 2);
    // Forgets a press in progress, so that its release counts as a plain click and not as a long
    // hold.
    pressedAt_ = 0;
    Rebuild();
}

void TTableBorderPicture::Rebuild()
{
    const int w = width();
    const int h = height();
    TTableBorderPreviewRecord record;
    record.Parts = parts_;
    record.Rows = rows_;
    record.Columns = columns_;
    // The page is as large as the widget: 220 pixels become 220 * 15 = 3300 twips.
    record.PageWidth = w * kTwipsPerPixel;
    record.PageHeight = h * kTwipsPerPixel;
    record.Margin = kMargin * kTwipsPerPixel;
    table_ = QImage(w, h, QImage::Format_RGB32);
    // This background stays when the preview document cannot be made or painted; the bands below
    // are set up all the same.
    table_.fill(palette().color(QPalette::Window));
    if (const auto doc = MakeTableBorderPreviewDoc(record)) {
        std::unique_ptr<TBitmap> picture;
        if (PaintPagePicture(*doc, 0, 100, picture) && picture) {
            // This QImage wraps the bitmap's memory without copying it, so it has to be drawn
            // while `picture` is still alive.
            const QImage page(reinterpret_cast<const uchar*>(picture->Row(0)), picture->Width(),
                picture->Height(), picture->Stride(), QImage::Format_RGB32);
            QPainter painter(&table_);
            painter.drawImage(0, 0, page);
        }
    }
    // The bands lie across the table's edges; the inside ones only where the picture has two rows
    // or two columns.
    const QRect table(kMargin, kMargin, w - 2 * kMargin, h - 2 * kMargin);
    const int half = kBand / 2;
    // With a width of 220 the table starts at x = 25 and is 170 wide: the left band covers x 21 to
    // 29 and the right one 191 to 199. The far edges use left + width because QRect::right() is
    // one pixel less.
    rects_[0] = QRect(table.left() - half, table.top(), kBand, table.height());
    rects_[1] = QRect(table.left(), table.top() - half, table.width(), kBand);
    rects_[2] = QRect(table.left() + table.width() - half, table.top(), kBand, table.height());
    rects_[3] = QRect(table.left(), table.top() + table.height() - half, table.width(), kBand);
    // An inside part that is not shown gets an empty rectangle. PartAt cannot hit it, the arrow
    // keys skip it, and the check below drops it as the current part.
    rects_[4] = rows_ == 2 ? QRect(table.left(), table.center().y() - half, table.width(), kBand) : QRect();
    rects_[5]
        = columns_ == 2 ? QRect(table.center().x() - half, table.top(), kBand, table.height()) : QRect();
    if (current_ >= 0 && rects_[size_t(current_)].isEmpty())
        current_ = -1;
    Tint();
}

void TTableBorderPicture::Tint()
{
    // Starts from the untinted table each time, so highlights of earlier parts do not pile up.
    shown_ = table_;
    if (current_ >= 0) {
        // The band takes the selection colour, darker where the table's lines are.
        const QColor s = palette().color(QPalette::Highlight);
        // The intersection keeps the loops inside the image, since setPixelColor needs valid
        // coordinates.
        const QRect band = rects_[size_t(current_)] & shown_.rect();
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x) {
                const QColor c = shown_.pixelColor(x, y);
                // A white pixel (255) takes the selection colour unchanged, while a black one
                // lowers each channel by 255 * 2 / 3 = 170: a channel of 200 becomes 30, and one
                // of 120 stops at 0.
                const auto mix = [](int sel, int own) { return std::max(0, sel - (255 - own) * 2 / 3); };
                shown_.setPixelColor(
                    x, y, QColor(mix(s.red(), c.red()), mix(s.green(), c.green()), mix(s.blue(), c.blue())));
            }
    }
    QPainter painter(&shown_);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and height, hence
    // the -1.
    painter.drawRect(shown_.rect().adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.drawRect(shown_.rect().adjusted(2, 2, -3, -3));
    }
    update();
}

int TTableBorderPicture::PartAt(QPoint p) const
{
    // The current part keeps the mouse while it stays within a pixel of its band.
    if (current_ >= 0 && rects_[size_t(current_)].adjusted(-1, -1, 1, 1).contains(p))
        return current_;
    // Bands overlap at the corners, and the lowest part number wins there: (26, 26) lies in both
    // the left and the top band and gives left, unless top is already current.
    for (int part = 0; part < 6; ++part)
        if (rects_[size_t(part)].contains(p))
            return part;
    return -1;
}

void TTableBorderPicture::SetCurrent(int part)
{
    if (part == current_)
        return;
    current_ = part;
    Tint();
}

QString TTableBorderPicture::HintOf(int part) const
{
    if (part < 0)
        return {};
    const TBorderSide& side = parts_[size_t(part)];
    // The mark for mixed borders is negative as an int32_t, so it must be tested before the `<= 0`
    // check, which would report it as no border.
    if (side.Style == int32_t(0x80000000u))
        return QStringLiteral("Mix of different border types");
    if (side.Style <= 0 || side.Style >= kNoBorderStyle)
        return QStringLiteral("No border");
    const std::string colour = ColorManager() ? ColorManager()->GetColorName(side.Colour) : std::string();
    return QStringLiteral("Width: %1 pt\nColor: %2")
        .arg(BorderWidthText(side.Width), QString::fromStdString(colour));
}

void TTableBorderPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, shown_);
}

void TTableBorderPicture::resizeEvent(QResizeEvent*)
{
    Rebuild();
}

void TTableBorderPicture::mouseMoveEvent(QMouseEvent* event)
{
    const int part = PartAt(event->position().toPoint());
    if (part != current_) {
        SetCurrent(part);
        // Updates a hint that is already open but does not open one; that is left to the ToolTip
        // event.
        if (QToolTip::isVisible())
            QToolTip::showText(event->globalPosition().toPoint(), HintOf(part), this);
    }
}

void TTableBorderPicture::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressedAt_ = Clock().TickMs();
}

void TTableBorderPicture::mouseReleaseEvent(QMouseEvent* event)
{
    const int part = PartAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        // The hold must exceed 1000 ms: exactly 1000 is still a click. The part comes from where
        // the button is released, not from where it was pressed.
        const bool held = pressedAt_ != 0 && Clock().TickMs() - pressedAt_ > kPickUpMs;
        pressedAt_ = 0;
        if (part >= 0)
            Q_EMIT PartClicked(part, held);
    }
}

void TTableBorderPicture::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu opened from the keyboard has no meaningful mouse position, so it takes the current
    // part and opens at the centre of its band. With no current part the event's own position is
    // used.
    const int part = event->reason() == QContextMenuEvent::Mouse ? PartAt(event->pos()) : current_;
    if (event->reason() == QContextMenuEvent::Mouse)
        SetCurrent(part);
    const QPoint at = part >= 0 && event->reason() != QContextMenuEvent::Mouse
        ? mapToGlobal(rects_[size_t(part)].center())
        : event->globalPos();
    Q_EMIT MenuRequested(part, at);
}

void TTableBorderPicture::leaveEvent(QEvent*)
{
    // This also drops a part chosen with the arrow keys.
    SetCurrent(-1);
}

void TTableBorderPicture::keyPressEvent(QKeyEvent* event)
{
    // Arrows walk the parts the picture shows: left, top, right, bottom, then the inside lines.
    const auto step = [this](int by) {
        int part = current_;
        for (int i = 0; i < 6; ++i) {
            // With no current part, a step forward starts at 0 and a step back at 5. Otherwise the
            // number wraps: from 0 back is (0 - 1 + 6) % 6 = 5. In a picture of one row and one
            // column, 5 and 4 are empty, so the step ends at 3.
            part = part < 0 ? (by > 0 ? 0 : 5) : (part + by + 6) % 6;
            if (!rects_[size_t(part)].isEmpty()) {
                SetCurrent(part);
                return;
            }
        }
    };
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        step(1);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        step(-1);
        return;
    case Qt::Key_Space:
        if (current_ >= 0)
            Q_EMIT PartClicked(current_, false);
        return;
    default:
        // The base class ignores the key, which lets it travel on to the dialog, as Enter and
        // Escape need.
        QWidget::keyPressEvent(event);
    }
}

bool TTableBorderPicture::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The band passed along with the hint makes Qt hide it once the mouse leaves that band.
        const int part = PartAt(help->pos());
        if (part < 0)
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), HintOf(part), this, rects_[size_t(part)]);
        return true;
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // Gaining focus selects the left border if nothing is current, so that Space has a part to
        // act on at once. The repaint below is needed for both focus events because the dotted
        // line depends on hasFocus().
        if (event->type() == QEvent::FocusIn && current_ < 0)
            current_ = 0;
        Tint();
    }
    return QWidget::event(event);
}

} // namespace vel
