/*
 * Runs a test script against a loopback connection: Run starts a thread whose Execute walks the
 * steps in order, stopping at the first failure, while RunStep carries out each one through
 * helpers that record every message in the transcript. m_connection, m_transcript, m_error,
 * m_running and m_stopping are shared with the test thread under m_lock, and m_changed wakes both
 * Wait and any PauseFor. Stop marks stopping and shuts both sockets down, and Adopt shuts down any
 * socket taken later, so a stopped script cannot keep a connection. The body steps follow a
 * chunked protocol in which each size text and each 4096-byte chunk is answered with "OK".
 */
#include "ScriptedPeer.h"

#include <algorithm>
#include <cstring>

namespace {

using Kind = CPeerStep::Kind;
constexpr qint64 kChunk = 4096;
// The size text of a body is taken in one receive of at most this many bytes.
constexpr qint64 kLargestSizeText = 32;
const QByteArray kOk = QByteArrayLiteral("OK");

QString Printable(const QByteArray& bytes)
{
    constexpr qsizetype kShown = 48;
    // Letters, digits and "-._~" stay as they are, as do " /._-", and other bytes become %XX, so
    // "OK\r\n" shows as "OK%0D%0A"; more than 48 bytes get the full size appended.
    QString text = QString::fromLatin1(bytes.left(kShown).toPercentEncoding(" /._-"));
    if (bytes.size() > kShown)
        text += QStringLiteral("... (%1 bytes)").arg(bytes.size());
    return u'"' + text + u'"';
}

QString Describe(const CPeerStep& step)
{
    switch (step.kind) {
    case Kind::kExpect:
        return QStringLiteral("Expect(%1)").arg(Printable(step.bytes));
    case Kind::kExpectBytes:
        return QStringLiteral("ExpectBytes(%1)").arg(step.count);
    case Kind::kExpectMessage:
        return QStringLiteral("ExpectMessage(%1)").arg(step.count);
    case Kind::kExpectEnd:
        return QStringLiteral("ExpectEnd");
    case Kind::kSend:
        return QStringLiteral("Send(%1)").arg(Printable(step.bytes));
    case Kind::kSendBody:
        return QStringLiteral("SendBody(%1 bytes)").arg(step.bytes.size());
    case Kind::kReceiveBody:
        return QStringLiteral("ReceiveBody");
    case Kind::kSleep:
        return QStringLiteral("Sleep");
    case Kind::kStall:
        return QStringLiteral("Stall");
    case Kind::kCall:
        return QStringLiteral("Call");
    case Kind::kClose:
        return QStringLiteral("Close");
    case Kind::kAccept:
        return QStringLiteral("Accept");
    case Kind::kConnect:
        return QStringLiteral("Connect(%1)").arg(step.count);
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

CPeerStep Make(Kind kind)
{
    CPeerStep step;
    step.kind = kind;
    return step;
}

} // namespace

namespace Script {

CPeerStep Expect(const QByteArray& bytes)
{
    CPeerStep step = Make(Kind::kExpect);
    step.bytes = bytes;
    return step;
}

CPeerStep ExpectBytes(qint64 count)
{
    CPeerStep step = Make(Kind::kExpectBytes);
    step.count = count;
    return step;
}

CPeerStep ExpectMessage(qint64 max)
{
    CPeerStep step = Make(Kind::kExpectMessage);
    step.count = max;
    return step;
}

CPeerStep ExpectEnd()
{
    return Make(Kind::kExpectEnd);
}

CPeerStep Send(const QByteArray& bytes)
{
    CPeerStep step = Make(Kind::kSend);
    step.bytes = bytes;
    return step;
}

CPeerStep SendBody(const QByteArray& body)
{
    CPeerStep step = Make(Kind::kSendBody);
    step.bytes = body;
    return step;
}

CPeerStep ReceiveBody()
{
    return Make(Kind::kReceiveBody);
}

CPeerStep Sleep(std::chrono::milliseconds duration)
{
    CPeerStep step = Make(Kind::kSleep);
    step.duration = duration;
    return step;
}

CPeerStep Stall(std::chrono::milliseconds duration)
{
    CPeerStep step = Make(Kind::kStall);
    step.duration = duration;
    return step;
}

CPeerStep Call(std::function<void()> call)
{
    CPeerStep step = Make(Kind::kCall);
    step.call = std::move(call);
    return step;
}

CPeerStep Close()
{
    return Make(Kind::kClose);
}

CPeerStep Accept()
{
    return Make(Kind::kAccept);
}

CPeerStep Connect(quint16 port)
{
    CPeerStep step = Make(Kind::kConnect);
    // The port travels in count, which RunStep narrows back to quint16.
    step.count = port;
    return step;
}

} // namespace Script

CScriptedPeer::CScriptedPeer(Millis timeout)
    : m_timeout(timeout), m_listener(CSocket::ListenOn("127.0.0.1", 0))
{
}

CScriptedPeer::~CScriptedPeer()
{
    Stop();
}

CSocket CScriptedPeer::ConnectDesktopSide()
{
    // Connecting first leaves a pending connection for the bounded Accept below, all on the
    // calling thread.
    CSocket desktop = CSocket::ConnectTo("127.0.0.1", Port(), m_timeout);
    desktop.SetTimeout(m_timeout);
    Adopt(m_listener.Accept(nullptr, nullptr, m_timeout));
    return desktop;
}

void CScriptedPeer::Run(QList<CPeerStep> steps)
{
    // Joining any earlier script keeps at most one script thread at a time.
    if (m_thread.joinable())
        m_thread.join();
    {
        std::lock_guard lock(m_lock);
        // m_running is set before the thread starts, so a Wait right after Run cannot see the old
        // false and return early.
        m_running = true;
    }
    m_thread = std::thread([this, steps = std::move(steps)] { Execute(steps); });
}

bool CScriptedPeer::Wait(Millis timeout)
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, timeout, [this] { return !m_running; });
}

