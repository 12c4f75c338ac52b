#pragma once

#include <QStringList>

// The two queues that the crash test's child process saves in turn: large enough that a save
// takes a while, different in length so that a mix or a cut of the two cannot pass for one.
inline QStringList CrashQueue(int which)
{
    const int count = which == 0 ? 20000 : 19000;
    const QString folder = which == 0
                               ? QStringLiteral("/home/someone/Documents/first queue/reports")
                               : QStringLiteral("/home/someone/Pictures/second queue/holidays");
    QStringList queue;
    queue.reserve(count);
    for (int i = 0; i < count; ++i) {
        queue.append(folder + QStringLiteral("/r\u00e9sum\u00e9 & <notes> \"%1\" with a long "
                                             "name to make the file large %2.txt")
                                  .arg(which)
                                  .arg(i));
    }
    return queue;
}
