// Notifications also go to the desktop's notification service (org.freedesktop.Notifications on the
// session bus) when the session has one; without it the status bar cell is the only sign.
#pragma once

#include "services/notify/Notifications.h"

#include <QDBusConnection>

#include <functional>
#include <future>
#include <optional>

namespace vel {

class TDesktopNotifier final : public IDesktopNotifier {
public:
    using TConnect = std::function<QDBusConnection()>;
    // Connecting to the bus takes milliseconds (without a session bus, the attempt to start one runs
    // a helper program), so it runs on a thread of its own from here on and no one waits for it: the
    // first notice takes the connection when it is made. The session bus's connection is shared in
    // the process, so the window's menu bar and accessibility, which want it too while the first
    // window is built, find it made or in the making.
    explicit TDesktopNotifier(TConnect connect = [] { return QDBusConnection::sessionBus(); });
    explicit TDesktopNotifier(QDBusConnection bus);
    // The call does not wait for the service's answer.
    void Notify(const std::string& summary, const std::string& body) override;

private:
    std::future<QDBusConnection> connecting_; // its end waits for the connecting thread
    std::optional<QDBusConnection> bus_;
};

} // namespace vel