QString CScriptedPeer::Error() const
{
    std::lock_guard lock(m_lock);
    return m_error;
}

QList<CScriptedPeer::Message> CScriptedPeer::Transcript() const
{
    std::lock_guard lock(m_lock);
    return m_transcript;
}

void CScriptedPeer::ClearTranscript()
{
    std::lock_guard lock(m_lock);
    m_transcript.clear();
}

void CScriptedPeer::Stop()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
        // Shutdown happens under the lock so that it cannot race with Adopt replacing
        // m_connection; Adopt then checks m_stopping.
        m_connection.Shutdown();
        m_listener.Shutdown();
    }
    // Wakes any PauseFor, which waits on m_stopping.
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CScriptedPeer::Execute(const QList<CPeerStep>& steps)
{
    QString failure;
    for (qsizetype i = 0; i < steps.size() && failure.isEmpty(); ++i) {
        QString why;
        if (!RunStep(steps[i], &why))
            failure = QStringLiteral("step %1 %2: %3").arg(i).arg(Describe(steps[i]), why);
    }
    std::lock_guard lock(m_lock);
    if (!failure.isEmpty()) {
        // Only the first failure across all scripts is kept.
        if (m_error.isEmpty())
            m_error = failure;
        // The code under test is not left waiting for a peer that has given up.
        m_connection.Shutdown();
    }
    // Cleared and signalled under the lock, so that Wait sees the end.
    m_running = false;
    m_changed.notify_all();
}

bool CScriptedPeer::RunStep(const CPeerStep& step, QString* failure)
{
    QByteArray bytes;
    switch (step.kind) {
    case Kind::kExpect:
        // Exactly as many bytes as expected are taken; the bytes that differ are still recorded by
        // Receive before the comparison.
        if (!Receive(step.bytes.size(), &bytes, failure))
            return false;
        if (bytes != step.bytes) {
            *failure = QStringLiteral("received %1").arg(Printable(bytes));
            return false;
        }
        return true;
    case Kind::kExpectBytes:
        return Receive(step.count, &bytes, failure);
    case Kind::kExpectMessage: {
        bytes.resize(step.count);
        const qint64 n = m_connection.Receive(bytes.data(), step.count);
        // Zero means the other side closed; a negative result means the timeout passed or the
        // receive failed.
        if (n <= 0) {
            *failure = n == 0 ? QStringLiteral("closed") : QStringLiteral("nothing arrived");
            return false;
        }
        bytes.truncate(n);
        Record(Message::Direction::kFromDesktop, bytes);
        return true;
    }
    case Kind::kExpectEnd:
        return ExpectEnd(failure);
    case Kind::kSend:
        return SendBytes(step.bytes, failure);
    case Kind::kSendBody:
        return SendBody(step.bytes, failure);
    case Kind::kReceiveBody:
        return ReceiveBody(failure);
    case Kind::kSleep:
        // Sleep and Stall do the same here; a stop ends either early, and the step still counts as
        // done.
        PauseFor(step.duration);
        return true;
    case Kind::kStall:
        PauseFor(step.duration);
        return true;
    case Kind::kCall:
        step.call();
        return true;
    case Kind::kClose:
        // Adopting an empty socket replaces the connection.
        Adopt(CSocket());
        return true;
    case Kind::kAccept: {
        CSocket accepted = m_listener.Accept(nullptr, nullptr, m_timeout);
        if (!accepted.IsValid()) {
            *failure = QStringLiteral("no connection");
            return false;
        }
        Adopt(std::move(accepted));
        return true;
    }
    case Kind::kConnect: {
        // The other side may still be starting its listener: retry until the timeout.
        const auto deadline = std::chrono::steady_clock::now() + m_timeout;
        // Each attempt may itself take up to m_timeout, and retries come every 50 ms until the
        // deadline or a stop.
        for (;;) {
            CSocket socket = CSocket::ConnectTo("127.0.0.1", quint16(step.count), m_timeout);
            if (socket.IsValid()) {
                Adopt(std::move(socket));
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline || !PauseFor(Millis{50})) {
                *failure = QStringLiteral("could not connect");
                return false;
            }
        }
    }
    }
    // Reached only for a kind outside the enumerators.
    return false;
}

