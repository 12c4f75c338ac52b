// The listener and the admission of a device: password, name (first time from an address),
// connect-back, first listing, first queue pass.
#include "protocol/SyncSession.h"

#include <algorithm>
#include <thread>

void CSyncSession::ListenerThread()
{
    while (!m_link.m_stopListener) {
        QByteArray address;
        quint16 port = 0;
        CSocket accepted = m_listenSocket.Accept(&address, &port);
        if (!accepted.IsValid()) {
            if (m_link.m_stopListener)
                break;
            // Out of descriptors or a transient error: do not spin on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        accepted.SetTimeout(m_config.receiveTimeout);
        auto socket = std::make_shared<CSocket>(std::move(accepted));
        // Each connection runs its password exchange on its own worker, so that a peer that
        // never answers cannot keep the next device waiting. A flood of such peers is capped:
        // the longest-waiting one makes room, so a device that arrives in the middle of the
        // flood still gets its exchange (refusing the newcomer would shut it out for as long
        // as the flood lasts). Evicted workers end at once; the hard cap on workers only
        // guards against them not having ended yet.
        if (m_pendingAdmissions.load() >= 2 * m_config.maxPendingAdmissions) {
            socket->Shutdown();
            continue;
        }
        {
            std::lock_guard lock(m_pendingLock);
            if (int(m_pendingSockets.size()) >= m_config.maxPendingAdmissions) {
                m_pendingSockets.front()->Shutdown();
                m_pendingSockets.pop_front();
            }
            m_pendingSockets.push_back(socket);
        }
        ++m_pendingAdmissions;
        const bool started =
            m_workers.Start([this, socket, address, port] { AdmitDevice(socket, address, port); });
        if (!started) {
            --m_pendingAdmissions;
            std::lock_guard lock(m_pendingLock);
            m_pendingSockets.remove(socket);
        }
    }
}

void CSyncSession::AdmitDevice(const std::shared_ptr<CSocket>& socket, const QByteArray& address,
                               quint16 port)
{
    const bool valid = CheckPassword(*socket) == Outcome::kDone;
    bool evicted;
    {
        std::lock_guard lock(m_pendingLock);
        const auto it = std::find(m_pendingSockets.begin(), m_pendingSockets.end(), socket);
        evicted = it == m_pendingSockets.end();
        if (!evicted)
            m_pendingSockets.erase(it);
    }
    --m_pendingAdmissions;
    if (!valid || evicted || m_link.m_stopListener) {
        socket->Shutdown();
        return;
    }

    std::unique_lock admission(m_admissionLock);
    bool known = false;
    {
        std::lock_guard lock(m_link.m_lock);
        if (m_link.m_stopListener) {
            socket->Shutdown();
            return;
        }
        if (CDeviceConnection* record = m_link.m_inboundConnections.FindByAddress(address)) {
            known = true;
            // A device that reconnects from a known address leaves its old socket behind.
            if (record->socket && record->socket != socket)
                record->socket->Shutdown();
            record->socket = socket;
            record->state = kConnectionReady;
            m_link.m_inboundConnection = record;
        }
    }
    if (!known) {
        m_link.m_lossReported = false;
        {
            std::lock_guard command(m_commandLock);
            RequestDeviceName(*socket);
        }
        {
            std::lock_guard lock(m_link.m_lock);
            if (m_link.m_stopListener) {
                socket->Shutdown();
                return;
            }
            auto record = std::make_unique<CDeviceConnection>();
            record->socket = socket;
            record->address = address;
            record->port = port;
            m_link.m_inboundConnection = m_link.m_inboundConnections.Add(std::move(record));
        }
        ConnectBack(address);
    }
    {
        std::lock_guard command(m_commandLock);
        RequestDeviceFiles(*socket);
    }
    admission.unlock();
    PumpQueue();
}

bool CSyncSession::ConnectBack(const QByteArray& address)
{
    // Only ever to the address of the device just admitted.
    CSocket back = CSocket::ConnectTo(address, m_config.devicePort, m_config.connectTimeout, {},
                                      &m_link.m_stopListener);
    if (!back.IsValid())
        return false;
    back.SetTimeout(m_config.receiveTimeout);
    auto socket = std::make_shared<CSocket>(std::move(back));
    std::lock_guard lock(m_link.m_lock);
    if (m_link.m_stopListener) {
        socket->Shutdown();
        return false;
    }
    CDeviceConnection* record = m_link.m_outboundConnections.FindByAddress(address);
    if (!record) {
        auto created = std::make_unique<CDeviceConnection>();
        created->address = address;
        created->port = m_config.devicePort;
        record = m_link.m_outboundConnections.Add(std::move(created));
    } else if (record->socket) {
        record->socket->Shutdown();
    }
    record->socket = socket;
    record->state = kConnectionReady;
    m_link.m_outboundConnection = record;
    return true;
}
