#pragma once

#include <QByteArray>

// n bytes, byte k being (k + seed) mod 251, as in the simulator's scripted bodies (seed 0).
// 4096 is no multiple of 251, so a chunk out of place shows; different seeds tell files apart.
QByteArray PatternBytes(qsizetype n, int seed = 0);
