#include "SyncSession.h"

#include "protocol/Codec.h"
#include "protocol/CommandWords.h"
#include "protocol/DesktopNotifier.h"
#include "protocol/DeviceNames.h"
#include "protocol/DeviceNotifier.h"
#include "store/PasswordStore.h"
#include "store/QueueRestore.h"

#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <thread>

CSyncSession::CSyncSession(const CLinkConfig& config, CPasswordStore& passwords,
                           IDesktopNotifier* desktop)
    : m_config(config), m_passwords(passwords), m_desktop(desktop), m_queue(&Codec::DeviceName),
      m_channel(desktop)
{
    WatchQueuedNames();
}

CSyncSession::CSyncSession(const CLinkConfig& config, CPasswordStore& passwords,
                           IDesktopNotifier* desktop, const QString& catalogPath)
    : m_config(config), m_passwords(passwords), m_desktop(desktop), m_catalogue(catalogPath),
      m_queue(&Codec::DeviceName), m_channel(desktop)
{
    WatchQueuedNames();
}

CSyncSession::~CSyncSession()
{
    m_link.m_stopListener = true;
    // Wake every thread that may be blocked: the listener in accept, admissions in their
    // password exchange, passes and requests on the two channels.
    m_listenSocket.Shutdown();
    {
        std::lock_guard lock(m_pendingLock);
        for (const auto& socket : m_pendingSockets)
            socket->Shutdown();
    }
    m_pendingEnded.notify_all();
    EndConnections();
    m_link.CloseAll();
    m_workers.Close();
    m_registration.Release();
}

bool CSyncSession::StartLink()
{
    if (m_listenSocket.IsValid())
        return true;
    const auto advertise = [this](quint16 port) {
        return m_registration.RegisterService(
            port,
            [this](const QString& text) {
                if (m_desktop)
                    m_desktop->OnRegistrationError(text);
            },
            m_config.registrationReplyTimeout);
    };
    // With a known port the advertisement comes first, so that nothing ever listens when
    // nobody can find us; a port picked by the system is only known once bound.
    const bool portKnown = m_config.listenPort != 0;
    if (m_config.advertise && portKnown && !advertise(m_config.listenPort))
        return false;
    m_listenSocket = CSocket::ListenOn(m_config.listenAddress, m_config.listenPort);
    if (!m_listenSocket.IsValid()) {
        m_registration.Release();
        return false;
    }
    m_listenPort = m_listenSocket.LocalPort();
    if (m_config.advertise && !portKnown && !advertise(m_listenPort.load())) {
        m_listenSocket = CSocket();
        m_listenPort = 0;
        return false;
    }
    return m_workers.Start([this] { ListenerThread(); });
}

void CSyncSession::RestoreQueue()
{
    m_restoring = true;
    ::RestoreQueue(m_catalogue, m_queue);
    m_restoring = false;
}

void CSyncSession::WatchQueuedNames()
{
    // Direct: told on the thread that queued the item, whichever it is.
    QObject::connect(
        &m_queue, &CTransferQueue::EntryAdded, &m_queue,
        [this](const QString& path) {
            if (!m_desktop || m_restoring)
                return;
            // A folder's tree is walked on a worker, away from the window's thread.
            if (QFileInfo(path).isDir())
                m_workers.Start([this, path] { ReportNameChanges(path); });
            else
                ReportNameChanges(path);
        },
        Qt::DirectConnection);
}

void CSyncSession::ReportNameChanges(const QString& path)
{
    // Enough for a person to see what happens; a tree of thousands of odd names says no more.
    constexpr qsizetype kMostChanges = 1000;
    QStringList originals;
    QStringList sentAs;
    for (const DeviceNames::CNameChange& change :
         DeviceNames::Changes(path, kMostChanges, &m_link.m_stopListener)) {
        originals.append(change.original);
        sentAs.append(change.sentAs);
    }
    if (!originals.isEmpty() && !m_link.m_stopListener)
        m_desktop->OnNamesReplaced(originals, sentAs);
}

bool CSyncSession::SaveQueue()
{
    const QStringList entries = m_queue.Entries();
    const bool saved = m_catalogue.SaveQueue(entries);
    m_catalogue.DeleteMailFiles(entries);
    return saved;
}

void CSyncSession::RemoveQueued(const QString& path)
{
    if (m_queue.Remove(path))
        m_channel.CancelEntry(path);
}

bool CSyncSession::SendWord(const CSocket& socket, QByteArrayView word)
{
    return socket.Send(word) == word.size();
}

