#pragma once

#include "ConnectionList.h"

#include <atomic>
#include <memory>
#include <mutex>

// What one session knows of its device link: the connection records, the two connections now
// in use, and the flags that the listener and the queue pump share. One device is served at a
// time; two sessions never share any of it.
//
// Lock order: a session's admission lock, then a connection's exchange lock (CSocket),
// are taken before m_lock, never after it. m_lock is the innermost lock and is held only to
// read or change the fields below, never across a send or a receive.
class CLinkState final
{
public:
    CLinkState() = default;
    ~CLinkState() { CloseAll(); }
    Q_DISABLE_COPY_MOVE(CLinkState)

    mutable std::mutex m_lock; // guards the lists and the two current pointers
    // Records of connections accepted on our port, and of back-channels we opened to the device.
    CConnectionList m_inboundConnections;
    CConnectionList m_outboundConnections;
    // The command channel and back-channel now in use (elements of the lists above), or null.
    CDeviceConnection* m_inboundConnection = nullptr;
    CDeviceConnection* m_outboundConnection = nullptr;

    // The session is ending: the listener stops and nothing new is started.
    std::atomic<bool> m_stopListener{false};
    // A queue pass was asked for while one ran: the running pass makes one more.
    std::atomic<bool> m_sendAgain{false};
    // Set once a lost connection has been reported for the admitted device; cleared on admission.
    std::atomic<bool> m_lossReported{false};
    // How many admissions there have been (guarded by m_lock). A record notes the admission in
    // which it got its socket, so that a failure can tell the connections it used from those
    // of a device that reconnected while it ran.
    quint64 m_admissions = 0;

    // How the connection an exchange used stands now.
    enum class Standing
    {
        kGone,     // another connection has taken its place (the device reconnected)
        kOutlived, // still current, but the device has been admitted again since it was opened
        kCurrent   // it belongs to the device's latest admission
    };
    Standing StandingOf(const CSocket& used) const;

    // The current sockets (null when none). The caller keeps the descriptor alive while it uses
    // it, even if the connection is closed meanwhile.
    std::shared_ptr<CSocket> InboundSocket() const;
    std::shared_ptr<CSocket> OutboundSocket() const;
    // A device is admitted and connected back, and no queue pass runs on its command channel.
    bool IsIdle() const;

    // Shuts down and forgets the current command channel and back-channel. Any number of calls.
    void CloseConnections();
    // An exchange on used failed: closes used, and the current connections no newer than it
    // (both, when nothing happened meanwhile). A connection of a later admission, a device
    // that reconnected while the exchange ran, is kept.
    void CloseAfterFailure(const CSocket& used);
    // Closes every record of both lists (the current ones included): nothing outlives the session.
    void CloseAll();
};
