/*
 * Runs a helper program with stdout and stderr sent to files, and turns the stdout file into lines
 * by polling it. ReadOutput appends only the bytes past the last offset read, splits off complete
 * lines and marks each one untaken. WaitForLine, Lines and WaitForExit call it first, and Stop
 * does too unless it had to kill, so the line list only grows. TakeLine hands out each matching
 * line at most once. An exit code is reported only for a normal exit after a successful start,
 * otherwise -1.
 */
#include "ChildProgram.h"

#include <QDeadlineTimer>
#include <QFile>
#include <unistd.h>

namespace {

constexpr int kStopWaitMs = 5000;

QString ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

CChildProgram::CChildProgram(const QString& program, const QStringList& arguments,
                             const QString& outputFile, const QString& errorFile,
                             int startTimeoutMs)
    : m_outputFile(outputFile), m_errorFile(errorFile)
{
    // Removed first so that output left by an earlier run under the same file names is not taken
    // for this run's.
    QFile::remove(outputFile);
    QFile::remove(errorFile);
    m_process.setStandardOutputFile(outputFile);
    m_process.setStandardErrorFile(errorFile);
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.start();
    m_started = m_process.waitForStarted(startTimeoutMs);
}

CChildProgram::~CChildProgram()
{
    Stop();
}

void CChildProgram::ReadOutput()
{
    QFile file(m_outputFile);
    // A failed open or seek leaves the offset, the partial line and the lines unchanged, so the
    // next call simply tries again.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_outputRead))
        return;
    const QByteArray more = file.readAll();
    m_outputRead += more.size();
    // Text after the last newline waits in m_partial for the rest of its line; for example "ab\nc"
    // adds the line "ab" and keeps "c".
    m_partial += more;
    qsizetype end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_partial.left(end)));
        // m_taken runs parallel to m_lines, one flag per line, so the two must always be appended
        // together.
        m_taken.append(false);
        m_partial.remove(0, end + 1);
    }
}

QString CChildProgram::TakeLine(const QString& prefix)
{
    // The earliest untaken match wins, so two calls with the same prefix return two different
    // lines in the order they were printed.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (!m_taken[i] && m_lines[i].startsWith(prefix)) {
            m_taken[i] = true;
            return m_lines[i];
        }
    }
    return {};
}

QString CChildProgram::WaitForLine(const QString& prefix, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Looked at before reading, so that nothing written before the end is missed.
        const bool ended = !IsRunning();
        ReadOutput();
        const QString line = TakeLine(prefix);
        if (!line.isNull() || ended || deadline.hasExpired())
            return line;
        // Doubles as a short sleep that ends early when the program does.
        m_process.waitForFinished(int(qMin<qint64>(deadline.remainingTime(), 20)));
    }
}

QStringList CChildProgram::Lines()
{
    ReadOutput();
    return m_lines;
}

QString CChildProgram::Output() const
{
    return ReadAll(m_outputFile);
}

QString CChildProgram::ErrorOutput() const
{
    return ReadAll(m_errorFile);
}

int CChildProgram::ExitCode() const
{
    // exitStatus and exitCode say nothing useful after a failed start or while the process runs,
    // so those cases are ruled out first.
    if (m_process.error() == QProcess::FailedToStart || IsRunning() ||
        m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

int CChildProgram::WaitForExit(int timeoutMs)
{
    if (IsRunning())
        m_process.waitForFinished(timeoutMs);
    ReadOutput();
    return ExitCode();
}

int CChildProgram::Stop()
{
    if (IsRunning()) {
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

double CChildProgram::CpuSeconds() const
{
    // When the program is not running this path names no live process, the open fails, and the
    // result is 0.0.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return 0.0;
    // The fields after the command name, which is in parentheses and may hold spaces:
    // utime and stime are the 12th and 13th of them.
    const QByteArray text = stat.readAll();
    // The +2 skips the closing parenthesis and the space after it, so fields[0] is the state field
    // that follows the name.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0.0;
    // The ticks are divided by the clock rate to get seconds; for example 250 ticks at 100 per
    // second give 2.5.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}
