#include "app/SingleInstance.h"

#include "app/WindowActivation.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbrel {

namespace {

// "come-forward", optionally a space and the later start's activation
// token, then a line feed.
constexpr char kRequest[] = "come-forward";
constexpr char kAnswer[] = "ok\n";
constexpr qint64 kMaxRequestLength = 600;

QString SocketPath(const QString& folder) {
    return folder + QStringLiteral("/instance.sock");
}

// Only a client running as this user may ask anything of the instance.
bool PeerIsThisUser(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
}

} // namespace

QString InstanceFolder(const std::string& tempFolder) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return QString::fromStdString(tempFolder);
    const QString folder = QString::fromLocal8Bit(runtime) + QStringLiteral("/nimbrel");
    const QByteArray path = QFile::encodeName(folder);
    mkdir(path.constData(), 0700);
    // Whoever owns or may write into the folder can remove the lock and the
    // socket and so run a second instance beside ours: only a real folder of
    // this user that nobody else may enter will do.
    struct stat info {};
    if (lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
        (info.st_mode & 077) == 0)
        return folder;
    std::fprintf(stderr, "nimbrel: %s is not a folder only this user may use; the guard uses %s\n",
                 path.constData(), tempFolder.c_str());
    return QString::fromStdString(tempFolder);
}

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(folder), m_lock(folder + QStringLiteral("/instance.lock")) {
    // Only a lock whose process is gone counts as stale, however old it is.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

bool SingleInstance::Claim() {
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() == QLockFile::LockFailedError)
            return false;
        std::fprintf(stderr, "nimbrel: cannot make the single-instance lock in %s; running unguarded\n",
                     qPrintable(m_folder));
        return true;
    }
    const QString path = SocketPath(m_folder);
    // The lock is ours, so a socket file left here is from a process that died.
    QLocalServer::removeServer(path);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        std::fprintf(stderr, "nimbrel: cannot listen on %s: %s\n", qPrintable(path),
                     qPrintable(m_server->errorString()));
        m_server.reset();
        return true;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] { OnConnection(); });
    return true;
}

void SingleInstance::OnConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxRequestLength)
                    socket->abort();
                return;
            }
            const std::optional<QString> token = ParseComeForward(socket->readLine(kMaxRequestLength + 1));
            if (token) {
                socket->write(kAnswer);
                socket->flush();
                emit comeForwardRequested(*token);
            }
            socket->disconnectFromServer();
        });
    }
}

std::optional<QString> ParseComeForward(const QByteArray& line) {
    if (!line.endsWith('\n') || !line.startsWith(kRequest))
        return std::nullopt;
    const QByteArray rest = line.mid(qsizetype(sizeof kRequest) - 1).chopped(1);
    if (rest.isEmpty())
        return QString();
    if (!rest.startsWith(' '))
        return std::nullopt;
    // A request is answered whatever its token: a malformed one is dropped.
    const QString token = QString::fromLatin1(rest.mid(1));
    return IsActivationToken(token) ? token : QString();
}

QByteArray ComeForwardRequest(const QString& activationToken) {
    QByteArray request(kRequest);
    if (IsActivationToken(activationToken))
        request += ' ' + activationToken.toLatin1();
    return request + '\n';
}

bool SingleInstance::AskFirstToComeForward(const QString& activationToken, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // The first process may hold the lock a moment before it listens.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(SocketPath(m_folder));
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
            socket.write(ComeForwardRequest(activationToken));
            if (!socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1))))
                return false;
            while (!socket.canReadLine()) {
                if (!socket.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1))))
                    return false;
            }
            return socket.readLine(16) == kAnswer;
        }
        QThread::msleep(100);
    }
    return false;
}

} // namespace nimbrel
