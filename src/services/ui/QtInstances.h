// Running instances over Qt: a QLockFile per instance and a QLocalServer per main window, both in
// the user's private runtime folder. A lock whose owner has died (the instance was killed) is stale:
// the next start removes it with the dead instance's socket. Every connection is checked to come
// from this same user before it is answered, and every answer to come from this same user.
#pragma once

#include "services/instance/InstanceHandOver.h"

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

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

private:
    void OnNewConnection();

    fs::path folder_;
    std::unique_ptr<TQtInstanceDirectory> directory_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    IInstanceHost* host_ = nullptr;
};

// True when the other end of a connected local socket runs as this user.
bool PeerIsThisUser(qintptr socketDescriptor);

} // namespace vel
