/*
 * Writes the 0 to 250 cycle index by index, shifted by seed.
 */
#include "PatternBytes.h"

QByteArray PatternBytes(qsizetype n, int seed)
{
    QByteArray bytes(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        bytes[i] = char((i + seed) % 251);
    return bytes;
}
