// Notifications also go to the desktop's notification service (org.freedesktop.Notifications on the
// session bus) when the session has one; without it the status bar cell is the only sign.
#pragma once

#include "services/notify/Notifications.h"

#include <QDBusConnection>

#include <functional>
#include <optional>

namespace vel {

class TDesktopNotifier final : public IDesktopNotifier {
public:
    using TConnect = std::function<QDBusConnection()>;
    // The bus is connected when the first notice is sent, not at the start: connecting costs the
    // start several milliseconds (and, without a session bus, a helper process), and most sessions
    // send no notice at all.
    explicit TDesktopNotifier(TConnect connect = [] { return QDBusConnection::sessionBus(); });
    explicit TDesktopNotifier(QDBusConnection bus);
    // The call does not wait for the service's answer.
    void Notify(const std::string& summary, const std::string& body) override;

private:
    TConnect connect_;
    std::optional<QDBusConnection> bus_;
};

} // namespace vel
