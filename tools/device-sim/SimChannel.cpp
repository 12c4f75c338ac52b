/*
 * Wraps a CSocket with the channel's open flag, the shared stop flag and its settings. Every send
 * goes through SendBytes and every successful receive ends with Count. Any failure goes through
 * Fail, which shuts the socket down and clears m_open, so later calls return at once.
 */
#include "SimChannel.h"

#include "EscapedBytes.h"
#include "EventLine.h"
#include "Socket.h"
#include "WireTrace.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>

namespace {

// A receipt is read into a buffer of this size, and a partial word is never completed past it.
constexpr qint64 kLongestCommand = 1024;

// The desktop's words: a receipt that is a proper start of one of them is incomplete.
bool IsStartOfCommand(const QByteArray& bytes)
{
    // Example: a receipt "FileS" is a proper start of "FileSend", so ReceiveCommand waits for
    // more. A receipt "File" also starts "FileReceive" and "FileDelete". A full word or any
    // unknown text ends the wait.
    static const QByteArray words[] = {"UserPassword", "SendDeviceName", "SendDeviceFiles",
                                       "FileSend",     "DirectorySend",  "DirectoryName",
                                       "EndDirectory", "EndFiles",       "FileReceive",
                                       "FileDelete",   "SendContacts",   "EndConnection"};
    for (const QByteArray& word : words) {
        if (word.size() > bytes.size() && word.startsWith(bytes))
            return true;
    }
    return false;
}

} // namespace

CSimChannel::CSimChannel(CSocket& socket, Settings settings, CWireTrace* trace,
                         const std::atomic<bool>& stopping)
    : m_socket(socket), m_settings(std::move(settings)), m_trace(trace), m_stopping(stopping)
{
    // The exchange timeout is handed to the socket itself; the idle timeout applies only through
    // WaitReadable before a command.
    m_socket.SetTimeout(CSocket::Millis{m_settings.timeoutMs});
}

bool CSimChannel::Send(QByteArrayView message)
{
    if (!m_open)
        return false;
    if (m_trace)
        m_trace->RecordMessage(m_settings.name, '<', message);
    return SendBytes(message);
}

bool CSimChannel::SendChunk(QByteArrayView chunk)
{
    if (!m_open)
        return false;
    if (m_trace)
        m_trace->RecordChunk(m_settings.name, '<', chunk.size());
    return SendBytes(chunk);
}

bool CSimChannel::SendBytes(QByteArrayView bytes)
{
    if (m_settings.dripMs <= 0) {
        if (m_socket.Send(bytes) == bytes.size())
            return true;
        Fail();
        return false;
    }
    // Sleeps come between bytes and not before the first. Example: with dripMs 50, three bytes
    // take two sleeps, about 100 ms.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_settings.dripMs));
        // The stop flag is checked before each byte, so a slow drip ends soon after the simulator
        // stops.
        if (m_stopping || m_socket.Send(bytes.sliced(i, 1)) != 1) {
            Fail();
            return false;
        }
    }
    return true;
}

bool CSimChannel::WaitReadable(int timeoutMs) const
{
    pollfd p{m_socket.Fd(), POLLIN, 0};
    for (;;) {
        // A timeout of 0 or less waits without limit; EINTR restarts the wait with the full
        // timeout again.
        const int rc = ::poll(&p, 1, timeoutMs > 0 ? timeoutMs : -1);
        if (rc < 0 && errno == EINTR)
            continue;
        return rc > 0;
    }
}

std::optional<QByteArray> CSimChannel::ReceiveCommand()
{
    if (!m_open || m_stopping)
        return Fail();
    // Shutting the socket down (the simulator stopping) makes it readable, so even an
    // unlimited wait here ends with the process.
    if (!WaitReadable(m_settings.idleTimeoutMs))
        return Fail();
    QByteArray command(kLongestCommand, Qt::Uninitialized);
    const qint64 got = m_socket.Receive(command.data(), command.size());
    if (got <= 0)
        return Fail();
    command.truncate(got);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_settings.timeoutMs);
    while (IsStartOfCommand(command)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitReadable(int(left.count())))
            return Fail();
        char more[kLongestCommand];
        // Reads only what still fits in kLongestCommand, so the command never grows past it.
        const qint64 n = m_socket.Receive(more, kLongestCommand - command.size());
        if (n <= 0)
            return Fail();
        command.append(more, n);
    }
    if (m_trace)
        m_trace->RecordMessage(m_settings.name, '>', command);
    // Count runs after the trace, so the message that trips a misbehaviour switch still appears in
    // the trace.
    if (!Count())
        return std::nullopt;
    return command;
}

std::optional<QByteArray> CSimChannel::ReceiveMessage(qint64 longest)
{
    if (!m_open || m_stopping)
        return Fail();
    QByteArray message(longest, Qt::Uninitialized);
    // A single receive: a message split by TCP comes back short, unlike with ReceiveExactly.
    const qint64 got = m_socket.Receive(message.data(), longest);
    if (got <= 0)
        return Fail();
    message.truncate(got);
    if (m_trace)
        m_trace->RecordMessage(m_settings.name, '>', message);
    if (!Count())
        return std::nullopt;
    return message;
}

std::optional<QByteArray> CSimChannel::ReceiveExactly(qint64 size, bool chunk)
{
    if (!m_open || m_stopping)
        return Fail();
    QByteArray bytes(size, Qt::Uninitialized);
    if (m_socket.ReceiveExactly(bytes.data(), size) != size)
        return Fail();
    if (m_trace) {
        if (chunk)
            m_trace->RecordChunk(m_settings.name, '>', size);
        else
            m_trace->RecordMessage(m_settings.name, '>', bytes);
    }
    if (!Count())
        return std::nullopt;
    return bytes;
}

bool CSimChannel::ReceiveAck()
{
    const auto ack = ReceiveExactly(2, false);
    if (!ack)
        return false;
    // A wrong reply is reported with its bytes escaped, and then the channel is closed.
    if (*ack != "OK") {
        PrintProblem(m_settings.name + ": expected OK, got " + EscapedBytes::Escape(*ack));
        Close();
        return false;
    }
    return true;
}

bool CSimChannel::Count()
{
    ++m_received;
    // m_received is already 1 at the first message, so a setting of 0 never matches. Example:
    // closeAfter 3 closes on the third message. When closeAfter and stallAfter are equal, close
    // wins.
    if (m_received == m_settings.closeAfter) {
        Close();
        return false;
    }
    if (m_received == m_settings.stallAfter) {
        Stall();
        return false;
    }
    return true;
}

void CSimChannel::Close()
{
    m_socket.Shutdown();
    m_open = false;
}

void CSimChannel::Stall()
{
    char discard[4096];
    // WaitReadable(0) waits without limit, so this loop reads and drops incoming bytes until a
    // receive returns nothing. That happens when the desktop closes or the socket is shut down on
    // stop; then the channel closes.
    while (!m_stopping && WaitReadable(0)) {
        if (m_socket.Receive(discard, sizeof discard) <= 0)
            break;
    }
    Close();
}

// Returns nullopt so that the optional-returning receives can return Fail() directly.
std::optional<QByteArray> CSimChannel::Fail()
{
    Close();
    return std::nullopt;
}
