#include "LinkState.h"

namespace {

void CloseCurrent(CDeviceConnection*& current, CConnectionList& list)
{
    if (!current)
        return;
    if (current->socket)
        current->socket->Shutdown();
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

void CLinkState::CloseConnections()
{
    std::lock_guard lock(m_lock);
    CloseCurrent(m_inboundConnection, m_inboundConnections);
    CloseCurrent(m_outboundConnection, m_outboundConnections);
}

void CLinkState::CloseAll()
{
    std::lock_guard lock(m_lock);
    m_inboundConnection = nullptr;
    m_outboundConnection = nullptr;
    m_inboundConnections.CloseAll();
    m_outboundConnections.CloseAll();
}
