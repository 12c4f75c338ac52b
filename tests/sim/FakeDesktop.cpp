/*
 * Plays the desktop's side of the wire protocol against a simulated device, following scripts made
 * of CWireStep values. The builder functions turn protocol shapes (admission, sending or receiving
 * a file body) into such scripts. CFakeDesktop listens on a loopback port chosen by the system, so
 * a device must be started with SimArguments. AcceptDevice yields the command socket and records
 * the device's address, and ConnectBack opens the back-channel to that address. Converse runs a
 * script over either socket and stops at the first step that differs, while ExpectedTrace renders
 * the same script as the lines a trace would show.
 */
#include "FakeDesktop.h"

#include "DeviceSim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Long enough for a loaded machine, short enough that a silent device fails a test quickly.
constexpr CSocket::Millis kReplyWait{10000};
// HearNothing waits this long for silence, so every such step adds at least 300 ms to a test.
constexpr CSocket::Millis kSilenceWait{300};

} // namespace

// Say steps are sent by the desktop, Hear steps must be received. The third field marks a chunk,
// which only changes how ExpectedTrace prints the step.
CWireStep Say(const QByteArray& bytes)
{
    return {CWireStep::Kind::Say, bytes, false};
}

CWireStep Hear(const QByteArray& bytes)
{
    return {CWireStep::Kind::Hear, bytes, false};
}

CWireStep SayChunk(const QByteArray& bytes)
{
    return {CWireStep::Kind::Say, bytes, true};
}

CWireStep HearChunk(const QByteArray& bytes)
{
    return {CWireStep::Kind::Hear, bytes, true};
}

// Carries no bytes. It passes only if the device closes the connection.
CWireStep HearClose()
{
    return {CWireStep::Kind::HearClose, {}, false};
}

CWireStep HearNothing()
{
    return {CWireStep::Kind::HearNothing, {}, false};
}

// The admission exchange. The desktop asks for the password and acknowledges, then expects the
// device to answer with the given verdict.
CConversation Admit(const QByteArray& password, const QByteArray& verdict)
{
    return {Say("UserPassword"), Hear("OK"), Say(password), Hear(verdict)};
}

// Sends the size, then the body in 4096-byte chunks, each acknowledged. After each full chunk a
// flag follows, "1" to go on or "0" at cancelAtChunk to stop. For a 10000-byte body with no
// cancel, the chunks are 4096, 4096 and 1808, and flags follow only the first two because the
// short last chunk ends the loop. For an 8192-byte body, both chunks are full, so a "1" follows
// each. An empty body is only "0" and its OK.
CConversation SendBody(const QByteArray& body, int cancelAtChunk)
{
    CConversation steps{Say(QByteArray::number(body.size())), Hear("OK")};
    for (qsizetype offset = 0, chunk = 0; offset < body.size(); offset += 4096, ++chunk) {
        const QByteArray piece = body.mid(offset, 4096);
        steps << SayChunk(piece) << Hear("OK");
        if (piece.size() < 4096)
            break;
        const bool cancel = chunk == cancelAtChunk;
        steps << Say(cancel ? "0" : "1") << Hear("OK");
        if (cancel)
            break;
    }
    return steps;
}

CConversation ReceiveBody(const QByteArray& body)
{
    // The mirror of SendBody. The device does the sending, and no continue flags pass in this
    // direction.
    CConversation steps{Hear(QByteArray::number(body.size())), Say("OK")};
    for (qsizetype offset = 0; offset < body.size(); offset += 4096)
        steps << HearChunk(body.mid(offset, 4096)) << Say("OK");
    return steps;
}

