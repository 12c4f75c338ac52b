/*
 * Changes the two current connections under m_lock. CloseCurrent shuts down a current socket,
 * drops the record's share, removes the record from its list and clears the pointer. StandingOf
 * and CloseAfterFailure both find the record that holds a socket by comparing pointers, then judge
 * it by the admission number it noted against m_admissions. CloseAll differs from CloseConnections
 * by emptying both lists entirely.
 */
#include "LinkState.h"

namespace {

// Caller holds m_lock; the record is destroyed by the removal, so current is nulled last.
void CloseCurrent(CDeviceConnection*& current, CConnectionList& list)
{
    if (!current)
        return;
    if (current->socket)
        current->socket->Shutdown();
    // Threads holding their own share keep a shut-down descriptor until they let go.
    current->socket.reset();
    list.RemoveByAddress(current);
    current = nullptr;
}

} // namespace

std::shared_ptr<CSocket> CLinkState::InboundSocket() const
{
    std::lock_guard lock(m_lock);
    return m_inboundConnection ? m_inboundConnection->socket : nullptr;
}

std::shared_ptr<CSocket> CLinkState::OutboundSocket() const
{
    std::lock_guard lock(m_lock);
    return m_outboundConnection ? m_outboundConnection->socket : nullptr;
}

bool CLinkState::IsIdle() const
{
    std::lock_guard lock(m_lock);
    return m_inboundConnection && m_outboundConnection &&
           m_inboundConnection->state == kConnectionIdle;
}

CLinkState::Standing CLinkState::StandingOf(const CSocket& used) const
{
    std::lock_guard lock(m_lock);
    for (const CDeviceConnection* current : {m_inboundConnection, m_outboundConnection}) {
        if (current && current->socket.get() == &used)
            return current->admission == m_admissions ? Standing::kCurrent : Standing::kOutlived;
    }
    // With no connection current at all there is nothing newer to keep apart from: a socket
    // that no record holds (an exchange run outside the link) counts as the current one.
    return m_inboundConnection || m_outboundConnection ? Standing::kGone : Standing::kCurrent;
}

void CLinkState::CloseAfterFailure(const CSocket& used)
{
    // Shut down before taking the lock, so used stops even when no record holds it.
    used.Shutdown();
    std::lock_guard lock(m_lock);
    const CDeviceConnection* owner = nullptr;
    for (const CDeviceConnection* current : {m_inboundConnection, m_outboundConnection}) {
        if (current && current->socket.get() == &used)
            owner = current;
    }
    if (!owner)
        return;
    const quint64 admission = owner->admission;
    // If used came from admission 2 and the device reconnected in admission 3, a current record
    // from admission 3 survives and one from admission 2 is closed.
    if (m_inboundConnection && m_inboundConnection->admission <= admission)
        CloseCurrent(m_inboundConnection, m_inboundConnections);
    if (m_outboundConnection && m_outboundConnection->admission <= admission)
        CloseCurrent(m_outboundConnection, m_outboundConnections);
}

void CLinkState::CloseConnections()
{
    std::lock_guard lock(m_lock);
    CloseCurrent(m_inboundConnection, m_inboundConnections);
    CloseCurrent(m_outboundConnection, m_outboundConnections);
}

void CLinkState::CloseAll()
{
    std::lock_guard lock(m_lock);
    // The pointers are nulled first because the lists' CloseAll destroys the records they point
    // to.
    m_inboundConnection = nullptr;
    m_outboundConnection = nullptr;
    m_inboundConnections.CloseAll();
    m_outboundConnections.CloseAll();
}
