// Start-up with a stored queue: the time from starting a process to the queue loaded from the
// catalogue file, with every entry a file that exists. There is no desktop pane yet; once
// there is, the time runs to the queue shown in it.
#include "BenchFiles.h"
#include "BenchOptions.h"
#include "BenchReport.h"
#include "protocol/SyncSession.h"
#include "store/FileCatalogue.h"
#include "store/PasswordStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>

using namespace BenchReport;

namespace {

constexpr double kTargetSeconds = 1.0;

// The started process: what the program does at start-up up to the queue loaded.
int Child(const QString& catalogPath)
{
    QElapsedTimer timer;
    timer.start();
    CPasswordStore passwords;
    CLinkConfig config;
    config.advertise = false;
    CSyncSession session(config, passwords, nullptr, catalogPath);
    session.RestoreQueue();
    std::printf("loaded %d %.1f\n", session.Queue().Count(), double(timer.nsecsElapsed()) / 1e6);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == u"--child")
        return Child(args[2]);

    const CBenchOptions o = CBenchOptions::Parse();
    const QString work = BenchFiles::FreshFolder(o.workDir, QStringLiteral("startup"));
    const QString tree = BenchFiles::Tree(o.workDir, o.startupEntries);
    QStringList queue;
    QDirIterator it(tree, QDir::Files);
    while (it.hasNext())
        queue.append(it.next());
    const QString catalogPath = work + QStringLiteral("/SKData.xml");
    if (queue.size() != o.startupEntries || !CFileCatalogue(catalogPath).SaveQueue(queue)) {
        PrintFailure(QStringLiteral("start-up"), QStringLiteral("cannot write the catalogue"));
        return 1;
    }

    const QString figure = QStringLiteral("start-up with %1 queued entries").arg(o.startupEntries);
    QList<double> total;
    QList<double> inside;
    for (int i = 0; i < o.reps; ++i) {
        QProcess child;
        QElapsedTimer timer;
        timer.start();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), catalogPath});
        if (!child.waitForFinished(60000)) {
            PrintFailure(figure, QStringLiteral("the start did not end"));
            return 1;
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
        if (words.size() != 3 || words[1].toInt() != o.startupEntries) {
            PrintFailure(figure, QStringLiteral("the queue did not load whole"));
            return 1;
        }
        total.append(seconds);
        inside.append(words[2].toDouble() / 1000.0);
    }
    const double seconds = Median(total);
    std::printf("%s: %.0f ms to the queue loaded (%.0f ms of it loading)  ratio %.2f of the 1 s "
                "budget  (target under 1 s: %s)\n",
                qPrintable(figure), seconds * 1000, Median(inside) * 1000, seconds / kTargetSeconds,
                seconds < kTargetSeconds ? "met" : "MISSED");
    return seconds < kTargetSeconds ? 0 : 1;
}
