#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// A helper program run for the life of the object (a device simulator, a reference device),
// its stdout and stderr in files rather than pipes: a caller that waits elsewhere for a long
// time, without an event loop, can never make the program block on a full pipe. The destructor
// stops it: SIGTERM, a bounded wait, then SIGKILL.
class CChildProgram final
{
public:
    // Starts program and waits up to startTimeoutMs for it to start; the output files are
    // emptied first.
    CChildProgram(const QString& program, const QStringList& arguments, const QString& outputFile,
                  const QString& errorFile, int startTimeoutMs = 10000);
    ~CChildProgram();
    Q_DISABLE_COPY_MOVE(CChildProgram)

    bool HasStarted() const { return m_started; }
    // The program's process id (0 when it is not running), to freeze it with SIGSTOP.
    qint64 ProcessId() const { return m_process.processId(); }

    // The first stdout line starting with prefix that no earlier call returned, waiting up to
    // timeoutMs for it; a null string when none came (or the program ended without it).
    QString WaitForLine(const QString& prefix, int timeoutMs);
    // Every complete stdout line so far.
    QStringList Lines();
    // Everything written on stdout so far, and on stderr.
    QString Output() const;
    QString ErrorOutput() const;

    // Waits up to timeoutMs for the program to end by itself; its exit code, or -1 when it is
    // still running, never started or crashed.
    int WaitForExit(int timeoutMs);
    bool IsRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Ends the program (SIGTERM, then SIGKILL after a bounded wait); its exit code, or -1 when
    // it had to be killed or crashed.
    int Stop();
    // Processor time the program has used so far (all its threads, user and system).
    double CpuSeconds() const;

private:
    void ReadOutput();
    QString TakeLine(const QString& prefix);
    int ExitCode() const;

    QProcess m_process;
    QString m_outputFile;
    QString m_errorFile;
    bool m_started = false;
    qint64 m_outputRead = 0;
    QByteArray m_partial;
    QStringList m_lines;
    QList<bool> m_taken;
};
