#include "ui/proofing/X11CapsLock.h"

#include "editing/autocorrect/AutocorrectEngine.h"

#include <QGuiApplication>
#include <QWindow>
#include <qguiapplication_platform.h>

#include <dlfcn.h>

#include <memory>

// Xlib last: its macros (Bool, Status, None...) must not meet Qt's headers.
#include <X11/XKBlib.h>

namespace vel {

namespace {

// The keyboard extension's state and lock calls, taken from the libX11 that Qt's platform plugin
// already loaded, so the program does not link X11 for a desktop that may not have it.
class TX11CapsLockKey final : public ICapsLockKey {
public:
    TX11CapsLockKey(Display* display, void* lib)
        : display_(display)
        , getState_(reinterpret_cast<TGetState>(dlsym(lib, "XkbGetState")))
        , lockModifiers_(reinterpret_cast<TLockModifiers>(dlsym(lib, "XkbLockModifiers")))
        , flush_(reinterpret_cast<TFlush>(dlsym(lib, "XFlush")))
    {
    }
    bool Usable() const { return getState_ && lockModifiers_ && flush_; }

    bool IsOn() override
    {
        XkbStateRec state {};
        return getState_(display_, XkbUseCoreKbd, &state) == Success && (state.locked_mods & LockMask) != 0;
    }

    // Only while the program is the active one, which has the keyboard: the key belongs to the desktop.
    void SwitchOff() override
    {
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            return;
        lockModifiers_(display_, XkbUseCoreKbd, LockMask, 0);
        flush_(display_);
    }

private:
    using TGetState = Status (*)(Display*, unsigned int, XkbStatePtr);
    using TLockModifiers = Bool (*)(Display*, unsigned int, unsigned int, unsigned int);
    using TFlush = int (*)(Display*);
    Display* display_;
    TGetState getState_;
    TLockModifiers lockModifiers_;
    TFlush flush_;
};

} // namespace

bool InstallX11CapsLockKey()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return false;
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib)
        return false;
    static std::unique_ptr<TX11CapsLockKey> key;
    auto made = std::make_unique<TX11CapsLockKey>(x11->display(), lib);
    if (!made->Usable())
        return false;
    key = std::move(made);
    SetCapsLockKey(key.get());
    QObject::connect(qGuiApp, &QObject::destroyed, [] {
        SetCapsLockKey(nullptr);
        key.reset();
    });
    return true;
}

} // namespace vel
