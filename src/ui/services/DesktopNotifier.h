// Notifications also go to the desktop's notification service (org.freedesktop.Notifications on the
// session bus) when the session has one; without it the status bar cell is the only sign.
#pragma once

#include "services/notify/Notifications.h"

#include <QDBusConnection>

namespace vel {

class TDesktopNotifier final : public IDesktopNotifier {
public:
    explicit TDesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus());
    // The call does not wait for the service's answer.
    void Notify(const std::string& summary, const std::string& body) override;

private:
    QDBusConnection bus_;
};

} // namespace vel
