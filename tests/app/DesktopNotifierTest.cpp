// Notifications reach the desktop's notification service: a private session bus (dbus-daemon) with a
// fake org.freedesktop.Notifications records what the program sends; without the service nothing is
// sent and nothing waits.
#include "ui/services/DesktopNotifier.h"
#include "services/notify/Notifications.h"
#include "support/EngineFixture.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>

namespace vel {
namespace {

// The service's side: records the Notify calls and answers each with an id.
class TFakeNotificationService final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("Notify"))
            return false;
        calls.push_back(message.arguments());
        connection.send(message.createReply(QVariant::fromValue(uint(calls.size()))));
        return true;
    }
    std::vector<QList<QVariant>> calls;
};

class DesktopNotifierTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        bus.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        ASSERT_TRUE(bus.waitForReadyRead(test::kHangLimitMs)) << "dbus-daemon is needed (package dbus)";
        address = QString::fromUtf8(bus.readLine().trimmed());
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("vel-fake-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("vel-program"));
        bus.kill();
        bus.waitForFinished();
        EngineTest::TearDown();
    }
    QProcess bus;
    QString address;
};

TEST_F(DesktopNotifierTest, NewNoticesGoToTheServiceAsPlainText)
{
    QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("vel-fake-service"));
    ASSERT_TRUE(service.isConnected());
    TFakeNotificationService fake;
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &fake));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));

    TDesktopNotifier notifier(QDBusConnection::connectToBus(address, QStringLiteral("vel-program")));
    TNotificationCenter center;
    center.SetDesktopNotifier(&notifier);
    center.Post(nkMessage, "Velmoria was denied access to <b>a&b.rtf</b>.");
    center.ShowQueued();
    ASSERT_TRUE(test::WaitUntil([&] { return !fake.calls.empty(); })) << "no Notify call arrived";
    const QList<QVariant>& args = fake.calls[0];
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[0].toString(), QStringLiteral("Velmoria"));
    EXPECT_EQ(args[3].toString(), QStringLiteral("Velmoria"));
    EXPECT_EQ(
        args[4].toString(), QStringLiteral("Velmoria was denied access to &lt;b&gt;a&amp;b.rtf&lt;/b&gt;."));
    EXPECT_EQ(args[7].toInt(), -1);

    // A notice already read and shown again is not sent a second time.
    TNotification read;
    read.kind = nkNews;
    read.id = "n";
    read.url = "https://example.org/n";
    read.read = true;
    center.Queue(read);
    center.ShowQueued();
    // A new notice after it is sent: the calls arrive in order, so the read one came before it or
    // never.
    center.Post(nkMessage, "After the read one.");
    center.ShowQueued();
    ASSERT_TRUE(test::WaitUntil([&] { return fake.calls.size() >= 2; })) << "the notice after it never came";
    EXPECT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls[1][4].toString(), QStringLiteral("After the read one."));
}

TEST_F(DesktopNotifierTest, WithoutTheServiceNothingIsSent)
{
    TDesktopNotifier notifier(QDBusConnection::connectToBus(address, QStringLiteral("vel-program")));
    QElapsedTimer timer;
    timer.start();
    notifier.Notify("Velmoria", "text");
    // Not held up until the bus gives up on the missing service (25 s by default).
    EXPECT_LT(timer.elapsed(), 20000);
}

} // namespace
} // namespace vel
