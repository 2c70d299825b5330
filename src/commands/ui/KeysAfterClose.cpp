#include "commands/ui/KeysAfterClose.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <dlfcn.h>
#include <vector>
#include <xcb/xcb.h>

namespace vel {

namespace {

QPointer<QWidget> gMainWindow;
// The keys whose press went on: their release goes the same way (a release alone is left where it
// came, so that a key pressed in a dialog does not end as half a key somewhere else).
std::vector<int> gHandedOnKeys;
bool gSendingOn = false;

int KeyIdOf(const QKeyEvent& event)
{
    return event.nativeScanCode() != 0 ? int(event.nativeScanCode()) : event.key();
}

bool Shown(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->window()->isVisible();
}

// The widget of a window that its keys go to: the focus widget it will give the focus back to.
QWidget* KeyWidgetOf(QWidget* window)
{
    QWidget* focus = window->focusWidget();
    return Shown(focus) && focus->isEnabled() ? focus : window;
}

QWidget* OwnerWindowOf(const QWidget* window)
{
    return window && window->parentWidget() ? window->parentWidget()->window() : nullptr;
}

QWidget* KeyboardTaker(const QWidget* closing)
{
    const QWidget* closed = closing ? closing->window() : nullptr;
    // A dialog that is open now, its owner blocked, has the keyboard.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != closed && Shown(modal))
        return KeyWidgetOf(modal);
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() != closed && Shown(focus))
        return focus;
    for (QWidget* owner = OwnerWindowOf(closed); owner; owner = OwnerWindowOf(owner))
        if (owner->isVisible())
            return KeyWidgetOf(owner);
    if (Shown(gMainWindow.data()))
        return KeyWidgetOf(gMainWindow.data());
    return nullptr;
}

// Sends a copy on; `accepted` tells whether the taker accepted it (a shortcut override it accepts
// keeps Qt's own shortcuts from running, as for a key that went there at once).
bool SendOn(const QKeyEvent& event, const QWidget* closing, bool* accepted = nullptr)
{
    QWidget* taker = KeyboardTaker(closing);
    if (!taker)
        return false;
    QKeyEvent copy(event.type(), event.key(), event.modifiers(), event.nativeScanCode(),
        event.nativeVirtualKey(), event.nativeModifiers(), event.text(), event.isAutoRepeat(),
        quint16(event.count()), event.device());
    copy.setTimestamp(event.timestamp());
    copy.setAccepted(event.isAccepted());
    gSendingOn = true;
    QApplication::sendEvent(taker, &copy);
    gSendingOn = false;
    if (accepted)
        *accepted = copy.isAccepted();
    return true;
}

// Gives the keyboard to the window at once. With a window manager the focus of a window that
// closes goes back to the screen until the manager picks the next window, and keys typed in that
// moment reach no window of the program at all; a program may move the X focus between its own
// windows itself, and Qt learns of it from the focus event that follows. Elsewhere Qt is asked.
void PassKeyboardTo(QWidget& window)
{
    if (window.isMinimized())
        return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    using TSetInputFocus = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_window_t, xcb_timestamp_t);
    using TFlush = int (*)(xcb_connection_t*);
    // libxcb is loaded by the toolkit's X11 plugin; the program does not link it.
    static void* const xcbLib = x11 ? dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD) : nullptr;
    static const auto setInputFocus
        = xcbLib ? reinterpret_cast<TSetInputFocus>(dlsym(xcbLib, "xcb_set_input_focus")) : nullptr;
    static const auto flush = xcbLib ? reinterpret_cast<TFlush>(dlsym(xcbLib, "xcb_flush")) : nullptr;
    if (!x11 || !x11->connection() || !window.windowHandle() || !setInputFocus || !flush) {
        window.activateWindow();
        return;
    }
    setInputFocus(x11->connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(window.windowHandle()->winId()),
        XCB_CURRENT_TIME);
    flush(x11->connection());
}

// The X windows of the program's windows that were hidden and not shown again: the server may
// still have keys on their way to them.
std::vector<WId> gClosedWindows;
// The key codes whose press was readdressed: their release follows it.
std::vector<uint8_t> gReaddressedKeys;

void NoteClosedWindow(const QWidget& window)
{
    if (!window.isWindow() || !window.windowHandle())
        return;
    const WId id = window.windowHandle()->winId();
    if (std::find(gClosedWindows.begin(), gClosedWindows.end(), id) != gClosedWindows.end())
        return;
    if (gClosedWindows.size() >= 16)
        gClosedWindows.erase(gClosedWindows.begin());
    gClosedWindows.push_back(id);
}

