// The workers that use an admitted device: queue passes on the command channel, requests and
// listing refreshes on the back-channel.
#include "protocol/DeviceNotifier.h"
#include "protocol/SyncSession.h"

void CSyncSession::StartTransfer()
{
    m_workers.Start([this] { PumpQueue(); });
}

void CSyncSession::PumpQueue()
{
    std::shared_ptr<CSocket> socket;
    {
        std::lock_guard lock(m_link.m_lock);
        if (!m_link.m_inboundConnection || !m_link.m_inboundConnection->socket)
            return;
        m_link.m_sendAgain = true;
        // A pass is running: it makes one more pass for us.
        if (m_link.m_inboundConnection->state == kConnectionSending)
            return;
        m_link.m_inboundConnection->state = kConnectionSending;
        socket = m_link.m_inboundConnection->socket;
    }
    bool failed = false;
    std::lock_guard command(m_commandLock);
    for (;;) {
        {
            // Checking for more work and leaving the sending state are one step, so that a
            // request made just as the pass ends is never lost.
            std::lock_guard lock(m_link.m_lock);
            if (failed || !m_link.m_sendAgain || m_link.m_stopListener) {
                if (m_link.m_inboundConnection)
                    m_link.m_inboundConnection->state = kConnectionIdle;
                break;
            }
            m_link.m_sendAgain = false;
        }
        failed = SendQueue(*socket) == Outcome::kFailed;
    }
    if (failed)
        m_link.CloseConnections();
}

bool CSyncSession::StartRequest(RequestKind kind, const QString& first, const QString& second)
{
    if (m_requestRunning.exchange(true))
        return false;
    const bool started = m_workers.Start([this, kind, first, second] {
        (void)RunRequest(kind, first, second);
        m_requestRunning = false;
        if (IDeviceNotifier* device = Device())
            device->OnRequestDone();
    });
    if (!started)
        m_requestRunning = false;
    return started;
}

Outcome CSyncSession::RunRequest(RequestKind kind, const QString& first, const QString& second)
{
    std::shared_ptr<CSocket> back;
    {
        std::lock_guard lock(m_link.m_lock);
        if (!m_link.m_inboundConnection || !m_link.m_outboundConnection ||
            !m_link.m_inboundConnection->socket)
            return Outcome::kFailed;
        back = m_link.m_outboundConnection->socket;
    }
    if (!back)
        return Outcome::kFailed;
    std::lock_guard channel(m_backChannelLock);
    Outcome result = Outcome::kFailed;
    switch (kind) {
    case kRequestDownload:
        result = ReceiveFromDevice(*back, first, second);
        break;
    case kRequestContacts:
        result = RequestContacts(*back, first);
        break;
    case kRequestDelete:
        result = RequestDelete(*back, first);
        break;
    }
    if (result == Outcome::kFailed)
        m_link.CloseConnections();
    return result;
}

void CSyncSession::StartRefresh()
{
    if (m_refreshRunning.exchange(true))
        return;
    if (!m_workers.Start([this] {
            RefreshDeviceFiles();
            m_refreshRunning = false;
        }))
        m_refreshRunning = false;
}

void CSyncSession::RefreshDeviceFiles()
{
    if (const std::shared_ptr<CSocket> back = m_link.OutboundSocket()) {
        // A request owns the back-channel until it is done; this tick is simply skipped.
        std::unique_lock channel(m_backChannelLock, std::try_to_lock);
        if (!channel.owns_lock())
            return;
        RequestDeviceFiles(*back);
        m_listingCleared = false;
        return;
    }
    if (!m_listingCleared.exchange(true))
        ClearListing();
}
