// Ten thousand files dropped at once on the real desktop pane (offscreen platform): the time to
// every row shown, the time to every size counted, and the longest the window's thread was
// held at a time from the drop on (measured by a 5 ms timer that notes how late it fires).
#include "BenchFiles.h"
#include "BenchOptions.h"
#include "BenchReport.h"
#include "NoCommands.h"
#include "controls/DesktopListCtrl.h"
#include "protocol/SyncSession.h"
#include "store/PasswordStore.h"
#include "views/DesktopView.h"
#include "views/PaneCommands.h"
#include "views/QueueModel.h"

#include <QApplication>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <cstdio>

using namespace BenchReport;

namespace {

// In seconds, like the shown time it is compared with, so the rows must be painted within 1000 ms
// of the drop.
constexpr double kShownTarget = 1.0;
// Also in seconds: no gap between timer ticks may reach 100 ms.
constexpr double kBlockTarget = 0.1;

// Notes when the list is first painted with every row.
class CPaintWatch final : public QObject
{
public:
    CPaintWatch(CDesktopView* pane, int rows, QElapsedTimer& clock)
        : m_pane(pane), m_rows(rows), m_clock(clock)
    {
    }
    // Milliseconds on the shared clock at the first paint of the viewport while the model holds
    // every row; it stays -1 until then and never changes after.
    qint64 paintedAt = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only the first paint that finds all rows counts, so later repaints of the full list do
        // not move the time.
        if (paintedAt < 0 && event->type() == QEvent::Paint &&
            m_pane->Model()->RowCount() == m_rows)
            paintedAt = m_clock.elapsed();
        // Returning false lets the paint reach the viewport, so watching does not change what is
        // drawn.
        return false;
    }

private:
    CDesktopView* m_pane;
    int m_rows;
    QElapsedTimer& m_clock;
};

// True when no row still shows the counting text; an empty model counts as done, which is why the
// tick also waits for the full paint.
bool AllCounted(const CQueueModel& model)
{
    for (int row = 0; row < model.RowCount(); ++row)
        if (model.SizeTextAt(row) == CQueueModel::kCounting)
            return false;
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const CBenchOptions o = CBenchOptions::Parse();
    const int count = o.startupEntries;
    const QString work = BenchFiles::FreshFolder(o.workDir, QStringLiteral("drop"));
    const QString tree = BenchFiles::Tree(o.workDir, count);
    QList<QUrl> urls;
    QDirIterator it(tree, QDir::Files);
    while (it.hasNext())
        urls.append(QUrl::fromLocalFile(it.next()));
    const QString figure = QStringLiteral("drop of %1 files").arg(count);
    if (urls.size() != count) {
        PrintFailure(figure, QStringLiteral("cannot make the files"));
        return 1;
    }

    CPasswordStore passwords;
    CLinkConfig config;
    config.advertise = false;
    CSyncSession session(config, passwords, nullptr, work + QStringLiteral("/SKData.xml"));
    CNoCommands commands;
    CDesktopView pane(commands);
    pane.resize(800, 200);
    pane.Attach(&session);
    pane.show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    CPaintWatch watch(&pane, count, clock);
    pane.FileList()->viewport()->installEventFilter(&watch);

    // The longest gap between two ticks. Timers only fire inside the loop, so the first gap runs
    // from the drop and includes the synchronous drop handling.
    qint64 lastTick = clock.elapsed();
    qint64 longest = 0;
    qint64 countedAt = -1;
    QEventLoop loop;
    QTimer ticks;
    ticks.setInterval(5);
    // Each tick takes the gap since the previous one: ticks at 10 ms and then 190 ms make a hold
    // of 180 ms. The loop quits once the full list has been painted and every size is counted.
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
        if (watch.paintedAt >= 0 && AllCounted(*pane.Model())) {
            countedAt = now;
            loop.quit();
        }
    });
    // A cap of 60 s: if it ends the loop, the painted or counted time stays -1 and the run is
    // reported as a failure.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    ticks.start();

    auto* data = new QMimeData;
    data->setUrls(urls);
    const QPoint at(400, 100);
    // The enter event comes before the drop, as in a real drag, and both events carry the same
    // mime data.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(&pane, &enter);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, {});
    const qint64 dropAt = clock.elapsed();
    lastTick = dropAt;
    QApplication::sendEvent(&pane, &drop);
    loop.exec();
    // Freed only after the loop, because both stack events point at it.
    delete data;

    if (watch.paintedAt < 0 || countedAt < 0 || session.Queue().Count() != count) {
        PrintFailure(
            figure,
            QStringLiteral("the rows did not all show (%1 rows, %2 queued, painted %3, counted %4)")
                .arg(pane.Model()->RowCount())
                .arg(session.Queue().Count())
                .arg(watch.paintedAt)
                .arg(countedAt));
        return 1;
    }
    // Milliseconds become seconds for the ratio: a full paint 850 ms after the drop gives 0.85,
    // which is a ratio of 0.85 against the 1 s target.
    const double shown = double(watch.paintedAt - dropAt) / 1000.0;
    const double blocked = double(longest) / 1000.0;
    PrintRatio(figure + QStringLiteral(", every row shown"),
               QStringLiteral("%1 ms").arg(shown * 1000, 0, 'f', 0), shown / kShownTarget,
               QStringLiteral("the 1 s budget"), 0);
    PrintLine(figure + QStringLiteral(", every size counted"),
              QStringLiteral("%1 ms").arg(double(countedAt - dropAt), 0, 'f', 0));
    PrintRatio(figure + QStringLiteral(", longest hold of the window's thread"),
               QStringLiteral("%1 ms").arg(blocked * 1000, 0, 'f', 0), blocked / kBlockTarget,
               QStringLiteral("the 100 ms budget"), 0);
    const bool met = shown < kShownTarget && blocked < kBlockTarget;
    std::printf("  targets (rows under 1 s, no hold over 100 ms): %s\n", met ? "met" : "MISSED");
    pane.Attach(nullptr);
    return met ? 0 : 1;
}
