#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <atomic>
#include <optional>

class CSocket;
class CWireTrace;

// One connection as the device sees it: every message it sends or receives goes through here,
// so that tracing, message counting, the misbehaviour switches and the timeouts apply to all
// exchanges alike. Once a receive fails (timeout, close, a broken rule) the channel is closed
// and every later call fails at once.
class CSimChannel final
{
public:
    struct Settings
    {
        QByteArray name;       // "cmd" or "back", for the trace and the event lines
        int timeoutMs = 30000; // inside an exchange
        int idleTimeoutMs = 0; // before a command; 0: until the desktop speaks or closes
        int dripMs = 0;        // send a byte at a time, this far apart
        int closeAfter = 0;    // close after receiving this many messages (0: never)
        int stallAfter = 0;    // stop answering after this many (0: never)
    };

    CSimChannel(CSocket& socket, Settings settings, CWireTrace* trace,
                const std::atomic<bool>& stopping);
    Q_DISABLE_COPY_MOVE(CSimChannel)

    const QByteArray& Name() const { return m_settings.name; }
    bool IsOpen() const { return m_open; }

    bool Send(QByteArrayView message);
    bool SendChunk(QByteArrayView chunk);

    // The next command word. Waits up to the idle timeout for its first byte; a receipt that is
    // only the start of a known word is completed within the exchange timeout, since TCP may
    // split any message.
    std::optional<QByteArray> ReceiveCommand();
    // One receive of at most longest bytes: a name, a path, a size, a password.
    std::optional<QByteArray> ReceiveMessage(qint64 longest);
    // Exactly size bytes (a chunk or a continue flag), continuing after short receipts.
    std::optional<QByteArray> ReceiveExactly(qint64 size, bool chunk);
    // Exactly the two bytes "OK": the desktop may send its next command right behind them.
    bool ReceiveAck();

    void Close();
    // Keeps the connection open and answers nothing until the desktop closes it or the
    // simulator stops.
    void Stall();

private:
    bool SendBytes(QByteArrayView bytes);
    bool WaitReadable(int timeoutMs) const;
    // Counts a received message; false when a misbehaviour switch ended the channel with it.
    bool Count();
    std::optional<QByteArray> Fail();

    CSocket& m_socket;
    Settings m_settings;
    CWireTrace* m_trace;
    const std::atomic<bool>& m_stopping;
    int m_received = 0;
    bool m_open = true;
};
