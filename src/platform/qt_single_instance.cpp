/*
 * Keeps one running copy per program directory. TryLock takes a lock file in that directory. The
 * copy that holds it serves a local socket that only this user can reach, named from the user id
 * and a hash of the directory. A copy refused the lock connects to that socket and sends the
 * one-line raise request. Each connection is read once for that request and then dropped.
 */
#include "platform/qt_single_instance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

namespace {

constexpr char kRaiseRequest[] = "raise\n";

}  // namespace

SingleInstance::SingleInstance(const std::string& programDir) : dir_(programDir) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
}

QString SingleInstance::ServerName(const std::string& programDir) {
    QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(programDir), QCryptographicHash::Sha1).toHex();
    // The first 16 hex digits of the directory's SHA-1 keep the name short but distinct per
    // directory, and the user id keeps different users' copies apart.
    return QStringLiteral("zelnora-%1-%2").arg(static_cast<qulonglong>(getuid())).arg(QString::fromLatin1(digest.left(16)));
}

bool SingleInstance::TryLock() {
    lock_ = std::make_unique<QLockFile>(QString::fromStdString(dir_ + "/zel.lock"));
    lock_->setStaleLockTime(0);  // a lock is stale only when its holder is gone
    return lock_->tryLock(0);
}

bool SingleInstance::HeldByAnotherCopy() const { return lock_ && lock_->error() == QLockFile::LockFailedError; }

bool SingleInstance::Listen(std::function<void()> onRaise) {
    onRaise_ = std::move(onRaise);
    const QString name = ServerName(dir_);
    QLocalServer::removeServer(name);  // a socket left by a copy that was killed
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // Drains every pending connection, since one newConnection signal can stand for several
        // clients.
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                // Only the one request is understood; anything else is dropped.
                const QByteArray line = s->readLine(64);
                if (line == kRaiseRequest && onRaise_) onRaise_();
                s->disconnectFromServer();
            });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    return server_->listen(name);
}

bool SingleInstance::AskRunningCopyToRaise(int timeoutMs) {
    // The running copy may still be starting: it takes the lock before it listens.
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(ServerName(dir_));
        // A server that is not listening yet fails the connect, so the loop retries every 50 ms
        // until the deadline, each attempt waiting up to 200 ms.
        if (socket.waitForConnected(200)) {
            socket.write(kRaiseRequest);
            bool sent = socket.waitForBytesWritten(1000);
            socket.waitForDisconnected(500);
            return sent;
        }
        QThread::msleep(50);
    }
    return false;
}
