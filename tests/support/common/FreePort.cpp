/*
 * Picks random ports from the 16384 just below the kernel's ephemeral start, for example 16384 to
 * 32767 when it starts at 32768. It returns the first port a listen on all addresses accepts.
 * After 100 misses it takes a port the kernel assigns.
 */
#include "FreePort.h"

#include "link/Socket.h"

#include <QFile>
#include <QRandomGenerator>

quint16 FreePort()
{
    int ephemeralLow = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly))
        ephemeralLow = qMax(2048, range.readAll().simplified().split(' ').value(0).toInt());
    const int low = qMax(1024, ephemeralLow - 16384);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto port = quint16(QRandomGenerator::global()->bounded(low, ephemeralLow));
        if (CSocket::ListenOn("0.0.0.0", port).IsValid())
            return port;
    }
    return CSocket::ListenOn("127.0.0.1", 0).LocalPort();
}
