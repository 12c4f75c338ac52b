/*
 * Reads the bench command line, pins this process to one processor, applies the --quick sizes, and
 * moves HOME and XDG_CONFIG_HOME into the work folder. The pinning happens inside Parse, so Parse
 * must run before the bench starts threads or child programs.
 */
#include "BenchOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <sched.h>

CBenchOptions CBenchOptions::Parse()
{
    CBenchOptions o;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option that needs a value is ignored when it is the last argument.
        const bool hasValue = i + 1 < args.size();
        if (a == u"--quick") {
            o.quick = true;
        } else if (a == u"--work" && hasValue) {
            o.workDir = args[++i];
        } else if (a == u"--reps" && hasValue) {
            o.reps = qMax(1, args[++i].toInt());
        } else if (a == u"--cpu" && hasValue) {
            const QString cpu = args[++i];
            // -2 means no pinning. Any other text that is not a number reads as 0.
            o.cpu = cpu == u"any" ? -2 : cpu.toInt();
        }
    }
    if (o.cpu != -2) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        // With the default of -1, the loop takes the lowest processor in the current affinity
        // mask. If the mask cannot be read, qMax below pins the process to processor 0.
        if (o.cpu == -1 && sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
            for (int c = 0; c < CPU_SETSIZE && o.cpu < 0; ++c) {
                if (CPU_ISSET(c, &allowed))
                    o.cpu = c;
            }
        }
        // Threads started from here on, and the programs started from here, inherit it.
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(qMax(o.cpu, 0), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    if (o.quick) {
        o.fileMiB = 16;
        o.treeFiles = 300;
        o.listingEntries = 1000;
        o.memoryMiB = 64;
        o.startupEntries = 1000;
        // --quick caps the repetitions at one, whatever --reps asked for.
        o.reps = qMin(o.reps, 1);
    }
    if (o.workDir.isEmpty())
        o.workDir = QDir::temp().filePath(QStringLiteral("satchel-bench"));
    o.workDir = QDir(o.workDir).absolutePath();
    QDir().mkpath(o.workDir + QStringLiteral("/home/.config"));
    qputenv("HOME", QFile::encodeName(o.workDir + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(o.workDir + QStringLiteral("/home/.config")));
    return o;
}
