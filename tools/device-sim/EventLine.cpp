/*
 * Writes each line, its newline and the flush under one mutex, so lines from different threads
 * never interleave.
 */
#include "EventLine.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_printLock;

void PrintTo(FILE* stream, QByteArrayView line)
{
    const std::lock_guard guard(g_printLock);
    std::fwrite(line.data(), 1, size_t(line.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

void PrintEvent(QByteArrayView line)
{
    PrintTo(stdout, line);
}

void PrintProblem(QByteArrayView line)
{
    PrintTo(stderr, line);
}
