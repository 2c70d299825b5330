#include "ui/services/QtInstances.h"

#include "services/startup/ProgramTrace.h"

#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace vel {

namespace {

constexpr std::string_view kLockPrefix = "instance-";
constexpr std::string_view kLockSuffix = ".lock";
constexpr std::string_view kSocketSuffix = ".sock";
constexpr std::string_view kHandOverLockName = "handover.lock";
constexpr int kConnectTimeoutMs = 500;
// A running instance answers at once; one that takes longer is busy and treated as not answering.
constexpr int kAnswerTimeoutMs = 2000;

QString QtInstancesToQString(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

std::unique_ptr<QLockFile> MakeLock(const fs::path& path)
{
    auto lock = std::make_unique<QLockFile>(QtInstancesToQString(path));
    // Only a dead owner makes a lock stale, never its age: an instance may run for weeks.
    lock->setStaleLockTime(0);
    return lock;
}

// The process id in an instance file's name ("instance-<pid>.lock" or ".sock"), 0 when none.
long PidOfInstanceFile(const fs::path& file, std::string_view suffix)
{
    const std::string name = file.filename().string();
    if (name.rfind(kLockPrefix, 0) != 0 || name.size() <= kLockPrefix.size() + suffix.size()
        || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string digits
        = name.substr(kLockPrefix.size(), name.size() - kLockPrefix.size() - suffix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stol(digits);
}

// Takes over the lock of an instance that is gone (its owner died) and removes it with the
// instance's socket; true when it was stale, false when its instance still runs.
bool RemoveIfStale(const fs::path& folder, long pid)
{
    auto probe = MakeLock(TQtInstances::LockPath(folder, pid));
    if (!probe->tryLock(0))
        return false;
    probe->unlock();
    std::error_code ec;
    fs::remove(TQtInstances::SocketPath(folder, pid), ec);
    Trace("stale lock of instance " + std::to_string(pid) + " taken over and removed");
    return true;
}

// The address of a socket file; false when the path does not fit (it is never cut short into the
// name of some other socket).
bool MakeAddress(const fs::path& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    const std::string& name = path.native();
    if (name.empty() || name.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.data(), name.size());
    return true;
}

// A file descriptor closed when it goes out of scope.
class TFd {
public:
    explicit TFd(int fd)
        : fd_(fd)
    {
    }
    ~TFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

using TClock = std::chrono::steady_clock;

// Waits until the socket is ready for `events` or the deadline passes; true when ready.
bool WaitReady(int fd, short events, TClock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
        if (left.count() < 0)
            return false;
        pollfd entry { fd, events, 0 };
        const int ready = ::poll(&entry, 1, int(left.count()));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

class TQtInstancePeer final : public IInstancePeer {
public:
    explicit TQtInstancePeer(fs::path socket)
        : socket_(std::move(socket))
    {
    }

    std::optional<int32_t> Send(uint8_t code, std::string_view path) override
    {
        sockaddr_un address;
        if (!MakeAddress(socket_, address))
            return std::nullopt;
        TFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (fd.Get() < 0 || !Connect(fd.Get(), address) || !PeerIsThisUser(fd.Get()))
            return std::nullopt;
        const std::string request = EncodeInstanceRequest(code, path);
        const auto writeDeadline = TClock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
        for (size_t sent = 0; sent < request.size();) {
            const ssize_t n = ::send(fd.Get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += size_t(n);
            else if (n < 0 && errno == EINTR)
                continue;
            else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!WaitReady(fd.Get(), POLLOUT, writeDeadline))
                    return std::nullopt;
            } else
                return std::nullopt;
        }
        const auto readDeadline = TClock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
        char answer[4];
        for (size_t got = 0; got < sizeof(answer);) {
            const ssize_t n = ::recv(fd.Get(), answer + got, sizeof(answer) - got, 0);
            if (n > 0)
                got += size_t(n);
            else if (n < 0 && errno == EINTR)
                continue;
            else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!WaitReady(fd.Get(), POLLIN, readDeadline))
                    return std::nullopt;
            } else
                return std::nullopt; // closed before a whole answer, or an error
        }
        return DecodeInstanceAnswer(std::string_view(answer, sizeof(answer)));
    }

private:
    // Connects within the connect timeout; a listener whose queue is full is tried again meanwhile.
    static bool Connect(int fd, const sockaddr_un& address)
    {
        const auto deadline = TClock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
        for (;;) {
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
                return true;
            if (errno == EINTR)
                continue;
            if (errno == EINPROGRESS) {
                int error = 0;
                socklen_t length = sizeof(error);
                return WaitReady(fd, POLLOUT, deadline)
                    && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
            }
            if (errno != EAGAIN || TClock::now() >= deadline)
                return false;
            QThread::msleep(10);
        }
    }

    fs::path socket_;
};

} // namespace

bool PeerIsThisUser(qintptr socketDescriptor)
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

TQtInstanceDirectory::TQtInstanceDirectory(fs::path folder)
    : folder_(std::move(folder))
{
}

std::vector<std::unique_ptr<IInstancePeer>> TQtInstanceDirectory::OtherInstances()
{
    std::vector<std::unique_ptr<IInstancePeer>> peers;
    std::error_code ec;
    const long self = long(::getpid());
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = PidOfInstanceFile(it->path(), kSocketSuffix);
        if (pid == 0 || pid == self || it->is_symlink())
            continue;
        // A socket left by a killed instance is cleaned away, not asked.
        if (RemoveIfStale(folder_, pid))
            continue;
        peers.push_back(std::make_unique<TQtInstancePeer>(it->path()));
    }
    return peers;
}

bool TQtInstanceDirectory::LockHandOver(uint64_t waitMs)
{
    handOverLock_ = MakeLock(folder_ / kHandOverLockName);
    if (handOverLock_->tryLock(int(waitMs)))
        return true;
    handOverLock_.reset();
    return false;
}

void TQtInstanceDirectory::UnlockHandOver()
{
    handOverLock_.reset(); // unlocks
}

void TQtInstanceDirectory::Sleep(uint64_t ms)
{
    QThread::msleep(ms);
}

TQtInstances::TQtInstances(fs::path folder)
    : folder_(folder.empty() ? InstanceRuntimeFolder() : std::move(folder))
    , directory_(std::make_unique<TQtInstanceDirectory>(folder_))
{
}

TQtInstances::~TQtInstances()
{
    StopListening();
    Unregister();
}

fs::path TQtInstances::LockPath(const fs::path& folder, long pid)
{
    return folder / (std::string(kLockPrefix) + std::to_string(pid) + std::string(kLockSuffix));
}

fs::path TQtInstances::SocketPath(const fs::path& folder, long pid)
{
    return folder / (std::string(kLockPrefix) + std::to_string(pid) + std::string(kSocketSuffix));
}

bool TQtInstances::Register()
{
    const long self = long(::getpid());
    bool another = false;
    std::error_code ec;
    std::vector<long> others;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = PidOfInstanceFile(it->path(), kLockSuffix);
        if (pid != 0 && pid != self)
            others.push_back(pid);
    }
    for (long pid : others) {
        if (!RemoveIfStale(folder_, pid))
            another = true;
    }
    lock_ = MakeLock(LockPath(folder_, self));
    if (!lock_->tryLock(0))
        Trace("this instance's lock could not be taken");
    return another;
}

