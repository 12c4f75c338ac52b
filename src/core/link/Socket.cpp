#include "Socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

bool FillAddress(const QByteArray& address, quint16 port, sockaddr_in* out)
{
    *out = {};
    out->sin_family = AF_INET;
    out->sin_port = htons(port);
    if (address.isEmpty()) {
        out->sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    return inet_pton(AF_INET, address.constData(), &out->sin_addr) == 1;
}

// Every message is small and waits for its answer: Nagle's delay would cost a round trip.
void SetNoDelay(int fd)
{
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

timeval ToTimeval(std::chrono::milliseconds timeout)
{
    // At least a millisecond: zero would mean for ever to the kernel.
    const qint64 ms = std::max<qint64>(timeout.count(), 1);
    timeval tv{};
    tv.tv_sec = time_t(ms / 1000);
    tv.tv_usec = suseconds_t((ms % 1000) * 1000);
    return tv;
}

// Every receive on the socket waits at most this long.
void ApplyReceiveTimeout(int fd, std::chrono::milliseconds timeout)
{
    const timeval tv = ToTimeval(timeout);
    if (fd >= 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// Receives, and sends as well: a peer that stops reading cannot hold a thread in a full send
// buffer either.
void ApplyTimeouts(int fd, std::chrono::milliseconds timeout)
{
    const timeval tv = ToTimeval(timeout);
    if (fd >= 0) {
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
}

int PollFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, left.count() > 0 ? int(left.count()) : 0);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            return rc;
        return p.revents;
    }
}

} // namespace

CSocket::CSocket(int fd) : m_fd(fd)
{
    ApplyTimeouts(m_fd, kDefaultTimeout);
}

CSocket::~CSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

CSocket::CSocket(CSocket&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_timeout(other.m_timeout.load())
{
}

CSocket& CSocket::operator=(CSocket&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_timeout.store(other.m_timeout.load());
    }
    return *this;
}

CSocket CSocket::ListenOn(const QByteArray& address, quint16 port)
{
    sockaddr_in sa;
    if (!FillAddress(address == "0.0.0.0" ? QByteArray() : address, port, &sa))
        return {};
    CSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.IsValid())
        return {};
    int one = 1;
    setsockopt(s.m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(s.m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
        return {};
    if (::listen(s.m_fd, SOMAXCONN) != 0)
        return {};
    return s;
}

CSocket CSocket::ConnectTo(const QByteArray& address, quint16 port, Millis timeout,
                           const QByteArray& localAddress, const std::atomic<bool>* stop)
{
    sockaddr_in sa;
    if (address.isEmpty() || !FillAddress(address, port, &sa))
        return {};
    CSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s.IsValid())
        return {};
    if (!localAddress.isEmpty()) {
        sockaddr_in local;
        if (!FillAddress(localAddress, 0, &local) ||
            ::bind(s.m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            return {};
    }
    if (::connect(s.m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        if (errno != EINPROGRESS)
            return {};
        const auto deadline = Clock::now() + timeout;
        int ev = 0;
        while (ev == 0 && Clock::now() < deadline && !(stop && stop->load())) {
            ev = PollFor(s.m_fd, POLLOUT,
                         std::min(deadline, Clock::now() + std::chrono::milliseconds(50)));
        }
        int err = 0;
        socklen_t len = sizeof err;
        if (ev <= 0 || getsockopt(s.m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
            return {};
    }
    const int flags = fcntl(s.m_fd, F_GETFL);
    fcntl(s.m_fd, F_SETFL, flags & ~O_NONBLOCK);
    SetNoDelay(s.m_fd);
    return s;
}

CSocket CSocket::Accept(QByteArray* peerAddress, quint16* peerPort, Millis timeout) const
{
    if (m_fd < 0)
        return {};
    if (timeout.count() > 0) {
        const int ev = PollFor(m_fd, POLLIN, Clock::now() + timeout);
        if (ev <= 0 || !(ev & POLLIN))
            return {};
    }
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    int fd;
    // The receive timeout bounds accept() too; without a timeout of its own, the wait goes on
    // until a connection comes or Shutdown() ends it.
    do {
        fd = ::accept4(m_fd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
    } while (fd < 0 && (errno == EINTR ||
                        (timeout.count() == 0 && (errno == EAGAIN || errno == EWOULDBLOCK))));
    if (fd < 0)
        return {};
    CSocket s(fd);
    SetNoDelay(fd);
    if (peerAddress) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
        *peerAddress = QByteArray(text);
    }
    if (peerPort)
        *peerPort = ntohs(sa.sin_port);
    return s;
}

quint16 CSocket::LocalPort() const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (m_fd < 0 || getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return 0;
    return ntohs(sa.sin_port);
}

QByteArray CSocket::PeerAddress() const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (m_fd < 0 || getpeername(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
    return QByteArray(text);
}

qint64 CSocket::Send(QByteArrayView data) const
{
    if (m_fd < 0)
        return -1;
    qint64 sent = 0;
    while (sent < data.size()) {
        const ssize_t n =
            ::send(m_fd, data.data() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        sent += n;
    }
    return sent;
}

void CSocket::SetTimeout(Millis timeout)
{
    m_timeout.store(timeout.count());
    ApplyTimeouts(m_fd, timeout);
}

qint64 CSocket::Receive(char* buffer, qint64 max) const
{
    if (m_fd < 0 || max <= 0)
        return -1;
    // The receive timeout sits on the socket, so one bounded wait is one system call.
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, size_t(max), 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 ? -1 : n;
    }
}

qint64 CSocket::ReceiveExactly(char* buffer, qint64 n) const
{
    if (m_fd < 0 || n < 0)
        return -1;
    const Millis timeout = Timeout();
    const auto deadline = Clock::now() + timeout;
    qint64 got = 0;
    qint64 result = n;
    bool shortened = false;
    while (got < n) {
        // Normally one call: it waits for all n bytes, and the socket's timeout bounds it.
        const ssize_t r = ::recv(m_fd, buffer + got, size_t(n - got), MSG_WAITALL);
        if (r == 0) {
            result = 0; // the peer closed, or Shutdown() woke us
            break;
        }
        if (r < 0 && errno != EINTR) {
            result = -1; // an error, or the timeout with nothing received
            break;
        }
        if (r > 0)
            got += r;
        if (got == n)
            break;
        // Cut short (a signal, or the timeout with part of the bytes in): what follows gets
        // only what is left of the one deadline.
        const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
        if (left.count() <= 0) {
            result = -1;
            break;
        }
        ApplyReceiveTimeout(m_fd, left);
        shortened = true;
    }
    if (shortened)
        ApplyReceiveTimeout(m_fd, timeout);
    return result;
}

bool CSocket::DiscardPending(qint64 max) const
{
    if (m_fd < 0)
        return true;
    char buffer[4096];
    qint64 dropped = 0;
    while (dropped <= max) {
        const qint64 room = std::min<qint64>(qint64(sizeof buffer), max + 1 - dropped);
        const ssize_t n = ::recv(m_fd, buffer, size_t(room), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        // Nothing more waiting, the peer closed, or an error: the next receive will tell.
        if (n <= 0)
            return true;
        dropped += n;
    }
    return false;
}

void CSocket::Shutdown() const
{
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}
