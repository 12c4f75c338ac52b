#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A service that a test process needs before Qt starts, such as a virtual X display or a
// session bus of its own: started with its arguments, it prints where to reach it on its first
// line of output, and runs until the object is destroyed.
class CSideProgram final
{
public:
    CSideProgram(const QString& program, const QStringList& arguments);
    ~CSideProgram();
    CSideProgram(const CSideProgram&) = delete;
    CSideProgram& operator=(const CSideProgram&) = delete;

    // The first line it printed, trimmed; empty when it did not start or said nothing in time.
    QByteArray Address() const { return m_address; }

private:
    QProcess m_process;
    QByteArray m_address;
};
