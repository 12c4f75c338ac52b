#pragma once

#include "ConnectionList.h"

#include <atomic>
#include <memory>
#include <mutex>

// The link's process-wide state: one device is served at a time. Every field below is guarded
// by g_linkLock; the words are atomics so that they can also be read without it.
extern std::mutex g_linkLock;

// Records of connections accepted on our port, and of back-channels we opened to the device.
CConnectionList& g_inboundConnections();
CConnectionList& g_outboundConnections();
// The command channel and back-channel now in use (elements of the lists above), or null.
extern CDeviceConnection* g_inboundConnection;
extern CDeviceConnection* g_outboundConnection;

extern std::atomic<bool> g_stopListener;
extern std::atomic<bool> g_sendAgain;
// Set once a lost connection has been reported for the admitted device; cleared on admission.
extern std::atomic<bool> g_lossReported;

// The current sockets (null when none). The caller keeps the descriptor alive while it uses it.
std::shared_ptr<CSocket> InboundSocket();
std::shared_ptr<CSocket> OutboundSocket();

// Shuts down and forgets the current command channel and back-channel. Any number of calls.
void CloseConnections();
// The desktop is closing: stops the listener, sends "EndConnection" on each open current
// channel, then closes both.
void EndConnections();
// Closes every record of both lists (the current ones included): nothing outlives the session.
void CloseAllConnections();
