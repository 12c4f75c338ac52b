#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <atomic>
#include <chrono>
#include <mutex>

// An owned IPv4 TCP socket with a bounded wait on every receive.
//
// Shutdown() may be called from any thread while another thread is blocked in Receive() or
// Accept() on the same socket: it wakes that thread without closing the descriptor, so the
// number cannot be reused under its feet. The descriptor is closed by the destructor only.
class CSocket final
{
public:
    using Millis = std::chrono::milliseconds;
    static constexpr Millis kDefaultTimeout{30000};

    CSocket() = default;
    explicit CSocket(int fd);
    ~CSocket();
    CSocket(CSocket&& other) noexcept;
    CSocket& operator=(CSocket&& other) noexcept;
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // Binds and listens on address:port ("" or "0.0.0.0" for any address; port 0 picks one).
    static CSocket ListenOn(const QByteArray& address, quint16 port);
    // Connects to a dotted IPv4 address within the timeout; an invalid socket on failure.
    // A set stop flag ends the wait early (checked every 50 ms).
    static CSocket ConnectTo(const QByteArray& address, quint16 port, Millis timeout,
                             const QByteArray& localAddress = {},
                             const std::atomic<bool>* stop = nullptr);

    // Waits for a connection (at most the timeout, or for ever when it is zero); an invalid
    // socket on failure, on timeout and after Shutdown().
    CSocket Accept(QByteArray* peerAddress = nullptr, quint16* peerPort = nullptr,
                   Millis timeout = Millis{0}) const;

    bool IsValid() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    quint16 LocalPort() const;
    QByteArray PeerAddress() const;

    // The longest any single receive waits for its first byte, the longest ReceiveExactly()
    // takes in all, and the longest a send waits for room.
    void SetTimeout(Millis timeout);
    Millis Timeout() const { return Millis{m_timeout.load()}; }

    // Sends every byte (one send call unless the kernel takes less). Returns the size, or -1
    // (also when the peer took nothing for the timeout).
    qint64 Send(QByteArrayView data) const;
    // One receive of at most max bytes: the count, 0 when the peer closed, -1 on error or
    // when nothing arrived within the timeout.
    qint64 Receive(char* buffer, qint64 max) const;
    // Receives exactly n bytes, continuing after short receipts, within one deadline: n, 0
    // when the peer closed first, -1 on error or timeout. Bytes already read stay in buffer.
    qint64 ReceiveExactly(char* buffer, qint64 n) const;

    // Reads and drops, without waiting, whatever has already arrived. False when more than max
    // bytes were waiting (what is left stays unread).
    bool DiscardPending(qint64 max) const;

    // Wakes any thread blocked on this socket; later sends and receives fail at once.
    void Shutdown() const;

    // One exchange at a time on a connection: whoever runs one holds this for its length, so
    // that two devices' exchanges never wait for each other. Not moved with the descriptor
    // (a socket is moved only before anyone exchanges on it).
    std::mutex& ExchangeLock() const { return m_exchangeLock; }

private:
    int m_fd = -1;
    std::atomic<qint64> m_timeout{kDefaultTimeout.count()};
    mutable std::mutex m_exchangeLock;
};
