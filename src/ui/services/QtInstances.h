// Running instances over Qt: a QLockFile per instance and a Unix-domain socket per main window
// (watched by the event loop), both in the user's private runtime folder. A lock whose owner has
// died (the instance was killed) is stale: the next start removes it with the dead instance's
// socket. Every connection is checked to come from this same user before it is answered, and every
// answer to come from this same user.
#pragma once

#include "services/instance/InstanceHandOver.h"

#include <QLockFile>
#include <QObject>
#include <map>
#include <memory>

class QSocketNotifier;

namespace vel {

class TQtInstanceDirectory final : public IInstanceDirectory {
public:
    explicit TQtInstanceDirectory(fs::path folder);
    std::vector<std::unique_ptr<IInstancePeer>> OtherInstances() override;
    bool LockHandOver(uint64_t waitMs) override;
    void UnlockHandOver() override;
    void Sleep(uint64_t ms) override;

private:
    fs::path folder_;
    std::unique_ptr<QLockFile> handOverLock_;
};

class TQtInstances final : public QObject, public IInstanceRegistry {
    Q_OBJECT
public:
    // `folder` empty: the user's runtime folder.
    explicit TQtInstances(fs::path folder = {});
    ~TQtInstances() override;

    bool Register() override;
    bool Listen(IInstanceHost& host) override;
    void StopListening() override;
    void Unregister() override;
    IInstanceDirectory& Directory() override { return *directory_; }

    // The files of an instance with this process id.
    static fs::path LockPath(const fs::path& folder, long pid);
    static fs::path SocketPath(const fs::path& folder, long pid);

    // Connections answered at once; more wait in the listening queue until one closes.
    static constexpr size_t kMaxConnections = 16;

private:
    struct TConnection;
    void OnNewConnection();
    void OnReadable(int fd);
    void CloseConnection(int fd);
    void DropNotifier(std::unique_ptr<QSocketNotifier> notifier);

    fs::path folder_;
    std::unique_ptr<TQtInstanceDirectory> directory_;
    std::unique_ptr<QLockFile> lock_;
    int listenFd_ = -1;
    fs::path socketPath_;
    std::unique_ptr<QSocketNotifier> listenNotifier_;
    std::map<int, std::unique_ptr<TConnection>> connections_;
    int handlerDepth_ = 0; // > 0 while a notifier's signal runs: notifiers are then deleted later
    IInstanceHost* host_ = nullptr;
};

// True when the other end of a connected local socket runs as this user.
bool PeerIsThisUser(qintptr socketDescriptor);

} // namespace vel
