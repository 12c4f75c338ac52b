// The device pane on the offscreen platform with a listing of 10,000 entries in the shown
// category: the time from a completed listing to its rows shown (the notice handled, the list
// painted), and the UI thread's time for a listing that changed nothing, as on every 4000 ms
// tick. The first listing comes from satchel-device over the back-channel; the repeated ones
// refill the catalogue in place and send the same notice the link sends.
#include "BenchFiles.h"
#include "BenchOptions.h"
#include "BenchReport.h"
#include "BenchRig.h"
#include "NoCommands.h"
#include "UserSeam.h"
#include "controls/iPhoneListCtrl.h"
#include "views/LinkNotices.h"
#include "views/PaneCommands.h"
#include "views/iPhoneView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

using namespace BenchReport;

namespace {

constexpr double kShownBudgetMs = 200.0;
constexpr double kTickBudgetMs = 5.0;

QStringList Listing(int entries, int variant)
{
    QStringList paths;
    paths.reserve(entries);
    for (int i = 0; i < entries; ++i) {
        // Not in name order, as a device lists them.
        const int n = (i * 7919) % entries;
        paths.append(
            QStringLiteral("Documents/Report %1 of the quarter v%2.docx").arg(n).arg(variant));
    }
    return paths;
}

void PrintBudget(const QString& figure, double ms, double budget)
{
    std::printf("%s: %.2f ms  ratio %.2f of the %.0f ms budget  (target under %.0f ms: %s)\n",
                qPrintable(figure), ms, ms / budget, budget, budget,
                ms < budget ? "met" : "MISSED");
    std::fflush(stdout);
}

// Runs the UI thread's queued work (the notices), then paints the list when asked; the
// milliseconds taken.
double Deliver(CiPhoneView& pane, bool paint)
{
    QElapsedTimer clock;
    clock.start();
    QApplication::processEvents();
    if (paint)
        pane.FileList()->viewport()->repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const CBenchOptions o = CBenchOptions::Parse();
    const int entries = o.listingEntries;
    const QString work = BenchFiles::FreshFolder(o.workDir, QStringLiteral("device"));

    const QString script = work + QStringLiteral("/listing.txt");
    {
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly)) {
            PrintFailure(QStringLiteral("device pane"), QStringLiteral("cannot write ") + script);
            return 1;
        }
        file.write(Listing(entries, 0).join(u'\n').toUtf8() + '\n');
    }
    CCoreRig core(work, {QStringLiteral("--listing"), script});
    if (!core.Problem().isEmpty()) {
        PrintFailure(QStringLiteral("device pane"), core.Problem());
        return 1;
    }
    CNoCommands commands;
    CLinkNotices notices(IUserSeam::Forwarder());
    CiPhoneView pane(commands, IUserSeam::Forwarder());
    pane.resize(800, 366);
    pane.SetHeaderText(QStringLiteral("Connected to \"Bench\""));
    pane.Attach(&core.Session(), &notices);
    pane.show();
    QApplication::processEvents();
    core.Session().SetDeviceNotifier(&notices);
    // The admission's listing is already in the catalogue: the pane starts from an empty one.
    core.Session().Catalogue().ClearCategories();
    notices.RefreshFileList();
    Deliver(pane, true);

    // The listing from the device, read on this thread; what is timed starts when it is
    // complete and its notice waits for the UI.
    core.Session().RefreshDeviceFiles();
    const double first = Deliver(pane, true);
    if (pane.ShownNames().size() != entries) {
        PrintFailure(QStringLiteral("device pane"), QStringLiteral("the listing failed"));
        return 1;
    }
    bool ok = true;

    // Listings that change every name, then listings that change nothing.
    const QStringList variants[2] = {Listing(entries, 1), Listing(entries, 2)};
    QList<double> changed, unchanged;
    for (int rep = 0; rep < o.reps * 2; ++rep) {
        core.Session().Catalogue().FillFromDeviceList(variants[rep % 2]);
        notices.RefreshFileList();
        changed.append(Deliver(pane, true));
        ok = ok && pane.ShownNames().size() == entries;
    }
    for (int rep = 0; rep < o.reps * 4; ++rep) {
        core.Session().Catalogue().FillFromDeviceList(variants[1]);
        notices.RefreshFileList();
        unchanged.append(Deliver(pane, false));
    }
    pane.Attach(nullptr, nullptr);
    core.Session().SetDeviceNotifier(&core.Device());
    notices.Detach();

    PrintBudget(QStringLiteral("device listing of %1 entries shown (from the device)").arg(entries),
                first, kShownBudgetMs);
    PrintBudget(
        QStringLiteral("device listing of %1 entries shown (every name changed)").arg(entries),
        Median(changed), kShownBudgetMs);
    PrintBudget(QStringLiteral("unchanged listing of %1 entries on a tick, UI thread").arg(entries),
                Median(unchanged), kTickBudgetMs);
    ok = ok && first < kShownBudgetMs && Median(changed) < kShownBudgetMs &&
         Median(unchanged) < kTickBudgetMs;
    return ok ? 0 : 1;
}
