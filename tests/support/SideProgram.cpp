/*
 * Runs a helper program for the object's lifetime and keeps the first stdout line it prints as its
 * address. The constructor waits up to 10 s for the start and up to 10 s per read for that line.
 * The destructor sends SIGTERM, waits 5 s, then kills it.
 */
#include "SideProgram.h"

namespace {

constexpr int kStartMs = 10000;
constexpr int kStopMs = 5000;

} // namespace

CSideProgram::CSideProgram(const QString& program, const QStringList& arguments)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(kStartMs))
        return;
    QByteArray output;
    // Reads until a newline shows up. A program that prints nothing leaves after one 10 s wait
    // with an empty address.
    while (!output.contains('\n') && m_process.waitForReadyRead(kStartMs))
        output += m_process.readAllStandardOutput();
    m_address = output.left(output.indexOf('\n')).trimmed();
}

CSideProgram::~CSideProgram()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(kStopMs)) {
        m_process.kill();
        m_process.waitForFinished(kStopMs);
    }
}
