/*
 * Lets running instances of the program find each other and pass requests through files in a
 * shared folder. Each instance holds a lock file named after its process id, and one that listens
 * also has a socket file with the same id. A socket whose lock can be taken counts as left by a
 * dead instance and is deleted, so Register has to come before Listen, and the lock has to outlast
 * the socket. Requests go out through the peers the directory hands out and come in through the
 * server, which passes them to the host.
 */
#include "services/ui/QtInstances.h"

#include "services/startup/ProgramTrace.h"

#include <QLocalSocket>
#include <QThread>
#include <sys/socket.h>
#include <unistd.h>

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

// The returned lock is not yet taken; destroying a QLockFile that is held unlocks it and removes
// its file, which is how the owners here release theirs.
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
    // Without this check std::stol would read "12abc" as 12 and accept a sign.
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stol(digits);
}

// Takes over the lock of an instance that is gone (its owner died) and removes it with the
// instance's socket; true when it was stale, false when its instance still runs.
bool RemoveIfStale(const fs::path& folder, long pid)
{
    auto probe = MakeLock(TQtInstances::LockPath(folder, pid));
    // A wait of 0 makes this a pure test: it fails at once while the owner lives and succeeds when
    // the owner is dead or there is no lock file.
    if (!probe->tryLock(0))
        return false;
    probe->unlock();
    std::error_code ec;
    fs::remove(TQtInstances::SocketPath(folder, pid), ec);
    Trace("stale lock of instance " + std::to_string(pid) + " taken over and removed");
    return true;
}

class TQtInstancePeer final : public IInstancePeer {
public:
    explicit TQtInstancePeer(fs::path socket)
        : socket_(std::move(socket))
    {
    }

    // Blocks the caller until the answer is there or a step times out; nullopt stands for each
    // failure on the way, whether in connecting, the user check, writing or reading.
    std::optional<int32_t> Send(uint8_t code, std::string_view path) override
    {
        QLocalSocket socket;
        socket.connectToServer(QtInstancesToQString(socket_));
        // The user check comes before the write, so the path is not sent to a process of another
        // user.
        if (!socket.waitForConnected(kConnectTimeoutMs) || !PeerIsThisUser(socket.socketDescriptor()))
            return std::nullopt;
        const std::string request = EncodeInstanceRequest(code, path);
        socket.write(request.data(), qint64(request.size()));
        if (!socket.waitForBytesWritten(kAnswerTimeoutMs))
            return std::nullopt;
        std::string answer;
        // The four bytes of an answer may arrive in pieces. Bytes already buffered are read first,
        // since waitForReadyRead waits for new data. The timeout applies to each wait, not to the
        // whole answer.
        while (answer.size() < 4) {
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kAnswerTimeoutMs))
                return std::nullopt;
            answer += socket.readAll().toStdString();
        }
        return DecodeInstanceAnswer(answer);
    }

private:
    fs::path socket_;
};

} // namespace

// Asks the kernel for the credentials of the other end, which that process cannot choose itself,
// and compares its user id with our effective one. A failed query counts as another user.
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

// Goes by socket files rather than locks, since only an instance with a socket can be asked. An
// unreadable or absent folder ends the loop through `ec` and gives an empty list instead of an
// exception.
std::vector<std::unique_ptr<IInstancePeer>> TQtInstanceDirectory::OtherInstances()
{
    std::vector<std::unique_ptr<IInstancePeer>> peers;
    std::error_code ec;
    const long self = long(::getpid());
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = PidOfInstanceFile(it->path(), kSocketSuffix);
        // Skipping our own id keeps an instance from sending a request to itself.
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
    // Dropping the lock object after a timeout keeps the rule that handOverLock_ is set only while
    // the lock is held.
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
    // The socket goes before the lock. In the other order another instance could take the free
    // lock as a sign of death and delete a socket still in use.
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

// Returns true when at least one other instance holds its lock. Failing to take our own lock is
// only traced and does not change the answer.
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
    // The ids were gathered first, so the files removed here do not disturb the walk through the
    // folder.
    for (long pid : others) {
        if (!RemoveIfStale(folder_, pid))
            another = true;
    }
    lock_ = MakeLock(LockPath(folder_, self));
    if (!lock_->tryLock(0))
        Trace("this instance's lock could not be taken");
    return another;
}

// The host is kept as a bare pointer and must live until StopListening. False means the socket
// could not be opened.
bool TQtInstances::Listen(IInstanceHost& host)
{
    host_ = &host;
    const QString path = QtInstancesToQString(SocketPath(folder_, long(::getpid())));
    // A socket file left by a dead process that had the same id would make listen() fail.
    QLocalServer::removeServer(path);
    server_ = std::make_unique<QLocalServer>();
    // The access option takes effect only when set before listen().
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &TQtInstances::OnNewConnection);
    if (server_->listen(path))
        return true;
    server_.reset();
    return false;
}

void TQtInstances::OnNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = server_ ? server_->nextPendingConnection() : nullptr) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        // The buffer is shared with the handler and lives as long as its connection to the socket,
        // so a request that arrives in parts is put together across calls.
        auto buffer = std::make_shared<std::string>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll().toStdString();
            // One read may hold several requests; each is cut off the front and answered in order,
            // and an incomplete rest stays for the next read.
            while (const std::optional<TDecodedRequest> request = DecodeInstanceRequest(*buffer)) {
                buffer->erase(0, request->consumed);
                const bool bad = request->code == kBadRequest;
                const int32_t answer
                    = bad || !host_ ? 0 : AnswerInstanceRequest(request->code, request->path, *host_);
                const std::string reply = EncodeInstanceAnswer(answer);
                socket->write(reply.data(), qint64(reply.size()));
                if (bad) {
                    // Unlike abort(), this sends the pending reply of 0 before it closes.
                    socket->disconnectFromServer();
                    return;
                }
            }
        });
    }
}

void TQtInstances::StopListening()
{
    // Makes a call without a listening server harmless, as when the destructor runs after an
    // explicit stop.
    if (!server_)
        return;
    // The path is read now because the removal below needs it after the server object is gone.
    const QString path = server_->fullServerName();
    server_->close();
    server_.reset();
    QLocalServer::removeServer(path);
    host_ = nullptr;
}

void TQtInstances::Unregister()
{
    lock_.reset(); // unlocks and removes the file
}

} // namespace vel
