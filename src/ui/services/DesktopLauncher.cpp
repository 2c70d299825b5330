/*
 * Passes addresses and paths to the desktop's own handlers and reports whether the request was
 * taken, with ShowInFolder falling back to OpenPath.
 */
#include "ui/services/DesktopLauncher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QUrl>

namespace vel {

namespace {

constexpr auto kFileManagerService = "org.freedesktop.FileManager1";
constexpr auto kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr auto kFileManagerInterface = "org.freedesktop.FileManager1";

} // namespace

bool TDesktopLauncher::OpenUrl(const std::string& url)
{
    // Tolerant mode lets Qt repair small slips such as an unescaped space before validity is
    // tested.
    const QUrl parsed(QString::fromStdString(url), QUrl::TolerantMode);
    return parsed.isValid() && QDesktopServices::openUrl(parsed);
}

bool TDesktopLauncher::OpenPath(const fs::path& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

bool TDesktopLauncher::ShowInFolder(const fs::path& path)
{
    // The file manager selects the file when it offers the freedesktop interface; otherwise the
    // folder opens.
    QDBusMessage call = QDBusMessage::createMethodCall(
        kFileManagerService, kFileManagerPath, kFileManagerInterface, QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, which is left empty here.
    call << QStringList { QUrl::fromLocalFile(QString::fromStdString(path.string())).toString() }
         << QString();
    // Blocks the caller for up to 3 seconds; an error or a timeout leads to the folder being
    // opened instead.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    return OpenPath(path.parent_path());
}

} // namespace vel
