// A running instance's local socket as other processes reach it: requests answered through the
// event loop however they arrive, bad ones refused, connections beyond those served at once kept
// waiting rather than lost, and the socket private to the user and gone when the instance stops.
#include "ui/services/QtInstances.h"

#include "support/EngineFixture.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <future>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vel {
namespace {

using namespace std::chrono_literals;

class TInstanceRecordingHost final : public IInstanceHost {
public:
    bool IgnoresRequests() const override { return false; }
    bool StartedWithDls() const override { return false; }
    bool IsMinimized() const override { return false; }
    void Activate() override { calls.push_back("activate"); }
    void Minimize() override { calls.push_back("minimize"); }
    void AcceptHandedOverFile(const fs::path& path, bool print) override
    {
        calls.push_back((print ? "print " : "open ") + path.string());
    }
    std::vector<std::string> calls;
};

// A client end, as another process holds it (blocking, with a time limit on every read).
class TSocketClient {
public:
    explicit TSocketClient(const fs::path& socket)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socket.c_str());
        connected = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~TSocketClient() { Close(); }
    void Close()
    {
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
    }
    void Write(std::string_view bytes)
    {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    // The next answer; nothing when the other end closed or said nothing in time.
    std::optional<int32_t> Answer(std::chrono::milliseconds wait = test::kHangLimit)
    {
        std::string bytes;
        while (bytes.size() < 4) {
            pollfd entry { fd_, POLLIN, 0 };
            if (::poll(&entry, 1, int(wait.count())) <= 0)
                return std::nullopt;
            char piece[4];
            const ssize_t n = ::recv(fd_, piece, 4 - bytes.size(), 0);
            if (n <= 0)
                return std::nullopt;
            bytes.append(piece, size_t(n));
        }
        return DecodeInstanceAnswer(bytes);
    }
    // True when the other end has closed the connection (within the wait): the end of the stream,
    // or a reset when it closed with some of the request unread.
    bool ClosedByPeer()
    {
        pollfd entry { fd_, POLLIN, 0 };
        char byte;
        const int wait = int(std::chrono::milliseconds(test::kHangLimit).count());
        return ::poll(&entry, 1, wait) > 0 && ::recv(fd_, &byte, 1, 0) <= 0;
    }
    // True once the other end has read every byte written to it.
    bool AllRead() const
    {
        int unread = 0;
        return ::ioctl(fd_, SIOCOUTQ, &unread) == 0 && unread == 0;
    }
    bool connected = false;

private:
    int fd_ = -1;
};

class QtInstancesTest : public ::testing::Test {
protected:
    // Runs the client's steps on a thread of their own (another process, as far as the socket can
    // tell) while this thread runs the event loop that answers them.
    template <class F> void AsAnotherProcess(F steps)
    {
        std::future<void> done = std::async(std::launch::async, steps);
        ASSERT_TRUE(test::WaitUntil([&done] { return done.wait_for(0ms) == std::future_status::ready; }));
        done.get();
    }

    fs::path Socket() const { return TQtInstances::SocketPath(temp.Path(), long(::getpid())); }

    test::TTempDir temp;
    TInstanceRecordingHost host;
    TQtInstances instances { temp.Path() };
};

TEST_F(QtInstancesTest, RequestsAreAnsweredHoweverTheyArriveAndTheSocketIsPrivate)
{
    ASSERT_TRUE(instances.Listen(host));
    struct stat info { };
    ASSERT_EQ(::lstat(Socket().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string name = "/home/ada/it's \"a\" name.rtf";
    AsAnotherProcess([&] {
        TSocketClient client(Socket());
        ASSERT_TRUE(client.connected);
        // One request in two pieces (the instance has read the first before the second comes),
        // then two requests in one piece.
        const std::string willTake = EncodeInstanceRequest(irWillTakeFiles);
        client.Write(willTake.substr(0, 2));
        ASSERT_TRUE(test::WaitUntil([&client] { return client.AllRead(); }));
        client.Write(willTake.substr(2));
        EXPECT_EQ(client.Answer(), 1);
        client.Write(EncodeInstanceRequest(irOpenFile, name) + EncodeInstanceRequest(irActivate));
        EXPECT_EQ(client.Answer(), 1);
        EXPECT_EQ(client.Answer(), 0);
    });
    EXPECT_EQ(host.calls, (std::vector<std::string> { "open " + name, "activate" }));

    instances.StopListening();
    EXPECT_FALSE(fs::exists(fs::symlink_status(Socket()))) << "the socket goes with the listening";
    EXPECT_FALSE(TSocketClient(Socket()).connected);
}

TEST_F(QtInstancesTest, ABadRequestIsAnsweredZeroAndTheConnectionClosed)
{
    ASSERT_TRUE(instances.Listen(host));
    std::string overlong = EncodeInstanceRequest(irOpenFile, std::string(kMaxHandedOverPath + 1, 'a'));
    std::string unknownCode = EncodeInstanceRequest(irActivate);
    unknownCode[0] = char(kLastInstanceRequest + 1);
    for (const std::string& request : { overlong, unknownCode }) {
        AsAnotherProcess([&] {
            TSocketClient client(Socket());
            ASSERT_TRUE(client.connected);
            client.Write(request);
            EXPECT_EQ(client.Answer(), 0);
            EXPECT_TRUE(client.ClosedByPeer());
        });
    }
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(QtInstancesTest, ConnectionsBeyondThoseServedAtOnceWaitTheirTurn)
{
    ASSERT_TRUE(instances.Listen(host));
    AsAnotherProcess([&] {
        std::vector<std::unique_ptr<TSocketClient>> idle;
        // Each of them taken in by the instance: it answers them.
        for (size_t i = 0; i < TQtInstances::kMaxConnections; ++i) {
            idle.push_back(std::make_unique<TSocketClient>(Socket()));
            ASSERT_TRUE(idle.back()->connected);
            idle.back()->Write(EncodeInstanceRequest(irWillTakeFiles));
            ASSERT_EQ(idle.back()->Answer(), 1);
        }
        TSocketClient late(Socket());
        ASSERT_TRUE(late.connected) << "the listening queue holds it";
        late.Write(EncodeInstanceRequest(irWillTakeFiles));
        EXPECT_FALSE(late.Answer(300ms).has_value()) << "not served while every place is taken";
        idle.front()->Close();
        EXPECT_EQ(late.Answer(), 1) << "served once a place is free";
        // The instance still answers the connections it held all along.
        idle.back()->Write(EncodeInstanceRequest(irWillTakeFiles));
        EXPECT_EQ(idle.back()->Answer(), 1);
    });
}

} // namespace
} // namespace vel
