#include "ui/services/DesktopNotifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace vel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");

} // namespace

TDesktopNotifier::TDesktopNotifier(QDBusConnection bus)
    : bus_(std::move(bus))
{
}

void TDesktopNotifier::Notify(const std::string& summary, const std::string& body)
{
    if (!bus_.isConnected() || !bus_.interface() || !bus_.interface()->isServiceRegistered(kService).value())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/org/freedesktop/Notifications"), kService, QStringLiteral("Notify"));
    // The body is plain text: servers that read markup would otherwise take "<" and "&" in a file
    // name as tags.
    QString text = QString::fromStdString(body).toHtmlEscaped();
    call << QStringLiteral("Velmoria") << uint(0) << QStringLiteral("velmoria")
         << QString::fromStdString(summary) << text << QStringList() << QVariantMap() << int(-1);
    bus_.asyncCall(call);
}

} // namespace vel