bool CScriptedPeer::Receive(qint64 count, QByteArray* bytes, QString* failure)
{
    bytes->resize(count);
    const qint64 n = m_connection.ReceiveExactly(bytes->data(), count);
    // Zero means closed; any other short count is reported as a timeout. Only complete receipts
    // are recorded.
    if (n != count) {
        *failure = n == 0 ? QStringLiteral("closed") : QStringLiteral("nothing arrived in time");
        return false;
    }
    Record(Message::Direction::kFromDesktop, *bytes);
    return true;
}

bool CScriptedPeer::SendBytes(const QByteArray& bytes, QString* failure)
{
    if (m_connection.Send(bytes) != bytes.size()) {
        *failure = QStringLiteral("send failed");
        return false;
    }
    // Recorded only after the whole message is sent.
    Record(Message::Direction::kToDesktop, bytes);
    return true;
}

bool CScriptedPeer::ReceiveBody(QString* failure)
{
    QByteArray sizeText(kLargestSizeText, Qt::Uninitialized);
    const qint64 n = m_connection.Receive(sizeText.data(), sizeText.size());
    if (n <= 0) {
        *failure = QStringLiteral("no size text");
        return false;
    }
    sizeText.truncate(n);
    Record(Message::Direction::kFromDesktop, sizeText);
    // "OK" is sent before the size text is parsed, so a bad size text is still acknowledged before
    // the step fails.
    if (!SendBytes(kOk, failure))
        return false;
    bool ok = false;
    const qint64 size = sizeText.toLongLong(&ok);
    if (!ok) {
        *failure = QStringLiteral("size text %1").arg(Printable(sizeText));
        return false;
    }
    QByteArray bytes;
    // Size 10000 is taken as 4096 with flag, 4096 with flag, then 1808 with no flag; a flag "0"
    // ends early, and size 0 takes no chunk at all.
    for (qint64 remaining = size; remaining > 0; remaining -= kChunk) {
        const qint64 length = std::min(remaining, kChunk);
        if (!Receive(length, &bytes, failure) || !SendBytes(kOk, failure))
            return false;
        // A short chunk is the last one and comes without a continue flag.
        if (length < kChunk)
            break;
        if (!Receive(1, &bytes, failure) || !SendBytes(kOk, failure))
            return false;
        if (bytes == "0")
            return true;
        if (bytes != "1") {
            *failure = QStringLiteral("continue flag %1").arg(Printable(bytes));
            return false;
        }
    }
    return true;
}

bool CScriptedPeer::SendBody(const QByteArray& body, QString* failure)
{
    QByteArray ack;
    const auto awaitOk = [&] {
        if (!Receive(kOk.size(), &ack, failure))
            return false;
        if (ack != kOk)
            *failure = QStringLiteral("received %1 for OK").arg(Printable(ack));
        return ack == kOk;
    };
    // The size goes as decimal text, then the slices: a 5000-byte body sends "5000", 4096 bytes
    // and 904 bytes, each awaiting "OK"; an empty body sends only "0".
    if (!SendBytes(QByteArray::number(body.size()), failure) || !awaitOk())
        return false;
    for (qsizetype at = 0; at < body.size(); at += kChunk) {
        if (!SendBytes(body.mid(at, kChunk), failure) || !awaitOk())
            return false;
    }
    return true;
}

bool CScriptedPeer::ExpectEnd(QString* failure)
{
    QByteArray bytes(kChunk, Qt::Uninitialized);
    // One receive up to a chunk: zero is an orderly close and counts as success.
    const qint64 n = m_connection.Receive(bytes.data(), bytes.size());
    if (n == 0)
        return true;
    if (n < 0) {
        *failure = QStringLiteral("the other side neither closed nor sent anything");
        return false;
    }
    bytes.truncate(n);
    Record(Message::Direction::kFromDesktop, bytes);
    *failure = QStringLiteral("unexpected %1").arg(Printable(bytes));
    return false;
}

bool CScriptedPeer::PauseFor(Millis duration)
{
    std::unique_lock lock(m_lock);
    // wait_for yields the predicate, so true means the full duration passed without a stop.
    return !m_changed.wait_for(lock, duration, [this] { return m_stopping; });
}

void CScriptedPeer::Record(Message::Direction direction, const QByteArray& bytes)
{
    std::lock_guard lock(m_lock);
    m_transcript.append({direction, bytes});
}

void CScriptedPeer::Adopt(CSocket socket)
{
    // The timeout is set before the lock is taken; only the replacement needs it.
    socket.SetTimeout(m_timeout);
    std::lock_guard lock(m_lock);
    m_connection = std::move(socket);
    // A socket adopted after Stop is shut down at once, so the script cannot use it.
    if (m_stopping)
        m_connection.Shutdown();
}

char* toString(const CScriptedPeer::Message& message)
{
    const bool fromDesktop = message.direction == CScriptedPeer::Message::Direction::kFromDesktop;
    const QString text =
        (fromDesktop ? QStringLiteral("desktop -> peer ") : QStringLiteral("peer -> desktop ")) +
        Printable(message.bytes);
    // qstrdup allocates with new[], and QTest frees the string after printing it.
    return qstrdup(text.toUtf8().constData());
}
