// The window attached: the send of bench_send with every progress notification delivered the
// way the window receives it, through CLinkNotices, which queues each step for the window's
// thread (a thread running a Qt event loop) and lets the link go on at once, against the same
// send with no window. Each send with the window counts until the window has taken the last
// step, so a window that falls behind shows in the figure. There is no desktop pane yet to
// draw the bar; once there is, the steps' receiver becomes the real pane on the offscreen
// platform.
#include "BenchFiles.h"
#include "BenchOptions.h"
#include "BenchReport.h"
#include "BenchRig.h"
#include "UserSeam.h"
#include "views/LinkNotices.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

using namespace BenchReport;

namespace {

// Progress as the window gets it.
class CWindowHop final : public IDesktopNotifier
{
public:
    CWindowHop() : m_notices(IUserSeam::Forwarder())
    {
        m_notices.moveToThread(&m_thread);
        QObject::connect(
            &m_notices, &CLinkNotices::TransferProgress, &m_notices,
            [this](double step) {
                m_bar = step == 0.0 ? 0.0 : m_bar + step;
                ++m_delivered;
            },
            Qt::DirectConnection);
        m_thread.start();
    }
    ~CWindowHop() override
    {
        m_thread.quit();
        m_thread.wait();
    }
    Q_DISABLE_COPY_MOVE(CWindowHop)

    void OnTransferProgress(double step) override { m_notices.OnTransferProgress(step); }
    void OnRegistrationError(const QString&) override {}

    // Waits until the window has taken every step sent so far.
    void Drain()
    {
        QMetaObject::invokeMethod(
            &m_notices, [] {}, Qt::BlockingQueuedConnection);
    }
    // Read after Drain().
    qint64 Delivered() const { return m_delivered; }

private:
    QThread m_thread;
    CLinkNotices m_notices;
    double m_bar = 0.0;     // only the window thread touches it
    qint64 m_delivered = 0; // likewise
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const CBenchOptions o = CBenchOptions::Parse();
    const QString work = BenchFiles::FreshFolder(o.workDir, QStringLiteral("window"));
    const QString big = BenchFiles::BigFile(o.workDir, o.fileMiB);
    const QString tree = BenchFiles::Tree(o.workDir, o.treeFiles);
    const qint64 treeBytes = BenchFiles::TreeBytes(tree);

    CCoreRig core(work, {QStringLiteral("--store"), work + QStringLiteral("/sim-store")});
    if (!core.Problem().isEmpty()) {
        PrintFailure(QStringLiteral("window"), core.Problem());
        return 1;
    }
    CProgressCounter noWindow;
    CWindowHop window;
    // Every run writes new files, as in bench_send.
    const QString store = work + QStringLiteral("/sim-store");
    const auto clear = [&] {
        QDir(store + QStringLiteral("/Others")).removeRecursively();
        QDir(store + QStringLiteral("/Folders")).removeRecursively();
    };
    const auto without = [&](const QString& path) {
        core.SetDesktop(&noWindow);
        return core.SendPass(path);
    };
    const auto with = [&](const QString& path) {
        core.SetDesktop(&window);
        const bool sent = core.SendPass(path);
        window.Drain();
        return sent;
    };

    bool failed = false;
    const auto report = [&](const QString& figure, const Paired& runs, const QString& value) {
        if (runs.failed) {
            PrintFailure(figure, QStringLiteral("a transfer failed"));
            failed = true;
            return;
        }
        PrintRatio(figure, value, runs.Ratio(), QStringLiteral("the same send without it"), 0.95);
        std::printf("  pairs %.2f to %.2f\n",
                    *std::min_element(runs.ratios.begin(), runs.ratios.end()),
                    *std::max_element(runs.ratios.begin(), runs.ratios.end()));
    };

    const qint64 before = window.Delivered();
    const Paired file = RunPaired(
        o.reps, [&] { return without(big); }, [&] { return with(big); }, {}, {}, clear);
    const qint64 perFile =
        file.satchel.isEmpty() ? 0 : (window.Delivered() - before) / file.satchel.size();
    report(QStringLiteral("send %1 MiB file, window attached").arg(o.fileMiB), file,
           QStringLiteral("%1 (%2 notifications a file)")
               .arg(Rate(o.fileMiB << 20, file.SatchelSeconds()))
               .arg(perFile));

    const Paired folder = RunPaired(
        o.reps, [&] { return without(tree); }, [&] { return with(tree); }, {}, {}, clear);
    report(QStringLiteral("send folder of %1 files, window attached").arg(o.treeFiles), folder,
           FileRate(o.treeFiles, treeBytes, folder.SatchelSeconds()));
    core.SetDesktop(&noWindow);
    return failed ? 1 : 0;
}
