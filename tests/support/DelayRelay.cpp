/*
 * Adds latency on loopback: an acceptor thread pairs each incoming connection with a new one to
 * the target, and two pump threads per pair copy bytes one way each, sleeping for the delay before
 * every send. Sockets and threads are kept in lists under m_lock so that the destructor can shut
 * every socket down and join every thread, after first stopping and joining the acceptor so that
 * no pair is added during teardown.
 */
#include "DelayRelay.h"

#include <vector>

namespace {

// Longer than any test waits: the relay itself never gives up on a quiet connection.
constexpr std::chrono::minutes kQuietLimit{10};

} // namespace

CDelayRelay::CDelayRelay(const QByteArray& targetAddress, quint16 targetPort,
                         std::chrono::milliseconds delay, const QByteArray& sourceAddress)
    : m_targetAddress(targetAddress), m_targetPort(targetPort), m_delay(delay),
      m_sourceAddress(sourceAddress), m_listener(CSocket::ListenOn("127.0.0.1", 0))
{
    m_acceptor = std::thread([this] { Accept(); });
}

CDelayRelay::~CDelayRelay()
{
    m_stop = true;
    // Shutting the listener down lets a blocked Accept() return, so the loop can see m_stop and
    // end.
    m_listener.Shutdown();
    m_acceptor.join();
    std::list<std::thread> pumps;
    {
        std::lock_guard lock(m_lock);
        for (const auto& socket : m_sockets)
            socket->Shutdown();
        pumps.swap(m_pumps);
    }
    for (std::thread& pump : pumps)
        pump.join();
}

void CDelayRelay::Accept()
{
    while (!m_stop) {
        CSocket accepted = m_listener.Accept();
        if (!accepted.IsValid())
            continue;
        CSocket onward = CSocket::ConnectTo(m_targetAddress, m_targetPort, std::chrono::seconds(5),
                                            m_sourceAddress);
        if (!onward.IsValid())
            continue;
        // Each socket is shared by both pumps of its pair and by m_sockets, which the destructor
        // walks.
        auto near = std::make_shared<CSocket>(std::move(accepted));
        auto far = std::make_shared<CSocket>(std::move(onward));
        near->SetTimeout(kQuietLimit);
        far->SetTimeout(kQuietLimit);
        std::lock_guard lock(m_lock);
        m_sockets.push_back(near);
        m_sockets.push_back(far);
        m_pumps.emplace_back([this, near, far] { Pump(near, far); });
        m_pumps.emplace_back([this, near, far] { Pump(far, near); });
    }
}

void CDelayRelay::Pump(std::shared_ptr<CSocket> from, std::shared_ptr<CSocket> to)
{
    std::vector<char> buffer(64 * 1024);
    while (!m_stop) {
        const qint64 n = from->Receive(buffer.data(), qint64(buffer.size()));
        if (n <= 0)
            break;
        // The sleep comes once per Receive, whatever its size, and it also holds back every later
        // read in this direction.
        std::this_thread::sleep_for(m_delay);
        if (to->Send(QByteArrayView(buffer.data(), n)) != n)
            break;
    }
    // One side ended: so does the other, as on a real connection.
    to->Shutdown();
    // Shutting down both ends wakes the opposite pump, which is blocked in Receive on this pump's
    // to socket.
    from->Shutdown();
}
