#include "ui/shell/mainwin/UserInputProbe.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <dlfcn.h>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace vel {

namespace {

// The raw input events of the input extension: the server reports them on the root window to every
// client that asks, beside the ordinary events it sends the window that has the focus or the
// pointer. Asking for them takes nothing away from the toolkit's own connection (a button press on a
// window goes to one client only; raw events go to all).
constexpr uint32_t kRawInputMask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS
    | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS
    | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;

// The calls used, taken from the libxcb that the toolkit's X11 plugin already loaded and from the
// input extension's library, so that the program links neither (a desktop without X has neither).
struct TXcbCalls {
    decltype(&xcb_connect) connect = nullptr;
    decltype(&xcb_connection_has_error) hasError = nullptr;
    decltype(&xcb_disconnect) disconnect = nullptr;
    decltype(&xcb_get_setup) getSetup = nullptr;
    decltype(&xcb_setup_roots_iterator) rootsIterator = nullptr;
    decltype(&xcb_screen_next) screenNext = nullptr;
    decltype(&xcb_get_extension_data) extensionData = nullptr;
    decltype(&xcb_poll_for_event) pollForEvent = nullptr;
    decltype(&xcb_request_check) requestCheck = nullptr;
    decltype(&xcb_input_xi_query_version) queryVersion = nullptr;
    decltype(&xcb_input_xi_query_version_reply) queryVersionReply = nullptr;
    decltype(&xcb_input_xi_select_events_checked) selectEvents = nullptr;
    xcb_extension_t* inputId = nullptr;

    bool Load(void* xcb, void* input)
    {
        const auto take = [](void* lib, auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        inputId = static_cast<xcb_extension_t*>(dlsym(input, "xcb_input_id"));
        return inputId && take(xcb, connect, "xcb_connect") && take(xcb, hasError, "xcb_connection_has_error")
            && take(xcb, disconnect, "xcb_disconnect") && take(xcb, getSetup, "xcb_get_setup")
            && take(xcb, rootsIterator, "xcb_setup_roots_iterator")
            && take(xcb, screenNext, "xcb_screen_next") && take(xcb, extensionData, "xcb_get_extension_data")
            && take(xcb, pollForEvent, "xcb_poll_for_event") && take(xcb, requestCheck, "xcb_request_check")
            && take(input, queryVersion, "xcb_input_xi_query_version")
            && take(input, queryVersionReply, "xcb_input_xi_query_version_reply")
            && take(input, selectEvents, "xcb_input_xi_select_events_checked");
    }
};

// A connection of its own to the program's display, asking for the raw input events of every
// screen's root window, read without waiting.
class TX11InputProbe {
public:
    ~TX11InputProbe()
    {
        if (connection_)
            xcb_.disconnect(connection_);
    }

    static std::unique_ptr<TX11InputProbe> Open()
    {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection())
            return nullptr;
        void* xcbLib = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
        void* inputLib = xcbLib ? dlopen("libxcb-xinput.so.0", RTLD_LAZY) : nullptr;
        auto probe = std::unique_ptr<TX11InputProbe>(new TX11InputProbe);
        if (!inputLib || !probe->xcb_.Load(xcbLib, inputLib))
            return nullptr;
        // The display the toolkit opened (its -display argument, else $DISPLAY).
        const char* name = nullptr;
        if (void* x11Lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
            if (auto displayString = reinterpret_cast<char* (*)(void*)>(dlsym(x11Lib, "XDisplayString")))
                name = displayString(x11->display());
        if (!name)
            name = std::getenv("DISPLAY");
        probe->connection_ = probe->xcb_.connect(name, nullptr);
        if (!probe->Select())
            return nullptr;
        return probe;
    }

    // Whether input events came since the last call (all of them are read).
    bool InputArrived()
    {
        bool arrived = false;
        while (xcb_generic_event_t* event = xcb_.pollForEvent(connection_)) {
            if ((event->response_type & 0x7F) == XCB_GE_GENERIC)
                arrived = true;
            std::free(event);
        }
        return arrived;
    }

private:
    TX11InputProbe() = default;

    bool Select()
    {
        xcb_connection_t* c = connection_;
        if (!c || xcb_.hasError(c))
            return false;
        const xcb_query_extension_reply_t* input = xcb_.extensionData(c, xcb_.inputId);
        if (!input || !input->present)
            return false;
        // Raw events on the root window come with version 2.0 of the extension, and from 2.1 on
        // they come during grabs too (a drag, an open menu); the version must be announced before
        // events are selected.
        xcb_input_xi_query_version_reply_t* version
            = xcb_.queryVersionReply(c, xcb_.queryVersion(c, 2, 2), nullptr);
        const bool twoOrLater = version && version->major_version >= 2;
        std::free(version);
        if (!twoOrLater)
            return false;
        struct {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } select { { XCB_INPUT_DEVICE_ALL, 1 }, kRawInputMask };
        bool selected = false;
        for (xcb_screen_iterator_t it = xcb_.rootsIterator(xcb_.getSetup(c)); it.rem; xcb_.screenNext(&it)) {
            xcb_generic_error_t* error
                = xcb_.requestCheck(c, xcb_.selectEvents(c, it.data->root, 1, &select.head));
            selected = selected || !error;
            std::free(error);
        }
        return selected && !xcb_.hasError(c);
    }

    TXcbCalls xcb_;
    xcb_connection_t* connection_ = nullptr;
};

// What the user's last key, click or wheel turn did shows with the window's next paint: until then
// (at most a short while, for input that changes nothing on screen) the input still counts as
// waiting, so that a slice does not hold up that paint.
constexpr qint64 kInputAwaitsPaintMs = 100;

class TInputPaintWatch final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            handled.start();
            break;
        case QEvent::UpdateRequest:
        case QEvent::Paint:
            handled.invalidate();
            break;
        default:
            break;
        }
        return QObject::eventFilter(o, e);
    }
    bool AwaitsPaint() const { return handled.isValid() && handled.elapsed() < kInputAwaitsPaintMs; }
    QElapsedTimer handled;
};

struct TProbeSlot {
    bool tried = false;
    std::unique_ptr<TX11InputProbe> probe;
    TInputPaintWatch* watch = nullptr;
};

TProbeSlot& Slot()
{
    static TProbeSlot slot;
    return slot;
}

TX11InputProbe* Probe()
{
    TProbeSlot& slot = Slot();
    if (!slot.tried && qGuiApp) {
        slot.tried = true;
        slot.probe = TX11InputProbe::Open();
        slot.watch = new TInputPaintWatch(qGuiApp);
        qGuiApp->installEventFilter(slot.watch);
        // The connection goes with the application (the display may close with it).
        QObject::connect(qGuiApp, &QObject::destroyed, [] {
            Slot().probe.reset();
            Slot().watch = nullptr;
            Slot().tried = false;
        });
    }
    return slot.probe.get();
}

} // namespace

bool UserInputProbeAvailable()
{
    return Probe() != nullptr;
}

bool UserInputAwaitsPaint()
{
    Probe();
    return Slot().watch && Slot().watch->AwaitsPaint();
}

bool UserInputWaiting()
{
    TX11InputProbe* probe = Probe();
    if (Slot().watch && Slot().watch->AwaitsPaint())
        return true;
    if (!probe)
        return false;
    // Read even when it does not count, so that input meant for other programs is not taken for
    // this program's once it becomes the active one.
    const bool arrived = probe->InputArrived();
    return arrived && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

} // namespace vel
