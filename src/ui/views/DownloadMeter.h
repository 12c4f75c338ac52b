#pragma once

#include <QElapsedTimer>
#include <QString>

// The bytes a download has brought so far and its speed, for the status line beside
// "Downloading "name"".
class CDownloadMeter final
{
public:
    void Start();
    void Add(qint64 bytes) { m_bytes += bytes; }
    qint64 Bytes() const { return m_bytes; }
    // Bytes a second since the start; negative while too little time has passed to say.
    double Rate() const;

    // "1.4 MB" and the like.
    static QString DataSize(qint64 bytes);
    // The status line: the name in double quotation marks, then what arrived and the speed
    // once there is something to tell.
    static QString StatusText(const QString& name, qint64 bytes, double rate);

private:
    QElapsedTimer m_clock;
    qint64 m_bytes = 0;
};
