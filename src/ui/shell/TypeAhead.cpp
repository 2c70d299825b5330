#include "ui/shell/TypeAhead.h"

#include "ui/shell/TypeAheadQueue.h"

#include "platform/Clock.h"
#include "services/startup/ProgramTrace.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qguiapplication_platform.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <vector>

#include <xcb/xcb.h>

namespace vel {

namespace {

// The calls used, taken from the libxcb that the toolkit's X11 plugin already loaded, so that the
// program does not link it (a desktop without X has none).
struct TXcbCalls {
    decltype(&xcb_send_event_checked) sendEventChecked = nullptr;
    decltype(&xcb_request_check) requestCheck = nullptr;

    bool Load()
    {
        void* lib = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib)
            return false;
        sendEventChecked = reinterpret_cast<decltype(sendEventChecked)>(dlsym(lib, "xcb_send_event_checked"));
        requestCheck = reinterpret_cast<decltype(requestCheck)>(dlsym(lib, "xcb_request_check"));
        return sendEventChecked && requestCheck;
    }
};

// More keys than anyone types ahead of a dialog: past this the toolkit drops them as it always did.
constexpr size_t kMostKeptKeys = 512;
// Keys kept longer than this (the keyboard went to another program, or no window of this one took it
// back) are dropped rather than handed to whatever window takes the keyboard much later.
constexpr uint64_t kKeptKeyLifeMs = 30000;
// Keys handed to the toolkit whose delivery was not seen (an input method took them): forgotten.
constexpr size_t kMostPassedKeys = 256;

using TKey = xcb_key_press_event_t;

bool SameKey(const TKey& a, const TKey& b)
{
    return (a.response_type & 0x7F) == (b.response_type & 0x7F) && a.detail == b.detail && a.time == b.time
        && a.state == b.state;
}

// A key kept for a window that takes keys, and when (the program clock's milliseconds).
struct TKeptKey {
    TKey key;
    uint64_t keptAt;
};

// A key handed to the toolkit: the window the toolkit gives it to, whether it is to be taken at its
// delivery (it went on to the kept keys meanwhile), and whether its delivery has begun (a hot key runs
// its command, which may open a dialog, while its press is asked about as a shortcut).
struct TPassedKey {
    TKey key;
    QPointer<QWindow> target;
    bool take = false;
    bool delivering = false;
};

class TX11TypeAhead final : public QObject, public QAbstractNativeEventFilter, public TTypeAhead {
public:
    TX11TypeAhead(xcb_connection_t* connection, TXcbCalls calls)
        : connection_(connection)
        , xcb_(calls)
    {
        qGuiApp->installNativeEventFilter(this);
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { HandOnLater(); });
    }
    ~TX11TypeAhead() override
    {
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(this);
    }

    // Every event as the toolkit reads it from the display, before it turns it into its own.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        FollowTime(*event);
        switch (event->response_type & 0x7F) {
        case XCB_MAP_NOTIFY:
            PopupMapped(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
            return false;
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT:
            FollowFocus(*reinterpret_cast<xcb_focus_in_event_t*>(event));
            return false;
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            return ArrivedKey(*reinterpret_cast<TKey*>(event));
        default:
            return false;
        }
    }

    bool Take(QObject* receiver, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            return event->spontaneous() && Delivered(*static_cast<QKeyEvent*>(event));
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (!event->spontaneous())
                return false;
            return Delivered(*static_cast<QKeyEvent*>(event))
                || HandToTheListsField(receiver, *static_cast<QKeyEvent*>(event));
        case QEvent::Show:
            // Shown by the toolkit; the display maps it a moment later.
            if (auto* window = qobject_cast<QWindow*>(receiver); window && window->type() == Qt::Popup) {
                TPopup& popup = Popup(*window);
                ++popup.showing.pendingMaps;
                popup.told = false;
            }
            return false;
        case QEvent::WindowBlocked:
            if (auto* window = qobject_cast<QWindow*>(receiver)) {
                blocked_.emplace_back(window);
                // Its keys still waiting in the toolkit's queue will be dropped there.
                KeepPassedKeysOf(window, true);
            }
            return false;
        case QEvent::WindowUnblocked:
            if (auto* window = qobject_cast<QWindow*>(receiver)) {
                std::erase_if(blocked_, [window](const QPointer<QWindow>& w) { return !w || w == window; });
                GiveTheKeyboardBack(*window);
                HandOnLater();
            }
            return false;
        case QEvent::Hide:
            // Its keys still waiting in the toolkit's queue would reach a closed window.
            if (auto* window = qobject_cast<QWindow*>(receiver)) {
                KeepPassedKeysOf(window, false);
                std::erase_if(popups_, [](const TPopup& popup) { return !popup.window; });
            }
            return false;
        default:
            return false;
        }
    }

