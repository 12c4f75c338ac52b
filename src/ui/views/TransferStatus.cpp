/*
 * Tracks one send for the status line. Begin records the name, the size and a first sample of zero
 * bytes. Update appends (time, bytes) samples and trims them to about three seconds, and Clear
 * ends the send. Text joins the name and the done and total amounts, both in the total's unit, and
 * adds the speed and time left once BytesPerSecond has enough span. Permille feeds the bar. Update
 * does nothing before Begin or after Clear.
 */
#include "TransferStatus.h"

#include <algorithm>
#include <cmath>

namespace {

// How far back the speed looks, and how long it must have watched before it says anything.
constexpr qint64 kWindowMs = 3000;
constexpr qint64 kLeastMs = 300;

} // namespace

void CTransferStatus::Begin(const QString& name, qint64 totalBytes, qint64 msecs)
{
    m_active = true;
    m_name = name;
    // A negative size counts as unknown: Permille gives -1 and Text stops after the name.
    m_total = std::max<qint64>(0, totalBytes);
    m_done = 0;
    m_samples = {{msecs, 0}};
}

void CTransferStatus::Update(qint64 doneBytes, qint64 msecs)
{
    if (!m_active)
        return;
    // Only a negative count is raised to 0. A count past the total is kept as given, because the
    // upper bound is never below doneBytes.
    m_done = std::clamp<qint64>(doneBytes, 0, std::max(m_total, doneBytes));
    m_samples.append({msecs, m_done});
    // Keep one sample older than the window, so the speed always spans a whole window.
    while (m_samples.size() > 2 && msecs - m_samples[1].first >= kWindowMs)
        m_samples.removeFirst();
}

void CTransferStatus::Clear()
{
    m_active = false;
    m_name.clear();
    m_total = m_done = 0;
    m_samples.clear();
}

double CTransferStatus::BytesPerSecond() const
{
    if (m_samples.size() < 2)
        return 0.0;
    const auto& first = m_samples.first();
    const auto& last = m_samples.last();
    const qint64 span = last.first - first.first;
    // Text shows no speed and no time left until the kept samples span 300 ms.
    if (span < kLeastMs)
        return 0.0;
    // Example: 0 bytes at 0 ms and 6,000,000 bytes at 3,000 ms give 2,000,000 bytes a second.
    return double(last.second - first.second) * 1000.0 / double(span);
}

int CTransferStatus::Permille() const
{
    if (!m_active || m_total <= 0)
        return -1;
    // Example: 41 of 317 bytes gives 41000 / 317 = 129. A done count past the total is held at
    // 1000.
    return int(std::min<qint64>(1000, m_done * 1000 / m_total));
}

QString CTransferStatus::ByteText(double bytes)
{
    constexpr double kKilo = 1024.0;
    if (bytes < kKilo)
        return QStringLiteral("%1 bytes").arg(qint64(bytes));
    if (bytes < kKilo * kKilo)
        return QStringLiteral("%1 KB").arg(bytes / kKilo, 0, 'f', 1);
    if (bytes < kKilo * kKilo * kKilo)
        return QStringLiteral("%1 MB").arg(bytes / (kKilo * kKilo), 0, 'f', 1);
    // Gigabytes move slowly: a second decimal shows that they do.
    return QStringLiteral("%1 GB").arg(bytes / (kKilo * kKilo * kKilo), 0, 'f', 2);
}

QString CTransferStatus::TimeText(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    // The minutes are what is left within the hour: 3,780 s gives "1 h 3 min". The seconds are
    // dropped.
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds / 60 % 60);
}

QString CTransferStatus::Text() const
{
    if (!m_active)
        return {};
    QString text = QStringLiteral("Sending \"%1\"").arg(m_name);
    if (m_total <= 0)
        return text;
    // Both amounts in the unit of the total, so that they read as one measure.
    const QString totalText = ByteText(double(m_total));
    // This is the word after the number, such as "MB" from "317.0 MB". For "bytes" the scale stays
    // 1, and the done count is shown whole.
    const QString unit = totalText.section(u' ', 1);
    double scale = 1.0;
    if (unit == u"KB")
        scale = 1024.0;
    else if (unit == u"MB")
        scale = 1024.0 * 1024.0;
    else if (unit == u"GB")
        scale = 1024.0 * 1024.0 * 1024.0;
    const int decimals = unit == u"GB" ? 2 : 1;
    const QString doneText = scale == 1.0 ? QString::number(m_done)
                                          : QString::number(double(m_done) / scale, 'f', decimals);
    text += QStringLiteral(" \u2014 %1 of %2").arg(doneText, totalText);
    const double speed = BytesPerSecond();
    if (speed > 0.0) {
        // The time left is rounded up: 100 bytes left at 30 bytes a second gives ceil(3.33) = 4 s.
        const qint64 left = qint64(std::ceil(double(m_total - m_done) / speed));
        text += QStringLiteral(", %1/s, %2 left").arg(ByteText(speed), TimeText(left));
    }
    return text;
}
