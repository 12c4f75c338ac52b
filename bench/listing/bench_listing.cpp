// Listing: from "SendDeviceFiles" to a filled catalogue, for a device that lists many
// entries; the reference pair reads the same entries in between.
#include "BenchFiles.h"
#include "BenchOptions.h"
#include "BenchReport.h"
#include "BenchRig.h"
#include "RefDesktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace BenchReport;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const CBenchOptions o = CBenchOptions::Parse();
    const QString work = BenchFiles::FreshFolder(o.workDir, QStringLiteral("listing"));
    QDir().mkpath(work + QStringLiteral("/store"));
    const QList<QByteArray> entries = BenchFiles::ListingEntries(o.listingEntries);
    // The same lines serve both devices: entries are messages to either.
    const QString listing = work + QStringLiteral("/listing.txt");
    {
        QFile file(listing);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        for (const QByteArray& entry : entries)
            file.write(entry + '\n');
    }

    CCoreRig core(work, {QStringLiteral("--store"), work + QStringLiteral("/store"),
                         QStringLiteral("--listing"), listing});
    CReferenceRig reference(work, {QStringLiteral("--store"), work + QStringLiteral("/store"),
                                   QStringLiteral("--listing"), listing});
    if (!core.Problem().isEmpty() || !reference.Problem().isEmpty()) {
        PrintFailure(QStringLiteral("listing"), core.Problem() + reference.Problem());
        return 1;
    }

    const QString figure = QStringLiteral("listing of %1 entries").arg(o.listingEntries);
    // A listing is short: more pairs keep the median steady.
    const Paired runs = RunPaired(
        o.reps * 3,
        [&] {
            std::vector<std::string> got;
            return RefDesktop::Listing(reference.Socket(), &got) &&
                   int(got.size()) == o.listingEntries;
        },
        [&] { return core.Listing() == o.listingEntries; },
        [&] { return reference.DeviceCpuSeconds(); }, [&] { return core.DeviceCpuSeconds(); });
    const auto perSecond = [&](double seconds) {
        return QStringLiteral("%1 entries/s (%2 ms)")
            .arg(o.listingEntries / seconds, 0, 'f', 0)
            .arg(seconds * 1000, 0, 'f', 1);
    };
    if (!ReportAgainstReference(figure, runs, perSecond,
                                QStringLiteral("a listing failed or came back short")))
        return 1;
    return 0;
}
