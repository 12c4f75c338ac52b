// Start-up with a stored queue: a fresh process runs the program's own start-up (no password
// stored) up to the main window shown with the queue's rows painted, every entry a file that
// exists. The time runs from the moment the process is started.
#include "BenchFiles.h"
#include "BenchOptions.h"
#include "BenchReport.h"
#include "HarborlinkApp.h"
#include "MainFrame.h"
#include "controls/DesktopListCtrl.h"
#include "store/DataFolder.h"
#include "store/FileCatalogue.h"
#include "views/DesktopView.h"
#include "views/QueueModel.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace BenchReport;

namespace {

constexpr double kTargetSeconds = 1.0;

// Notes the first paint of the list that shows every row.
class CPaintWatch final : public QObject
{
public:
    CPaintWatch(CDesktopView* pane, int rows) : m_pane(pane), m_rows(rows) {}
    bool done = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!done && event->type() == QEvent::Paint && m_pane->Model()->RowCount() == m_rows &&
            m_pane->FileList()->isVisible()) {
            done = true;
            const qint64 at = QDateTime::currentMSecsSinceEpoch();
            // After the paint itself: the rows are on the screen when the event is through.
            QMetaObject::invokeMethod(
                watched,
                [at] {
                    std::printf("painted %lld\n", static_cast<long long>(at));
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    CDesktopView* m_pane;
    int m_rows;
};

// The started process: the program's start-up up to the rows painted.
int Child(int argc, char* argv[], int rows)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("AVAHI_COMPAT_NOWARN", "1");
    QApplication app(argc, argv);
    QTemporaryDir runtime;
    CLinkConfig config;
    config.listenAddress = "127.0.0.1";
    config.listenPort = 0;
    config.advertise = false;
    CHarborlinkApp harborlink(config, runtime.path());
    CPaintWatch* watch = nullptr;
    if (!harborlink.InitInstance({}) || !harborlink.MainFrame())
        return 1;
    CDesktopView* pane = harborlink.MainFrame()->GetDesktopPane();
    watch = new CPaintWatch(pane, rows);
    pane->FileList()->viewport()->installEventFilter(watch);
    app.exec();
    const bool painted = watch->done;
    harborlink.ExitInstance();
    delete watch;
    return painted ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--child") == 0)
            return Child(argc, argv, QByteArray(argv[i + 1]).toInt());
    }
    QCoreApplication app(argc, argv);
    const CBenchOptions o = CBenchOptions::Parse();
    const QString tree = BenchFiles::Tree(o.workDir, o.startupEntries);
    QStringList queue;
    QDirIterator it(tree, QDir::Files);
    while (it.hasNext())
        queue.append(it.next());
    // The queue saved at the last exit, where the program finds it (HOME is the bench's).
    QDir().mkpath(GetDataFolder());
    const QString catalogPath = GetDataFolder() + QStringLiteral("SKData.xml");
    const QString figure = QStringLiteral("start-up with %1 queued entries").arg(o.startupEntries);
    if (queue.size() != o.startupEntries) {
        PrintFailure(figure, QStringLiteral("cannot make the files"));
        return 1;
    }

    QList<double> total;
    for (int i = 0; i < o.reps; ++i) {
        // The program saves the queue as it ends: it is written afresh for every start.
        if (!CFileCatalogue(catalogPath).SaveQueue(queue)) {
            PrintFailure(figure, QStringLiteral("cannot write the catalogue"));
            return 1;
        }
        QProcess child;
        const qint64 started = QDateTime::currentMSecsSinceEpoch();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), QString::number(o.startupEntries)});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            PrintFailure(figure, QStringLiteral("the window did not show the queue"));
            return 1;
        }
        const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
        if (words.size() != 2 || words[0] != "painted") {
            PrintFailure(figure, QStringLiteral("the window did not show the queue"));
            return 1;
        }
        total.append(double(words[1].toLongLong() - started) / 1000.0);
    }
    const double seconds = Median(total);
    std::printf("%s: %.0f ms to the main window with its rows painted  ratio %.2f of the 1 s "
                "budget  (target under 1 s: %s)\n",
                qPrintable(figure), seconds * 1000, seconds / kTargetSeconds,
                seconds < kTargetSeconds ? "met" : "MISSED");
    return seconds < kTargetSeconds ? 0 : 1;
}
