#include "DeviceSim.h"

#include "link/Socket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>

namespace {

constexpr int kStopWaitMs = 5000;

} // namespace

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
    if (!all.contains(QStringLiteral("--port")))
        all << QStringLiteral("--port") << QStringLiteral("0");
    const qsizetype trace = all.indexOf(QStringLiteral("--trace"));
    if (trace >= 0 && trace + 1 < all.size()) {
        m_tracePath = all[trace + 1];
    } else {
        m_tracePath = m_dir.filePath(QStringLiteral("trace.txt"));
        all << QStringLiteral("--trace") << m_tracePath;
    }
    // Output goes to files rather than pipes: a test that waits elsewhere for a long time,
    // without an event loop, can never make the simulator block on a full pipe.
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("stdout.txt")));
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("stderr.txt")));
    m_process.setProgram(Program());
    m_process.setArguments(all);
    m_process.start();
    if (!m_process.waitForStarted(startTimeoutMs))
        return;
    const QString listening = WaitForLine(QStringLiteral("listening "), startTimeoutMs);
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

void CDeviceSim::ReadOutput()
{
    QFile file(m_dir.filePath(QStringLiteral("stdout.txt")));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_outputRead))
        return;
    const QByteArray more = file.readAll();
    m_outputRead += more.size();
    m_partial += more;
    qsizetype end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_partial.left(end)));
        m_taken.append(false);
        m_partial.remove(0, end + 1);
    }
}

QString CDeviceSim::TakeLine(const QString& prefix)
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (!m_taken[i] && m_lines[i].startsWith(prefix)) {
            m_taken[i] = true;
            return m_lines[i];
        }
    }
    return {};
}

QString CDeviceSim::WaitForLine(const QString& prefix, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Looked at before reading, so that nothing written before the end is missed.
        const bool ended = m_process.state() == QProcess::NotRunning;
        ReadOutput();
        const QString line = TakeLine(prefix);
        if (!line.isNull() || ended || deadline.hasExpired())
            return line;
        // Doubles as a short sleep that ends early when the process does.
        m_process.waitForFinished(int(qMin<qint64>(deadline.remainingTime(), 20)));
    }
}

QStringList CDeviceSim::Lines()
{
    ReadOutput();
    return m_lines;
}

QString CDeviceSim::ErrorOutput()
{
    QFile file(m_dir.filePath(QStringLiteral("stderr.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList CDeviceSim::TraceLines(const QByteArray& channel) const
{
    QFile file(m_tracePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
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
        if (first < 0 || first + 2 >= line.size())
            continue;
        TraceLine entry;
        entry.channel = line.left(first);
        entry.dir = line[first + 1];
        const QByteArray rest = line.mid(first + 3);
        if (rest.startsWith("<chunk ") && rest.endsWith(" bytes>"))
            entry.chunkSize = rest.mid(7, rest.size() - 14).toLongLong();
        else
            entry.bytes = Unescape(rest);
        parsed.append(entry);
    }
    return parsed;
}

int CDeviceSim::ExitCode() const
{
    if (m_process.error() == QProcess::FailedToStart || m_process.state() != QProcess::NotRunning ||
        m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

int CDeviceSim::WaitForExit(int timeoutMs)
{
    if (m_process.state() != QProcess::NotRunning)
        m_process.waitForFinished(timeoutMs);
    ReadOutput();
    return ExitCode();
}

int CDeviceSim::Stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(kStopWaitMs)) {
            m_process.kill();
            m_process.waitForFinished(kStopWaitMs);
            return -1;
        }
    }
    ReadOutput();
    return ExitCode();
}
