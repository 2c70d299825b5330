#include "ui/services/NotificationForm.h"

#include "services/notify/Notifications.h"
#include "services/settings/ConfigMan.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtMath>
#include <memory>

namespace vel {

namespace {

constexpr int kWidth = 280;
constexpr int kTextMargin = 1; // between the frame and the text
constexpr int32_t kAutoCheckFlag = 1 << 4;

} // namespace

TNotificationForm::TNotificationForm(TNotificationCenter& center, const QRect& anchor, QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , center_(center)
    , anchor_(anchor)
    , browser_(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("NotificationForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kTextMargin, kTextMargin, kTextMargin, kTextMargin);
    layout->addWidget(browser_);
    browser_->setOpenLinks(false);
    browser_->setFrameShape(QFrame::NoFrame);
    QPalette tip = browser_->palette();
    tip.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
    tip.setColor(QPalette::Text, palette().color(QPalette::ToolTipText));
    browser_->setPalette(tip);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // "notify:<index>:<link>": the action runs from the idle work once the window is gone.
        const QStringList parts = url.toString().section(QLatin1Char(':'), 1).split(QLatin1Char(':'));
        if (parts.size() == 2)
            center_.SetPendingLink(size_t(parts[0].toUInt()), parts[1].toInt());
        close();
    });
    Rebuild();
}

void TNotificationForm::Rebuild()
{
    const bool autoCheck = (GetConfigMan().General().flags & kAutoCheckFlag) != 0;
    browser_->setHtml(QString::fromStdString(center_.WindowText(autoCheck)));
    Place();
}

void TNotificationForm::Place()
{
    const int width = kWidth * logicalDpiX() / 96;
    // The text is measured on a copy wrapped at the width the browser will show it at. The
    // browser's own document wraps at whatever width the browser has now (a hidden widget's
    // default of about a hundred pixels, before it is placed), which made one line of notice tall
    // enough to fill two thirds of the screen.
    const int chrome = 2 * frameWidth() + 2 * kTextMargin;
    const std::unique_ptr<QTextDocument> measured(browser_->document()->clone());
    measured->setTextWidth(width - chrome);
    const QScreen* screen = QGuiApplication::screenAt(anchor_.center());
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const int height = std::min(qCeil(measured->size().height()) + chrome, area.height() * 2 / 3);
    QRect rect(anchor_.right() - width + 1, anchor_.top() - height, width, height);
    rect.moveLeft(std::clamp(rect.left(), area.left(), std::max(area.left(), area.right() - width + 1)));
    rect.moveTop(std::max(rect.top(), area.top()));
    setGeometry(rect);
}

void TNotificationForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void TNotificationForm::closeEvent(QCloseEvent* event)
{
    center_.MarkAllRead();
    QFrame::closeEvent(event);
}

} // namespace vel