struct TQtInstances::TConnection {
    std::unique_ptr<QSocketNotifier> notifier;
    std::string buffer;
};

bool TQtInstances::Listen(IInstanceHost& host)
{
    StopListening();
    const fs::path path = SocketPath(folder_, long(::getpid()));
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return false;
    TFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0)
        return false;
    ::unlink(path.c_str()); // a socket left by an earlier process with this id
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return false;
    // The folder is private already; the socket itself is this user's only too.
    if (::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd.Get(), int(kMaxConnections)) != 0) {
        ::unlink(path.c_str());
        return false;
    }
    host_ = &host;
    socketPath_ = path;
    listenFd_ = fd.Release();
    listenNotifier_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
    connect(listenNotifier_.get(), &QSocketNotifier::activated, this, [this] {
        ++handlerDepth_;
        OnNewConnection();
        --handlerDepth_;
    });
    return true;
}

void TQtInstances::OnNewConnection()
{
    while (listenFd_ >= 0 && connections_.size() < kMaxConnections) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // nothing more waiting (or the listener failed: the next connection retries)
        }
        if (!PeerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<TConnection>();
        connection->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(connection->notifier.get(), &QSocketNotifier::activated, this, [this, fd] {
            ++handlerDepth_;
            OnReadable(fd);
            --handlerDepth_;
        });
        connections_.emplace(fd, std::move(connection));
    }
    // Full: the rest wait in the queue until a connection closes.
    if (listenNotifier_ && connections_.size() >= kMaxConnections)
        listenNotifier_->setEnabled(false);
}

void TQtInstances::OnReadable(int fd)
{
    // Reads what has arrived, a bounded piece at a time, and answers every whole request in it. A
    // request's path is bounded, so the buffer never holds more than one request and one piece.
    char piece[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, piece, sizeof(piece), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            CloseConnection(fd); // the sender closed, or the connection failed
            return;
        }
        auto found = connections_.find(fd);
        if (found == connections_.end())
            return;
        found->second->buffer.append(piece, size_t(n));
        while (true) {
            found = connections_.find(fd); // answering may have stopped the listening
            if (found == connections_.end())
                return;
            std::string& buffer = found->second->buffer;
            const std::optional<TDecodedRequest> request = DecodeInstanceRequest(buffer);
            if (!request)
                break;
            buffer.erase(0, request->consumed);
            const bool bad = request->code == kBadRequest;
            const int32_t answer
                = bad || !host_ ? 0 : AnswerInstanceRequest(request->code, request->path, *host_);
            if (!connections_.contains(fd))
                return;
            const std::string reply = EncodeInstanceAnswer(answer);
            // Four bytes into an empty send buffer: a sender that reads nothing is dropped.
            if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT) != ssize_t(reply.size())
                || bad) {
                CloseConnection(fd);
                return;
            }
        }
    }
}

void TQtInstances::DropNotifier(std::unique_ptr<QSocketNotifier> notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    // A notifier whose signal is running is deleted once it has returned.
    if (handlerDepth_ > 0)
        notifier.release()->deleteLater();
}

void TQtInstances::CloseConnection(int fd)
{
    const auto found = connections_.find(fd);
    if (found == connections_.end())
        return;
    DropNotifier(std::move(found->second->notifier));
    connections_.erase(found);
    ::close(fd);
    if (listenNotifier_ && connections_.size() < kMaxConnections && !listenNotifier_->isEnabled()) {
        listenNotifier_->setEnabled(true);
        OnNewConnection(); // those that waited in the queue meanwhile
    }
}

void TQtInstances::StopListening()
{
    DropNotifier(std::move(listenNotifier_));
    while (!connections_.empty())
        CloseConnection(connections_.begin()->first);
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        ::unlink(socketPath_.c_str());
        socketPath_.clear();
    }
    host_ = nullptr;
}

void TQtInstances::Unregister()
{
    lock_.reset(); // unlocks and removes the file
}

} // namespace vel
