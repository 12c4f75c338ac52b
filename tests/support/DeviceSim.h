#pragma once

#include "ChildProgram.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Runs the device simulator (satchel-device, found through SATCHEL_DEVICE_SIM) as a child
// process for the life of the object, for tests that need a device at the other end of the link.
//
// Unless the arguments say otherwise, "--port 0" is added (so that tests never clash on a port)
// and "--trace" points at a file in a folder of the object's own. The destructor stops the
// process: SIGTERM, a bounded wait, then SIGKILL.
class CDeviceSim final
{
public:
    // One line of the trace: "cmd > UserPassword" is {"cmd", '>', "UserPassword", -1};
    // "back < <chunk 4096 bytes>" is {"back", '<', {}, 4096}.
    struct TraceLine
    {
        QByteArray channel;
        char dir = 0;
        QByteArray bytes;      // unescaped
        qint64 chunkSize = -1; // for a chunk line
    };

    // Starts the simulator and waits up to startTimeoutMs for its "listening <port>" line.
    explicit CDeviceSim(const QStringList& arguments, int startTimeoutMs = 10000);
    ~CDeviceSim();
    Q_DISABLE_COPY_MOVE(CDeviceSim)

    // True once the simulator listens; when false, ErrorOutput() usually says why.
    bool IsListening() const { return m_port != 0; }
    quint16 Port() const { return m_port; }
    // The simulator's process id (0 when it is not running), to freeze it with SIGSTOP.
    qint64 ProcessId() const { return m_program->ProcessId(); }

    // The first stdout line starting with prefix that no earlier call returned, waiting up to
    // timeoutMs for it; a null string when none came (or the process ended without it).
    QString WaitForLine(const QString& prefix, int timeoutMs = 10000);
    // Every stdout line so far.
    QStringList Lines();
    // Everything the simulator wrote on stderr so far.
    QString ErrorOutput() const;

    QString TracePath() const { return m_tracePath; }
    // The trace lines as written; given a channel, only that channel's, without the channel
    // word ("> UserPassword").
    QStringList TraceLines(const QByteArray& channel = {}) const;
    QList<TraceLine> ParsedTrace() const;

    // Waits up to timeoutMs for the process to end by itself; its exit code, or -1 when it is
    // still running or crashed.
    int WaitForExit(int timeoutMs);
    // Ends the process (SIGTERM, then SIGKILL after a bounded wait); its exit code, or -1 when
    // it had to be killed or crashed.
    int Stop();

    // Bytes as the trace and the event lines show them: printable ASCII as it is, "\\" for a
    // backslash, \xNN for any other byte.
    static QByteArray Escape(QByteArrayView bytes);
    static QByteArray Unescape(QByteArrayView text);

    // The simulator's path from the environment.
    static QString Program();

private:
    QTemporaryDir m_dir;
    QString m_tracePath;
    std::unique_ptr<CChildProgram> m_program;
    quint16 m_port = 0;
};