bool CSyncSession::RecvAck(const CSocket& socket)
{
    char ack[Wire::kAckSize];
    return socket.ReceiveExactly(ack, Wire::kAckSize) == Wire::kAckSize;
}

qint64 CSyncSession::RecvReply(const CSocket& socket, QByteArray& reply, qsizetype max)
{
    reply.resize(max);
    const qint64 n = socket.Receive(reply.data(), max);
    reply.resize(n > 0 ? qsizetype(n) : 0);
    return n;
}

qint64 CSyncSession::RecvWord(const CSocket& socket, QByteArray& reply, qsizetype max,
                              std::initializer_list<QByteArrayView> words)
{
    const qint64 n = RecvReply(socket, reply, max);
    if (n <= 0)
        return n;
    for (;;) {
        qsizetype missing = 0;
        for (const QByteArrayView word : words) {
            if (word.size() > reply.size() && word.startsWith(reply))
                missing = std::max(missing, word.size() - reply.size());
        }
        missing = std::min(missing, max - reply.size());
        if (missing <= 0)
            return reply.size();
        QByteArray more(missing, Qt::Uninitialized);
        const qint64 got = socket.Receive(more.data(), missing);
        if (got <= 0)
            return reply.size();
        reply.append(more.constData(), got);
    }
}

bool CSyncSession::DropUnasked(const CSocket& socket)
{
    // More than a whole chunk sent unasked is no stray remainder of a message.
    constexpr qint64 kMostUnasked = 16 * Wire::kChunkSize;
    return socket.DiscardPending(kMostUnasked);
}

bool CSyncSession::SendAndAck(const CSocket& socket, QByteArrayView word)
{
    return SendWord(socket, word) && RecvAck(socket);
}

Outcome CSyncSession::CheckPassword(const CSocket& socket)
{
    if (!DropUnasked(socket) || !SendAndAck(socket, Wire::kUserPassword))
        return Outcome::kFailed;
    // Read afresh for every exchange, so that a new password applies at the next transfer.
    const QString password = m_passwords.GetActivePassword();
    const QByteArray word =
        password.isEmpty() ? Wire::kNoPassword.toByteArray() : Codec::ToAnsi(password);
    if (!SendWord(socket, word))
        return Outcome::kFailed;
    QByteArray verdict;
    RecvWord(socket, verdict, Wire::kVerdictSize, {Wire::kValid, Wire::kInvalid});
    if (verdict == Wire::kValid)
        return Outcome::kDone;
    if (verdict != Wire::kInvalid)
        return Outcome::kFailed;
    if (IDeviceNotifier* device = Device())
        device->OnLinkError(IDeviceNotifier::kPasswordMismatch);
    return Outcome::kRefused;
}

void CSyncSession::EndConnections()
{
    // With the stop flag set, every worker ends at its next message boundary: a pass after
    // the entry it is sending ("EndFiles" closes it), a request or refresh before it starts.
    // A channel whose exchange ends within the grace period is between exchanges and is told
    // "EndConnection"; on one still inside an exchange (in the middle of a body, or waiting on
    // a silent device) the word would be read as part of it, so that channel is just closed.
    constexpr std::chrono::milliseconds kGrace{500};
    m_link.m_stopListener = true;
    const auto deadline = std::chrono::steady_clock::now() + kGrace;
    for (const auto& socket : {m_link.InboundSocket(), m_link.OutboundSocket()}) {
        if (!socket)
            continue;
        // Polled rather than a timed lock: the timed lock's clock-based wait is one that
        // ThreadSanitizer cannot see, and shutdown is no place for a finer wait than this.
        std::unique_lock exchange(socket->ExchangeLock(), std::defer_lock);
        while (!exchange.try_lock() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (exchange.owns_lock())
            socket->Send(Wire::kEndConnection);
        else
            socket->Shutdown();
    }
    m_link.CloseConnections();
}

void CSyncSession::ReportLoss(CLinkState::Standing used)
{
    if (used != CLinkState::Standing::kCurrent)
        return;
    if (m_link.m_lossReported.exchange(true))
        return;
    if (IDeviceNotifier* device = Device())
        device->OnLinkError(IDeviceNotifier::kConnectionLost);
}

void CSyncSession::ClearListing()
{
    m_catalogue.ClearCategories();
    if (IDeviceNotifier* device = Device()) {
        device->RefreshFileList();
        device->SetHeaderText(QString());
    }
}
