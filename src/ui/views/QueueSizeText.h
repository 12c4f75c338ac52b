#pragma once

#include <QString>
#include <QtGlobal>

// The size column of the queue: "n BYTES" up to 1024 bytes, then kilobytes below 1,049,600
// bytes, then megabytes; a folder shows gigabytes past 1024 MB. The figures are cut, never
// rounded, to two decimals (1,049,599 bytes are 1024.99 KB). Counts are 64-bit, so a file of
// 4 GiB or more shows its real size.
QString QueueSizeText(quint64 bytes, bool folder);

// x ≥ 1 with two decimals, cut rather than rounded after rounding to six places.
QString FormatTwoDecimals(double x);
