#pragma once

#include "link/Socket.h"

#include <QByteArray>
#include <QList>
#include <chrono>
#include <thread>

// Plays the device's side of one conversation from a list of turns, over a real loopback
// connection, on a thread of its own. Before each turn it lets the desktop speak (it reads
// what the desktop sends, waiting at most the turn wait); a desktop that stays silent, because
// it still waits for the rest of a message or skips one, gets the next turn all the same. When
// the turns or the time budget run out, the peer hangs up.
class CTurnPeer final
{
public:
    using Millis = std::chrono::milliseconds;

    // Starts playing turns on connection.
    CTurnPeer(CSocket connection, QList<QByteArray> turns, Millis turnWait, Millis budget);
    // Hangs up and joins the thread.
    ~CTurnPeer();
    Q_DISABLE_COPY_MOVE(CTurnPeer)

    // A connected pair on 127.0.0.1: the desktop's end is returned, the device's end is put in
    // deviceEnd. Both are invalid when the loopback connection could not be made.
    static CSocket ConnectPair(CSocket* deviceEnd);

private:
    void Play(Millis turnWait, Millis budget);

    CSocket m_connection;
    const QList<QByteArray> m_turns;
    std::thread m_thread;
};