private:
    // The popups shown, and whether the trace told of keys handed past the current showing.
    struct TPopup {
        QPointer<QWindow> window;
        TPopupShowing showing;
        bool told = false;
    };

    // The display's time of the last input it reported (keys sent back by this program keep the time
    // they were typed at and do not count).
    void FollowTime(const xcb_generic_event_t& event)
    {
        if (event.response_type & 0x80)
            return;
        switch (event.response_type & 0x7F) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY:
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
            lastTime_ = reinterpret_cast<const xcb_key_press_event_t&>(event).time;
            return;
        case XCB_PROPERTY_NOTIFY:
            lastTime_ = reinterpret_cast<const xcb_property_notify_event_t&>(event).time;
            return;
        default:
            return;
        }
    }

    TPopup& Popup(QWindow& window)
    {
        for (TPopup& popup : popups_)
            if (popup.window == &window)
                return popup;
        return popups_.emplace_back(TPopup { &window });
    }

    // The display mapped a window: a popup among them is on the screen from now on, after every input
    // read so far.
    void PopupMapped(xcb_window_t id)
    {
        QWindow* window = WindowOf(id);
        if (!window || window->type() != Qt::Popup)
            return;
        TPopupShowing& showing = Popup(*window).showing;
        showing.pendingMaps = std::max(0, showing.pendingMaps - 1);
        showing.mappedAfter = lastTime_;
    }

    // A key that the toolkit would give to the list that popped up under a field as it was typed into
    // (a completion list), but that was typed before the list showed: it goes to the field, as it
    // would have without the list. The toolkit gives every key to the popup shown last, also the keys
    // it had read before, and the list answers some keys itself instead of the field: Escape typed
    // right after a file's name would close only the list and leave the dialog open, Up and Down would
    // move in the list, Enter would take an entry chosen there. A popup that takes the keyboard for
    // itself (a menu that a key opened) still gets the keys typed ahead of it.
    bool HandToTheListsField(QObject* receiver, QKeyEvent& event)
    {
        if (!receiver->isWindowType())
            return false;
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* field = popup ? popup->focusProxy() : nullptr;
        if (!field || field->window() == popup || !field->isVisible() || !field->isEnabled()
            || !popup->windowHandle())
            return false;
        const auto shown = std::find_if(popups_.begin(), popups_.end(),
            [window = popup->windowHandle()](const TPopup& entry) { return entry.window == window; });
        if (shown == popups_.end() || !TypedBeforeShown(uint32_t(event.timestamp()), shown->showing))
            return false;
        if (!shown->told)
            Trace("keys typed before a list popped up go to its field");
        shown->told = true;
        QCoreApplication::sendEvent(field, &event);
        return true;
    }

    // The window the toolkit gives keys to follows the focus events as the toolkit's X11 plugin
    // follows them: a focus that only follows the pointer does not count, and a window that a
    // modal one blocks passes the focus on to that one instead of taking it.
    void FollowFocus(const xcb_focus_in_event_t& focus)
    {
        if (focus.detail == XCB_NOTIFY_DETAIL_POINTER)
            return;
        if ((focus.response_type & 0x7F) == XCB_FOCUS_OUT) {
            focus_ = nullptr;
            return;
        }
        QWindow* window = WindowOf(focus.event);
        if (!window || Blocked(window))
            return;
        // Where a dialog took the keyboard from: it goes back there when the dialog closes (a dialog
        // made without a parent window has no other tie to it).
        if (window->isModal() && lastFocus_ && lastFocus_ != window) {
            std::erase_if(
                cameFrom_, [window](const auto& entry) { return !entry.first || entry.first == window; });
            cameFrom_.emplace_back(window, lastFocus_);
        }
        focus_ = window;
        lastFocus_ = window;
        // Keys kept while the keyboard was on its way (a window manager moves it from the dialog's
        // owner, which the dialog blocks, to the dialog a moment later) go to the window that has it
        // now. The toolkit may have made this window its focus window already when the owner took
        // the keyboard, and then tells of no change when the window manager's focus arrives.
        if (!kept_.empty())
            HandOnLater();
    }

    // A key read from the display: kept (true) when the window the toolkit would give it to takes
    // no keys now, or when keys typed before it are still kept; otherwise handed to the toolkit.
    bool ArrivedKey(const TKey& key)
    {
        bool returned = false;
        if (key.response_type & 0x80) {
            // Sent by a client: one of ours coming back is a kept key typed ahead of everything
            // still kept; another client's goes its own way.
            if (sent_.empty() || !SameKey(sent_.front(), key))
                return false;
            sent_.pop_front();
            returned = true;
        }
        if (!returned && (!kept_.empty() || !sent_.empty()))
            return Keep(key, kept_.end());
        // The toolkit gives a key to its focus window, but only when the window the display sent
        // it to is one it knows: a key for a window gone meanwhile (a dialog answered and destroyed
        // while its keys were on their way back to it) would be dropped. It is kept for the window
        // that takes the keyboard next.
        QWindow* source = WindowOf(key.event);
        QWindow* target = focus_ ? focus_.data() : source;
        if (!source || !target || Blocked(target) || !target->isVisible()) {
            // A key of ours back too early (its window closed meanwhile) goes before the keys
            // typed after it.
            if (returned) {
                Keep(key, kept_.begin() + std::min(requeued_, kept_.size()));
                ++requeued_;
            } else {
                Keep(key, kept_.end());
            }
            if (sent_.empty())
                HandOnLater();
            return true;
        }
        passed_.push_back({ key, target, false });
        if (passed_.size() > kMostPassedKeys)
            passed_.pop_front();
        if (returned && sent_.empty())
            HandOn();
        return false;
    }

    bool Keep(const TKey& key, std::deque<TKeptKey>::iterator at)
    {
        if (kept_.size() >= kMostKeptKeys)
            return false;
        if (kept_.empty())
            Trace("keys typed ahead of a dialog are kept for it");
        kept_.insert(at, { key, Clock().TickMs() });
        return true;
    }

    // The toolkit delivers a key: it is no longer waiting in its queue, nor are the keys before it,
    // which it dropped. True when the key is to be taken instead.
    bool Delivered(QKeyEvent& event)
    {
        const uint8_t type = event.type() == QEvent::KeyRelease ? XCB_KEY_RELEASE : XCB_KEY_PRESS;
        const auto match = std::find_if(passed_.begin(), passed_.end(), [&](const TPassedKey& passed) {
            return (passed.key.response_type & 0x7F) == type && passed.key.detail == event.nativeScanCode()
                && passed.key.time == xcb_timestamp_t(event.timestamp());
        });
        if (match == passed_.end())
            return false;
        const bool take = match->take;
        // A key press is delivered in two steps (the question whether a shortcut may have it, then
        // the press itself): it stays until the second, and is no longer one to keep.
        const bool more = event.type() == QEvent::ShortcutOverride;
        match->delivering = true;
        passed_.erase(passed_.begin(), more ? match : match + 1);
        if (take && more)
            event.accept(); // no shortcut runs for a key handed on later
        return take;
    }

    // The keys handed to the toolkit for `window` and not yet delivered go to the kept keys (before
    // the ones kept already: they were typed earlier), and with them every key handed on after them,
    // whatever its window, so that none overtakes them (TypeAheadQueue.h). The toolkit drops the keys
    // of a blocked window itself; a closed one would still get them, so they are taken at delivery.
    void KeepPassedKeysOf(QWindow* window, bool toolkitDropsThem)
    {
        const std::deque<TKey> taken = TakeBackKeys(passed_, window, toolkitDropsThem);
        if (taken.empty())
            return;
        if (kept_.empty())
            Trace("keys typed ahead of a dialog are kept for it");
        Trace("keys typed ahead of a dialog: " + std::to_string(taken.size()) + " taken back from \""
            + window->title().toStdString() + (toolkitDropsThem ? "\" (blocked)" : "\" (closed)"));
        const uint64_t now = Clock().TickMs();
        for (auto it = taken.rbegin(); it != taken.rend(); ++it)
            kept_.push_front({ *it, now });
        HandOnLater();
    }

    bool Blocked(QWindow* window) const
    {
        return std::any_of(
            blocked_.begin(), blocked_.end(), [window](const QPointer<QWindow>& w) { return w == window; });
    }

    static QWindow* WindowOf(xcb_window_t id)
    {
        for (QWindow* window : QGuiApplication::allWindows())
            if (window->handle() && xcb_window_t(window->winId()) == id)
                return window;
        return nullptr;
    }

    // A dialog that had the keyboard gives it back to the window it came from as it closes: the
    // window is unblocked just before the dialog leaves the screen, so the keyboard never goes
    // nowhere in between. A window manager does so too, a moment later; without one (a kiosk
    // session, a virtual display) the keyboard would stay nowhere and the keys typed next be lost.
    void GiveTheKeyboardBack(QWindow& unblocked)
    {
        QWindow* closing = focus_.data();
        if (!closing || !closing->isModal() || closing->isVisible() || !unblocked.isVisible())
            return;
        QWindow* origin = closing->transientParent();
        for (const auto& [dialog, from] : cameFrom_)
            if (!origin && dialog == closing)
                origin = from;
        if (origin == &unblocked)
            unblocked.requestActivate();
    }

    void HandOnLater()
    {
        QMetaObject::invokeMethod(
            this, [this] { HandOn(); }, Qt::QueuedConnection);
    }

    // The kept keys go, in the order they were typed, to the window that has the focus once it
    // takes keys; the display sends them back to this program as typed there, and each is judged
    // again as it comes back (a key that closed the dialog leaves the ones after it kept).
    void HandOn()
    {
        if (kept_.empty() || !sent_.empty())
            return;
        QWindow* target = focus_.data();
        if (!target || !target->isVisible() || Blocked(target) || !target->handle())
            return;
        const uint64_t now = Clock().TickMs();
        std::erase_if(kept_, [now](const TKeptKey& kept) { return now - kept.keptAt > kKeptKeyLifeMs; });
        if (kept_.empty()) {
            Trace("keys typed ahead of a dialog dropped: no window took them in time");
            return;
        }
        const xcb_window_t destination = xcb_window_t(target->winId());
        Trace("keys typed ahead of a dialog: " + std::to_string(kept_.size()) + " handed to \""
            + target->title().toStdString() + "\"");
        std::vector<std::pair<TKey, xcb_void_cookie_t>> sent;
        for (const TKeptKey& kept : kept_) {
            TKey key = kept.key;
            key.response_type &= 0x7F;
            key.event = destination;
            key.child = XCB_NONE;
            // No event mask: the event goes to the client that made the window, this program.
            sent.emplace_back(key,
                xcb_.sendEventChecked(connection_, 0, destination, 0, reinterpret_cast<const char*>(&key)));
            key.response_type |= 0x80;
            sent_.push_back(key);
        }
        kept_.clear();
        requeued_ = 0;
        // A window that went away meanwhile takes nothing: its keys are kept again, and keys typed
        // later do not wait for them.
        for (const auto& [key, cookie] : sent) {
            if (xcb_generic_error_t* error = xcb_.requestCheck(connection_, cookie)) {
                std::free(error);
                std::erase_if(sent_, [&key](const TKey& k) { return SameKey(k, key); });
                kept_.push_back({ key, now });
            }
        }
    }

    xcb_connection_t* connection_;
    TXcbCalls xcb_;
    QPointer<QWindow> focus_;
    QPointer<QWindow> lastFocus_;
    std::vector<std::pair<QPointer<QWindow>, QPointer<QWindow>>> cameFrom_;
    std::vector<QPointer<QWindow>> blocked_;
    std::deque<TPassedKey> passed_;
    std::deque<TKeptKey> kept_;
    std::deque<TKey> sent_;
    size_t requeued_ = 0;
    xcb_timestamp_t lastTime_ = 0;
    std::vector<TPopup> popups_;
};

} // namespace

std::unique_ptr<TTypeAhead> TTypeAhead::Start()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    TXcbCalls calls;
    if (!calls.Load())
        return nullptr;
    return std::make_unique<TX11TypeAhead>(x11->connection(), calls);
}

} // namespace vel
