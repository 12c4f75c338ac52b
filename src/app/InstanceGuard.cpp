#include "InstanceGuard.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace {

// A hand-over is a 32-bit length, then that many bytes of a QDataStream holding the paths; the
// instance answers one byte once it has them.
constexpr quint32 kMaxHandOverBytes = 64u * 1024 * 1024;
constexpr char kReceived = 'K';
constexpr int kHandOverTimeoutMs = 5000;
const QString kName = QStringLiteral("Satchel");

QByteArray Encode(const QStringList& paths)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << paths;
    QByteArray message;
    QDataStream header(&message, QIODevice::WriteOnly);
    header << quint32(body.size());
    return message + body;
}

} // namespace

CInstanceGuard::CInstanceGuard(const QString& folder)
    : m_folder(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                : folder)
{
}

CInstanceGuard::~CInstanceGuard()
{
    Release();
}

QString CInstanceGuard::LockPath() const
{
    return QDir(m_folder).filePath(kName + QStringLiteral(".lock"));
}

QString CInstanceGuard::SocketPath() const
{
    return QDir(m_folder).filePath(kName + QStringLiteral(".socket"));
}

CInstanceGuard::Outcome CInstanceGuard::Claim(const QStringList& paths,
                                              std::chrono::milliseconds timeout)
{
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("no runtime folder to keep the instance lock in");
        return Outcome::Failed;
    }
    m_lock = std::make_unique<QLockFile>(LockPath());
    // A lock is stale only when its process is gone, never because it is old.
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        if (m_lock->tryLock(0)) {
            if (Listen())
                return Outcome::First;
            m_lock->unlock();
            return Outcome::Failed;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            m_error = QStringLiteral("cannot write the instance lock %1").arg(LockPath());
            return Outcome::Failed;
        }
        // Another process holds the lock. It listens once it has started; until then, or
        // while it is ending, the hand-over cannot connect and the lock is tried again.
        if (HandOver(paths, std::chrono::milliseconds(qMin<qint64>(
                                kHandOverTimeoutMs, qMax<qint64>(deadline.remainingTime(), 1)))))
            return Outcome::HandedOver;
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("Satchel is running but does not answer");
            return Outcome::Failed;
        }
        QThread::msleep(50);
    }
}

bool CInstanceGuard::Listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, this process is the only one that may listen: a socket file left by a
    // killed instance is removed.
    QLocalServer::removeServer(SocketPath());
    if (!m_server->listen(SocketPath())) {
        m_error =
            QStringLiteral("cannot listen on %1: %2").arg(SocketPath(), m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &CInstanceGuard::OnConnection);
    return true;
}

bool CInstanceGuard::HandOver(const QStringList& paths, std::chrono::milliseconds timeout)
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    const QDeadlineTimer deadline(timeout);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(Encode(paths));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(qMax<qint64>(deadline.remainingTime(), 1))))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1))))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kReceived;
}

void CInstanceGuard::OnConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadHandOver(socket); });
        // A start that connects and then says nothing is not waited for.
        QTimer::singleShot(kHandOverTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void CInstanceGuard::ReadHandOver(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < qint64(sizeof(quint32)))
        return;
    QDataStream header(socket->peek(sizeof(quint32)));
    quint32 size = 0;
    header >> size;
    if (size > kMaxHandOverBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(sizeof(quint32)) + size)
        return;
    socket->skip(sizeof(quint32));
    QDataStream in(socket->read(size));
    in.setVersion(QDataStream::Qt_6_4);
    QStringList paths;
    in >> paths;
    if (in.status() != QDataStream::Ok) {
        socket->abort();
        return;
    }
    socket->putChar(kReceived);
    socket->flush();
    Q_EMIT HandOverReceived(paths);
}

void CInstanceGuard::StopListening()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
}

void CInstanceGuard::Release()
{
    StopListening();
    if (m_lock)
        m_lock->unlock();
}
