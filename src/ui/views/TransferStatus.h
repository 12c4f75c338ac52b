#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

// The status line of a send: what is being sent, how much of it arrived, the speed and the time
// left ("Sending "trip" — 41.2 of 317.0 MB, 38.5 MB/s, 7 s left"). The speed is taken over the
// last few seconds, so that it follows a link that speeds up or slows down.
class CTransferStatus final
{
public:
    // A new entry starts: its name and size in bytes, at msecs on any steady clock.
    void Begin(const QString& name, qint64 totalBytes, qint64 msecs);
    // done bytes of it have arrived at msecs.
    void Update(qint64 doneBytes, qint64 msecs);
    void Clear();

    bool IsActive() const { return m_active; }
    QString Text() const;
    // Thousandths of the entry that arrived; -1 when its size is not known.
    int Permille() const;
    // Bytes a second over the last few seconds; 0 while not yet known.
    double BytesPerSecond() const;

    // "41.2 MB", "812.0 KB", "1.25 GB", "17 bytes": in the unit that fits, one decimal (two
    // for gigabytes).
    static QString ByteText(double bytes);
    // "7 s", "2 min 5 s", "1 h 3 min".
    static QString TimeText(qint64 seconds);

private:
    bool m_active = false;
    QString m_name;
    qint64 m_total = 0;
    qint64 m_done = 0;
    // (msecs, bytes) of recent updates, oldest first.
    QList<QPair<qint64, qint64>> m_samples;
};
