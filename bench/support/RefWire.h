#pragma once

// The reference loop's wire: plain blocking POSIX sockets and nothing else, so that the two
// reference programs are the smallest pair that can carry the link's exchanges. Shared by the
// reference device and the reference desktop; the product's own code is not used here.
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <sys/socket.h>
#include <sys/types.h>

namespace RefWire {

inline constexpr std::size_t kChunk = 4096;

// Every byte in one send unless the kernel takes less.
inline bool SendAll(int fd, const void* data, std::size_t n)
{
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

inline bool Say(int fd, std::string_view text)
{
    return SendAll(fd, text.data(), text.size());
}

// One receive of at most max bytes: the count, or -1 when the peer closed or failed.
inline ssize_t RecvSome(int fd, char* buffer, std::size_t max)
{
    for (;;) {
        const ssize_t r = ::recv(fd, buffer, max, 0);
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0 ? r : -1;
    }
}

// Exactly n bytes.
inline bool RecvExact(int fd, char* buffer, std::size_t n)
{
    while (n > 0) {
        const ssize_t r = ::recv(fd, buffer, n, MSG_WAITALL);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        buffer += r;
        n -= std::size_t(r);
    }
    return true;
}

inline bool RecvAck(int fd)
{
    char ack[2];
    return RecvExact(fd, ack, 2);
}

inline bool SayAndAck(int fd, std::string_view text)
{
    return Say(fd, text) && RecvAck(fd);
}

} // namespace RefWire
