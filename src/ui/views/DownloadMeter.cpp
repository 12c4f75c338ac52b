/*
 * Counts a download's bytes from Start and turns them into a status line: Rate divides the bytes
 * by the elapsed milliseconds, and StatusText adds the size, then the speed, only once each has
 * something to show.
 */
#include "DownloadMeter.h"

#include <QLocale>

namespace {

// A speed measured over less than this jumps about too much to be worth showing.
constexpr qint64 kShortestMeasureMs = 1000;

} // namespace

void CDownloadMeter::Start()
{
    m_bytes = 0;
    m_clock.start();
}

double CDownloadMeter::Rate() const
{
    // Before Start, or within its first second, -1 tells StatusText to leave the speed out; e.g.
    // 3,000,000 bytes after 2000 ms give 1,500,000 bytes a second.
    if (!m_clock.isValid() || m_clock.elapsed() < kShortestMeasureMs)
        return -1.0;
    return double(m_bytes) * 1000.0 / double(m_clock.elapsed());
}

QString CDownloadMeter::DataSize(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString CDownloadMeter::StatusText(const QString& name, qint64 bytes, double rate)
{
    QString text = QStringLiteral("Downloading \"") + name + u'"';
    if (bytes <= 0)
        return text;
    text += QStringLiteral("   ") + DataSize(bytes);
    if (rate >= 0.0)
        text += QStringLiteral(" at %1/s").arg(DataSize(qint64(rate)));
    return text;
}
