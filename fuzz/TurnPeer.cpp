#include "TurnPeer.h"

#include <array>

CTurnPeer::CTurnPeer(CSocket connection, QList<QByteArray> turns, Millis turnWait, Millis budget)
    : m_connection(std::move(connection)), m_turns(std::move(turns))
{
    m_thread = std::thread([this, turnWait, budget] { Play(turnWait, budget); });
}

CTurnPeer::~CTurnPeer()
{
    // Shutdown() is safe while the thread sits in a receive or a send on the same socket.
    m_connection.Shutdown();
    m_thread.join();
}

CSocket CTurnPeer::ConnectPair(CSocket* deviceEnd)
{
    // One listener for the whole run; each conversation gets a fresh connection from it.
    static const CSocket listener = CSocket::ListenOn("127.0.0.1", 0);
    const Millis wait{2000};
    CSocket desktop = CSocket::ConnectTo("127.0.0.1", listener.LocalPort(), wait);
    *deviceEnd = desktop.IsValid() ? listener.Accept(nullptr, nullptr, wait) : CSocket();
    if (!deviceEnd->IsValid())
        return {};
    return desktop;
}

void CTurnPeer::Play(Millis turnWait, Millis budget)
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    m_connection.SetTimeout(turnWait);
    std::array<char, 8192> heard;
    for (const QByteArray& turn : m_turns) {
        // 0: the desktop hung up; -1: it had nothing to say within the wait.
        if (m_connection.Receive(heard.data(), qint64(heard.size())) == 0)
            return;
        if (std::chrono::steady_clock::now() > deadline || m_connection.Send(turn) != turn.size())
            break;
    }
    m_connection.Shutdown();
}
