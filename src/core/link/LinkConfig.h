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
    // A listing is bound by its progress, not by its length: every entry is its own round trip,
    // so a device with many files on a slow network takes long, and must never be cut off;
    // one that trickles tiny entries, each just in time, must not hold its channel for ever.
    // The listing may fall behind a pace of one entry per listingEntryTime (slower than any
    // network's round trip) by at most listingTimeout; entries sent faster only earn it up to
    // listingTimeout in hand.
    std::chrono::milliseconds listingTimeout{120000};
    std::chrono::milliseconds listingEntryTime{1000};
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds registrationReplyTimeout{3000};
    bool advertise =
        true; // register the DNS-SD service; the listener starts only if it was accepted
    int maxPendingAdmissions = 16; // connections still in their password exchange
};
