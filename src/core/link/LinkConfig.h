#pragma once

#include <QByteArray>
#include <chrono>

// Where the link listens and connects, and how long it waits. The defaults are the program's;
// tests pass their own ports and shorter timeouts.
struct CLinkConfig final
{
    QByteArray listenAddress;  // empty: every local address
    quint16 listenPort = 6698; // 0 picks a free port (see CSyncSession::ListeningPort)
    quint16 devicePort = 6699; // the device's port for the back-channel
    std::chrono::milliseconds receiveTimeout{30000};
    // The longest a whole listing may take. Every entry is its own message, so a device that
    // trickles tiny entries, each just in time, would otherwise hold the exchange (and, at
    // admission, every other device) for as long as it liked.
    std::chrono::milliseconds listingTimeout{120000};
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds registrationReplyTimeout{3000};
    bool advertise =
        true; // register the DNS-SD service; the listener starts only if it was accepted
    int maxPendingAdmissions = 16; // connections still in their password exchange
};
