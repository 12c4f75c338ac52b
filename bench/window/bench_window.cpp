// The window attached: the send of bench_send with the real desktop pane on the offscreen
// platform, shown and following the queue, its bar and status line fed by the link's notices
// as the program wires them, against the same send with no window. In both runs the pass runs
// on a thread of its own while this thread runs the window's event loop.
#include "BenchFiles.h"
#include "BenchOptions.h"
#include "BenchReport.h"
#include "BenchRig.h"
#include "NoCommands.h"
#include "UserSeam.h"
#include "views/DesktopView.h"
#include "views/LinkNotices.h"
#include "views/PaneCommands.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <algorithm>
#include <cstdio>
#include <thread>

using namespace BenchReport;

namespace {

// Runs send on a thread of its own while this thread serves the window; returns its result
// once every notice it caused has been handled.
bool SendWhileServing(const std::function<bool()>& send)
{
    QEventLoop loop;
    bool result = false;
    std::thread pass([&] {
        result = send();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    pass.join();
    QCoreApplication::processEvents();
    return result;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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

    // The main window's desktop pane, wired as the program wires it.
    QWidget window;
    window.resize(800, 566);
    CNoCommands commands;
    auto* pane = new CDesktopView(commands, &window);
    pane->setGeometry(0, 0, 800, 200);
    auto* notices = new CLinkNotices(IUserSeam::Forwarder(), &window);
    QObject::connect(notices, &CLinkNotices::TransferProgress, pane,
                     &CDesktopView::OnTransferProgress);
    QObject::connect(notices, &CLinkNotices::EntryBytes, pane, &CDesktopView::OnEntryBytes);
    qint64 statusLines = 0;
    QObject::connect(pane, &CDesktopView::TransferTextChanged, &window,
                     [&statusLines](const QString&, int) { ++statusLines; });
    pane->Attach(&core.Session());
    window.show();

    // Every run writes new files, as in bench_send.
    const QString store = work + QStringLiteral("/sim-store");
    const auto clear = [&] {
        QDir(store + QStringLiteral("/Others")).removeRecursively();
        QDir(store + QStringLiteral("/Folders")).removeRecursively();
    };
    const auto without = [&](const QString& path) {
        core.SetDesktop(&noWindow);
        return SendWhileServing([&] { return core.SendPass(path); });
    };
    const auto with = [&](const QString& path) {
        core.SetDesktop(notices);
        return SendWhileServing([&] { return core.SendPass(path); });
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

    const qint64 before = statusLines;
    const Paired file = RunPaired(
        o.reps, [&] { return without(big); }, [&] { return with(big); }, {}, {}, clear);
    const qint64 perFile =
        file.satchel.isEmpty() ? 0 : (statusLines - before) / file.satchel.size();
    report(QStringLiteral("send %1 MiB file, desktop pane attached").arg(o.fileMiB), file,
           QStringLiteral("%1 (%2 status lines a file)")
               .arg(Rate(o.fileMiB << 20, file.SatchelSeconds()))
               .arg(perFile));

    const Paired folder = RunPaired(
        o.reps, [&] { return without(tree); }, [&] { return with(tree); }, {}, {}, clear);
    report(QStringLiteral("send folder of %1 files, desktop pane attached").arg(o.treeFiles),
           folder, FileRate(o.treeFiles, treeBytes, folder.SatchelSeconds()));
    core.SetDesktop(&noWindow);
    notices->Detach();
    pane->Attach(nullptr);
    return failed ? 1 : 0;
}
