#include "QueueSizeText.h"

QString FormatTwoDecimals(double x)
{
    // Rounded to six places first, as the digits were taken from a six-place conversion:
    // 1.9999999 becomes 2.00, not 1.99.
    const QString six = QString::number(x, 'f', 6);
    return six.left(six.indexOf(u'.') + 3);
}

QString QueueSizeText(quint64 bytes, bool folder)
{
    if (bytes <= 1024)
        return QStringLiteral("%1 BYTES").arg(bytes);
    const quint64 kilobytes = bytes >> 10;
    if (kilobytes <= 1024)
        return FormatTwoDecimals(double(bytes) / 1024.0) + QStringLiteral(" KB");
    const double megabytes = double(kilobytes) / 1024.0;
    if (folder && megabytes > 1024.0)
        return FormatTwoDecimals(megabytes / 1024.0) + QStringLiteral(" GB");
    return FormatTwoDecimals(megabytes) + QStringLiteral(" MB");
}