void ForgetClosedWindow(const QWidget& window)
{
    if (!window.isWindow() || !window.windowHandle())
        return;
    std::erase(gClosedWindows, window.windowHandle()->winId());
}

// Qt drops the keys of a window it has already destroyed (a dialog that lived on the stack of the
// code that showed it) before any event filter sees them. The X event of such a key is readdressed
// here, before Qt reads it, to the window that has the keyboard now.
class TClosedWindowKeys final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7F;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (std::find(gClosedWindows.begin(), gClosedWindows.end(), WId(key->event)) == gClosedWindows.end())
            return false;
        if (kind == XCB_KEY_RELEASE) {
            const auto pressed = std::find(gReaddressedKeys.begin(), gReaddressedKeys.end(), key->detail);
            if (pressed == gReaddressedKeys.end())
                return false;
            gReaddressedKeys.erase(pressed);
        }
        QWidget* taker = KeyboardTaker(nullptr);
        const QWindow* handle = taker ? taker->window()->windowHandle() : nullptr;
        if (!handle)
            return false;
        key->event = xcb_window_t(handle->winId());
        key->child = XCB_NONE;
        if (kind == XCB_KEY_PRESS) {
            if (gReaddressedKeys.size() >= 8)
                gReaddressedKeys.erase(gReaddressedKeys.begin());
            gReaddressedKeys.push_back(key->detail);
        }
        return false;
    }
};

class TKeysAfterClose final : public QObject {
public:
    explicit TKeysAfterClose(QObject* owner)
        : QObject(owner)
    {
        qApp->installEventFilter(this);
        if (qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            qApp->installNativeEventFilter(&closedWindowKeys_);
    }
    ~TKeysAfterClose() override
    {
        if (qApp) {
            qApp->removeEventFilter(this);
            qApp->removeNativeEventFilter(&closedWindowKeys_);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Hide || type == QEvent::Show) {
            // A window the program hid or showed; the desktop's own hiding (a minimised window)
            // keeps its keys.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isWindow() && !event->spontaneous()) {
                if (type == QEvent::Show) {
                    ForgetClosedWindow(*widget);
                } else if ((widget->windowType() & Qt::Popup) != Qt::Popup) {
                    NoteClosedWindow(*widget);
                    // The program's dialogs pass the keyboard on as they close; any other window
                    // that had it does so now.
                    PassKeyboardOnClose(*widget);
                }
            }
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        // Only keys the window system delivered; the program's own key events go where they are sent.
        if (!event->spontaneous() || gSendingOn)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window()->isVisible())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (type == QEvent::KeyRelease) {
            const auto pressed = std::find(gHandedOnKeys.begin(), gHandedOnKeys.end(), KeyIdOf(*key));
            if (pressed == gHandedOnKeys.end())
                return false;
            gHandedOnKeys.erase(pressed);
            SendOn(*key, widget);
            return true;
        }
        if (type == QEvent::ShortcutOverride) {
            // An override the taker did not accept goes on to the closed window's parents, the
            // same event each time: it is sent on once.
            if (event == lastOverride_ && key->timestamp() == lastOverrideTime_)
                return true;
            bool accepted = false;
            if (!SendOn(*key, widget, &accepted))
                return false;
            key->setAccepted(accepted);
            lastOverride_ = event;
            lastOverrideTime_ = key->timestamp();
            return true;
        }
        return HandKeyOn(*key, widget);
    }

private:
    TClosedWindowKeys closedWindowKeys_;
    const QEvent* lastOverride_ = nullptr;
    quint64 lastOverrideTime_ = 0;
};

} // namespace

void InstallKeysAfterClose(QWidget& mainWindow)
{
    if (gMainWindow)
        return;
    gMainWindow = &mainWindow;
    new TKeysAfterClose(&mainWindow);
}

void PassKeyboardOnClose(const QWidget& closing)
{
    const QWindow* handle = closing.windowHandle();
    if (!closing.isWindow() || !handle || handle != QGuiApplication::focusWindow()
        || (closing.windowType() & Qt::Popup) == Qt::Popup)
        return;
    if (QWidget* taker = KeyboardTaker(&closing)) {
        PassKeyboardTo(*taker->window());
    }
}

bool HandKeyOn(const QKeyEvent& event, const QWidget* closing)
{
    if (!SendOn(event, closing))
        return false;
    if (event.type() == QEvent::KeyPress && !event.isAutoRepeat()) {
        // At most a handful of keys are down at once; a release that never came is dropped here.
        if (gHandedOnKeys.size() >= 8)
            gHandedOnKeys.erase(gHandedOnKeys.begin());
        gHandedOnKeys.push_back(KeyIdOf(event));
    }
    return true;
}

} // namespace vel
