// Send: the core sends one large file, then a folder of small files, to satchel-device; the
// reference pair makes the same exchanges in between, so both see the same machine.
#include "BenchFiles.h"
#include "BenchOptions.h"
#include "BenchReport.h"
#include "BenchRig.h"
#include "RefDesktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace BenchReport;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const CBenchOptions o = CBenchOptions::Parse();
    const QString work = BenchFiles::FreshFolder(o.workDir, QStringLiteral("send"));
    const QString big = BenchFiles::BigFile(o.workDir, o.fileMiB);
    const QString tree = BenchFiles::Tree(o.workDir, o.treeFiles);
    const qint64 treeBytes = BenchFiles::TreeBytes(tree);

    CCoreRig core(work, {QStringLiteral("--store"), work + QStringLiteral("/sim-store")});
    CReferenceRig reference(work, {QStringLiteral("--store"), work + QStringLiteral("/ref-store")});
    if (!core.Problem().isEmpty() || !reference.Problem().isEmpty()) {
        PrintFailure(QStringLiteral("send"), core.Problem() + reference.Problem());
        return 1;
    }

    // Every run writes new files, as a first transfer does: replacing a file costs the file
    // system more than writing a new one, and the two ends replace differently.
    const QString simStore = work + QStringLiteral("/sim-store");
    const QString refStore = work + QStringLiteral("/ref-store");
    const auto clear = [&] {
        for (const QString& store : {simStore, refStore}) {
            for (const QString& category : QDir(store).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                QDir(store + u'/' + category).removeRecursively();
            QDir(store).mkpath(QStringLiteral("Folders"));
            QDir(store).mkpath(QStringLiteral("Others"));
        }
    };
    const QString fileFigure = QStringLiteral("send %1 MiB file").arg(o.fileMiB);
    const std::string bigName = "Others/" + QFileInfo(big).fileName().toStdString();
    const Paired file = RunPaired(
        o.reps,
        [&] { return RefDesktop::SendPass(reference.Socket(), big.toStdString(), bigName, false); },
        [&] { return core.SendPass(big); }, [&] { return reference.DeviceCpuSeconds(); },
        [&] { return core.DeviceCpuSeconds(); }, clear);
    const qint64 bytes = o.fileMiB << 20;
    ReportAgainstReference(fileFigure, file, [&](double seconds) { return Rate(bytes, seconds); });

    const QString folderFigure =
        QStringLiteral("send folder of %1 files (%2 MiB)").arg(o.treeFiles).arg(treeBytes >> 20);
    const std::string treeName = "Folders/" + QFileInfo(tree).fileName().toStdString();
    const Paired folder = RunPaired(
        o.reps,
        [&] {
            return RefDesktop::SendPass(reference.Socket(), tree.toStdString(), treeName, true);
        },
        [&] { return core.SendPass(tree); }, [&] { return reference.DeviceCpuSeconds(); },
        [&] { return core.DeviceCpuSeconds(); }, clear);
    ReportAgainstReference(folderFigure, folder, [&](double seconds) {
        return FileRate(o.treeFiles, treeBytes, seconds);
    });
    return file.failed || folder.failed ? 1 : 0;
}
