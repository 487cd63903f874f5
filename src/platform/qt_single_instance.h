// One running copy per program directory: a lock file in the directory decides which copy
// runs; a later copy asks the running one, through a local socket, to bring its window to
// the front, and then ends.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;
class QLockFile;

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const std::string& programDir);
    ~SingleInstance() override;

    // True when this copy now holds the lock (no other copy runs).
    bool TryLock();
    // After a refused TryLock: true when another copy holds the lock, false when the lock
    // file could not be made at all (a directory that cannot be written).
    bool HeldByAnotherCopy() const;
    // Starts listening for later copies; onRaise runs for each request.
    bool Listen(std::function<void()> onRaise);
    // Asks the running copy to raise its window; false when it could not be reached.
    bool AskRunningCopyToRaise(int timeoutMs = 3000);

    // The local socket name for a program directory.
    static QString ServerName(const std::string& programDir);

private:
    std::string dir_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    std::function<void()> onRaise_;
};
