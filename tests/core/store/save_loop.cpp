// Saves the two crash-test queues in turn, over and over, until it is killed (or, should the
// test die first, until a time limit ends it).
#include "CrashQueues.h"
#include "store/FileCatalogue.h"

#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    CFileCatalogue catalogue(QString::fromLocal8Bit(argv[1]));
    const QStringList queues[2] = {CrashQueue(0), CrashQueue(1)};
    std::puts("ready");
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; timer.elapsed() < 60000; ++round) {
        if (!catalogue.SaveQueue(queues[round % 2]))
            return 1;
    }
    return 0;
}
