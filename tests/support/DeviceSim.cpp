/*
 * Wraps a child simulator process: the constructor fills in a free port and a trace file, then
 * waits for the "listening" line to learn the port. Output lines come from the child wrapper,
 * while trace lines are read from the trace file on each call and, in ParsedTrace, split into
 * channel, direction and either unescaped bytes or a chunk size. Escape and Unescape define the
 * byte encoding that the trace and event lines use.
 */
#include "DeviceSim.h"

#include "link/Socket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>

// Hex digits are lowercase and padded to two: byte 0x0a gives "\x0a". Backslash is doubled so that
// Unescape can tell it from the start of a hex escape.
QByteArray CDeviceSim::Escape(QByteArrayView bytes)
{
    QByteArray out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (u >= 0x20 && u < 0x7f)
            out += c;
        else
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
    }
    return out;
}

// A "\x" is decoded only when two more characters follow it; any other backslash, such as a lone
// one at the end, is copied as it is.
QByteArray CDeviceSim::Unescape(QByteArrayView text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out += char(text.sliced(i + 2, 2).toByteArray().toInt(nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

CDeviceSim::CDeviceSim(const QStringList& arguments, int startTimeoutMs)
{
    QStringList all = arguments;
    // The port is added only when absent; if the caller passes "--port", its value is left to
    // them.
    if (!all.contains(QStringLiteral("--port")))
        all << QStringLiteral("--port") << QStringLiteral("0");
    const qsizetype trace = all.indexOf(QStringLiteral("--trace"));
    // A "--trace" with no following value falls to the else branch, which appends a second
    // "--trace" pointing into m_dir.
    if (trace >= 0 && trace + 1 < all.size()) {
        m_tracePath = all[trace + 1];
    } else {
        m_tracePath = m_dir.filePath(QStringLiteral("trace.txt"));
        all << QStringLiteral("--trace") << m_tracePath;
    }
    m_program = std::make_unique<CChildProgram>(
        Program(), all, m_dir.filePath(QStringLiteral("stdout.txt")),
        m_dir.filePath(QStringLiteral("stderr.txt")), startTimeoutMs);
    // When the child never started, m_port stays 0 and IsListening() is false.
    if (!m_program->HasStarted())
        return;
    const QString listening = WaitForLine(QStringLiteral("listening "), startTimeoutMs);
    // "listening 5123" splits on spaces, and field 1 is "5123"; a non-numeric field gives port 0.
    if (!listening.isNull())
        m_port = quint16(listening.section(u' ', 1, 1).toUInt());
    else
        qWarning("the simulator did not start listening: %s", qPrintable(ErrorOutput()));
}

CDeviceSim::~CDeviceSim()
{
    Stop();
}

QString CDeviceSim::Program()
{
    return qEnvironmentVariable("SATCHEL_DEVICE_SIM");
}

QString CDeviceSim::WaitForLine(const QString& prefix, int timeoutMs)
{
    return m_program->WaitForLine(prefix, timeoutMs);
}

QStringList CDeviceSim::Lines()
{
    return m_program->Lines();
}

QString CDeviceSim::ErrorOutput() const
{
    return m_program->ErrorOutput();
}

QStringList CDeviceSim::TraceLines(const QByteArray& channel) const
{
    QFile file(m_tracePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    // The trailing space keeps channel "cmd" from matching lines of a channel such as "cmdx".
    const QByteArray prefix = channel + ' ';
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        if (channel.isEmpty())
            lines.append(QString::fromLatin1(line));
        else if (line.startsWith(prefix))
            lines.append(QString::fromLatin1(line.mid(prefix.size())));
    }
    return lines;
}

QList<CDeviceSim::TraceLine> CDeviceSim::ParsedTrace() const
{
    QList<TraceLine> parsed;
    for (const QString& text : TraceLines()) {
        const QByteArray line = text.toLatin1();
        const qsizetype first = line.indexOf(' ');
        // Each line needs a space, a direction character and at least one more character after it;
        // shorter lines are skipped.
        if (first < 0 || first + 2 >= line.size())
            continue;
        TraceLine entry;
        entry.channel = line.left(first);
        entry.dir = line[first + 1];
        // The content starts at first + 3, after the space that follows the direction.
        const QByteArray rest = line.mid(first + 3);
        if (rest.startsWith("<chunk ") && rest.endsWith(" bytes>"))
            entry.chunkSize = rest.mid(7, rest.size() - 14).toLongLong();
        else
            entry.bytes = Unescape(rest);
        parsed.append(entry);
    }
    return parsed;
}

int CDeviceSim::WaitForExit(int timeoutMs)
{
    return m_program->WaitForExit(timeoutMs);
}

int CDeviceSim::Stop()
{
    return m_program->Stop();
}
