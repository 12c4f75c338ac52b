#include "LinkState.h"

#include "protocol/CommandWords.h"

std::mutex g_linkLock;
CDeviceConnection* g_inboundConnection = nullptr;
CDeviceConnection* g_outboundConnection = nullptr;
std::atomic<bool> g_stopListener{false};
std::atomic<bool> g_sendAgain{false};
std::atomic<bool> g_lossReported{false};

CConnectionList& g_inboundConnections()
{
    static CConnectionList list;
    return list;
}

CConnectionList& g_outboundConnections()
{
    static CConnectionList list;
    return list;
}

std::shared_ptr<CSocket> InboundSocket()
{
    std::lock_guard lock(g_linkLock);
    return g_inboundConnection ? g_inboundConnection->socket : nullptr;
}

std::shared_ptr<CSocket> OutboundSocket()
{
    std::lock_guard lock(g_linkLock);
    return g_outboundConnection ? g_outboundConnection->socket : nullptr;
}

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

void CloseConnections()
{
    std::lock_guard lock(g_linkLock);
    CloseCurrent(g_inboundConnection, g_inboundConnections());
    CloseCurrent(g_outboundConnection, g_outboundConnections());
}

void EndConnections()
{
    g_stopListener = true;
    for (const auto& socket : {InboundSocket(), OutboundSocket()}) {
        if (socket)
            socket->Send(Wire::kEndConnection);
    }
    CloseConnections();
}

void CloseAllConnections()
{
    std::lock_guard lock(g_linkLock);
    g_inboundConnection = nullptr;
    g_outboundConnection = nullptr;
    g_inboundConnections().CloseAll();
    g_outboundConnections().CloseAll();
}
