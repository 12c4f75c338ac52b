#pragma once

#include "Socket.h"

#include <QByteArray>
#include <memory>

enum ConnectionState
{
    kConnectionReady = 0,
    kConnectionSending = 2,
    kConnectionIdle = 3
};

// One TCP connection to the device: the command channel it opened to us, or the back-channel
// we opened to it. The socket is shared so that a thread still using it when the connection
// is closed elsewhere keeps a valid (shut down) descriptor until it lets go.
struct CDeviceConnection final
{
    std::shared_ptr<CSocket> socket; // null: no socket
    QByteArray address;              // the peer's dotted IPv4 address
    quint16 port = 0;                // recorded, never used by the exchanges
    ConnectionState state = kConnectionReady;
    // The admission (see CLinkState::m_admissions) in which the socket became this record's.
    quint64 admission = 0;
};
