#include "ui/commands/toolbars/FloatingToolbar.h"

#include "commands/toolbars/ToolbarTables.h"
#include "services/CommandIds.h"
#include "services/startup/ProgramTrace.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/shell/mainwin/MainForm.h"
#include "ui/widgets/ScrollBarEx.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <array>
#include <string>
#include <vector>

namespace vel {

namespace {

// The command bars of floating toolbars sit outside the band's 32 toolbars.
constexpr int kFloatingBarIndex = 1000;
// The room kept free below the toolbar at the bottom of the screen.
constexpr int kBottomReserve = 8;

// The buttons of each kind, in rows (kind 0: what Previous and Next browse by).
std::vector<int> ButtonsOfKind(int)
{
    return { cmFindPanel, cmHeading, cmHyperlink, cmFootnote, cmRepetition, cmTable, cmPage,
        cmToolbarRowBreak, cmGraphic, cmField, cmBookmark, cmEndnote, cmOverlongSentence, cmSection };
}

const char* CaptionOfKind(int)
{
    return "Select object";
}

// The widest row of the kind's buttons, in the bar's own measure.
int32_t WidestRow(const std::vector<int>& buttons, const TToolbarMetrics& m)
{
    int32_t widest = 0;
    int32_t row = 2 * m.frame + m.gap;
    for (const int id : buttons) {
        if (id == cmToolbarRowBreak) {
            widest = std::max(widest, row);
            row = 2 * m.frame + m.gap;
            continue;
        }
        row += m.button + m.gap;
    }
    return std::max(widest, row);
}

TFloatingToolbar* gBrowseToolbar = nullptr;

} // namespace

TFloatingToolbar::TFloatingToolbar(int kind, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTitleHint)
    , kind_(kind)
{
    setObjectName(QStringLiteral("FloatingToolbar%1").arg(kind));
    setWindowTitle(QString::fromUtf8(CaptionOfKind(kind)));
    // A click does not activate it: the document keeps the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    TToolbarManager* manager = GetToolbarManager();
    if (!manager)
        return;
    const std::vector<int> buttons = ButtonsOfKind(kind);
    bar_ = new TCommandBar(*manager, kFloatingBarIndex, false, this);
    bar_->BuildButtons(buttons, WidestRow(buttons, manager->Metrics()), 2, false);
    bar_->move(0, 0);
    setFixedSize(bar_->size());
    // A button that ran its command has done the toolbar's job.
    for (QWidget* control : bar_->Controls())
        control->installEventFilter(this);
}

void TFloatingToolbar::ShowBeside(int rightEdge, int top, TScrollBarEx* opener)
{
    if (bar_)
        bar_->UpdateButtons();
    const QScreen* screen = QGuiApplication::screenAt(QPoint(rightEdge, top));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (opener_ && opener_ != opener)
        opener_->SetHeldPart(spNone);
    opener_ = opener;
    if (opener_)
        opener_->SetHeldPart(spExtraMiddle);
    if (QWidget* active = QApplication::activeWindow(); active && active != this)
        keyboardWindow_ = active;
    // The frame the window manager adds is known only once the window is shown: the place is
    // worked out again with it.
    for (int pass = 0; pass < 2; ++pass) {
        const QSize frame = isVisible() ? frameGeometry().size() : size();
        int y = top;
        if (screen)
            y = std::min(y, screen->geometry().bottom() + 1 - frame.height() - kBottomReserve);
        stored_ = QPoint(rightEdge - frame.width(), y);
        move(stored_);
        show();
    }
    raise();
    qApp->installEventFilter(this);
    Trace("floating toolbar " + std::to_string(kind_) + " at " + std::to_string(stored_.x()) + ","
        + std::to_string(stored_.y()));
}

void TFloatingToolbar::HideSoon()
{
    // After the click has finished: the button must not vanish under its own release.
    QTimer::singleShot(0, this, [this] { hide(); });
}

bool TFloatingToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (!isVisible())
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool mine = widget && (widget == this || isAncestorOf(widget));
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (mine && widget != this && widget->isEnabled()
            && widget->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            HideSoon();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The user works elsewhere (a press on the button that opened it shows it again).
        if (widget && !mine)
            hide();
        break;
    case QEvent::ApplicationStateChange:
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            hide();
        break;
    default:
        break;
    }
    return false;
}

bool TFloatingToolbar::event(QEvent* event)
{
    // A platform that activates every window it shows or clicks gets the activation handed back: the
    // keyboard stays with the document.
    if (event->type() == QEvent::WindowActivate && keyboardWindow_)
        QTimer::singleShot(0, keyboardWindow_, [window = keyboardWindow_] {
            if (window)
                window->activateWindow();
        });
    return QWidget::event(event);
}

void TFloatingToolbar::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // While it is shown it keeps its place beside the document.
    if (isVisible() && !stored_.isNull() && pos() != stored_ && GetMainForm())
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && pos() != stored_)
                move(stored_);
        });
}

void TFloatingToolbar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    qApp->removeEventFilter(this);
    if (opener_)
        opener_->SetHeldPart(spNone);
    opener_ = nullptr;
}

void TFloatingToolbar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

TFloatingToolbar* BrowseToolbar(bool create)
{
    if (!gBrowseToolbar && create) {
        TMainForm2* main = GetMainForm();
        if (!main || !GetToolbarManager())
            return nullptr;
        gBrowseToolbar = new TFloatingToolbar(0, main);
        // It lives as long as the main window; the global follows it.
        QObject::connect(gBrowseToolbar, &QObject::destroyed, [] { gBrowseToolbar = nullptr; });
    }
    return gBrowseToolbar;
}

} // namespace vel