// Keys ending in a slash become empty folders. Other keys become files, with their parent folders
// created first, and a file that cannot be opened is left out.
void FillFolder(const QString& root, const QMap<QString, QByteArray>& items)
{
    for (auto it = items.begin(); it != items.end(); ++it) {
        const QString path = root + u'/' + it.key();
        if (it.key().endsWith(u'/')) {
            QDir().mkpath(path);
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(it.value());
    }
}

// Port 0 lets the system choose a free port, which Port then reports.
CFakeDesktop::CFakeDesktop() : m_listener(CSocket::ListenOn("127.0.0.1", 0)) {}

QStringList CFakeDesktop::SimArguments() const
{
    return {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--desktop-port"),
            QString::number(Port())};
}

bool CFakeDesktop::AcceptDevice(int timeoutMs)
{
    // Keeps the device's address for ConnectBack. The reply timeout is set even when the accept
    // failed.
    m_command = m_listener.Accept(&m_deviceAddress, nullptr, CSocket::Millis{timeoutMs});
    m_command.SetTimeout(kReplyWait);
    return m_command.IsValid();
}

bool CFakeDesktop::ConnectBack(quint16 port, const QByteArray& address)
{
    m_back = CSocket::ConnectTo(address, port, kReplyWait);
    m_back.SetTimeout(kReplyWait);
    return m_back.IsValid();
}

// Returns an empty string when every step matches. Otherwise it returns "step N (first 40 bytes,
// escaped): reason", with N counted from 1.
QString CFakeDesktop::Converse(CSocket& socket, const CConversation& steps)
{
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const CWireStep& step = steps[i];
        const auto differ = [&](const QByteArray& what) {
            return QStringLiteral("step %1 (%2): %3")
                .arg(i + 1)
                .arg(QString::fromLatin1(CDeviceSim::Escape(step.bytes.left(40))),
                     QString::fromLatin1(what));
        };
        switch (step.kind) {
        case CWireStep::Kind::Say:
            if (socket.Send(step.bytes) != step.bytes.size())
                return differ("send failed");
            break;
        case CWireStep::Kind::Hear: {
            QByteArray got(step.bytes.size(), '\0');
            const qint64 n = socket.ReceiveExactly(got.data(), got.size());
            if (n != got.size())
                return differ(n == 0 ? "device closed" : "no reply");
            if (got != step.bytes)
                return differ("heard " + CDeviceSim::Escape(got.left(40)));
            break;
        }
        case CWireStep::Kind::HearClose: {
            char byte;
            // A count of 0 is an orderly close and passes. A negative count means the wait ran out
            // with the socket still open, and one byte means the device spoke instead.
            const qint64 n = socket.Receive(&byte, 1);
            if (n != 0)
                return differ(n < 0 ? "still open"
                                    : "heard " + CDeviceSim::Escape(QByteArrayView(&byte, 1)));
            break;
        }
        case CWireStep::Kind::HearNothing: {
            // The timeout is shortened for this one read and restored before the result is judged.
            // Only a timed-out read, a negative count, passes.
            const auto saved = socket.Timeout();
            socket.SetTimeout(kSilenceWait);
            char byte;
            const qint64 n = socket.Receive(&byte, 1);
            socket.SetTimeout(saved);
            if (n >= 0)
                return differ(n == 0 ? "device closed"
                                     : "heard " + CDeviceSim::Escape(QByteArrayView(&byte, 1)));
            break;
        }
        }
    }
    return {};
}

// Only Say and Hear steps appear, prefixed "> " when sent and "< " when heard. A chunk prints as
// its size, e.g. "<chunk 4096 bytes>", instead of its content.
QStringList CFakeDesktop::ExpectedTrace(const CConversation& steps)
{
    QStringList lines;
    for (const CWireStep& step : steps) {
        if (step.kind != CWireStep::Kind::Say && step.kind != CWireStep::Kind::Hear)
            continue;
        const char* dir = step.kind == CWireStep::Kind::Say ? "> " : "< ";
        lines.append(QString::fromLatin1(
            dir + (step.chunk ? "<chunk " + QByteArray::number(step.bytes.size()) + " bytes>"
                              : CDeviceSim::Escape(step.bytes))));
    }
    return lines;
}
