// Download: the core fetches one large file, then a folder of small files, from
// satchel-device; the reference pair fetches the same items from the same store in between.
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
    const QString work = BenchFiles::FreshFolder(o.workDir, QStringLiteral("download"));
    const QString store = work + QStringLiteral("/store");
    const QString big = BenchFiles::BigFile(o.workDir, o.fileMiB);
    const QString tree = BenchFiles::Tree(o.workDir, o.treeFiles);
    const qint64 treeBytes = BenchFiles::TreeBytes(tree);
    const QString bigPath = QStringLiteral("Documents/") + QFileInfo(big).fileName();
    const QString treePath = QStringLiteral("Folders/") + QFileInfo(tree).fileName();
    // Both devices serve the same files: links into the generated data, no copies.
    QDir().mkpath(store + QStringLiteral("/Documents"));
    if (!BenchFiles::LinkTree(tree, store + u'/' + treePath) ||
        !BenchFiles::LinkFile(big, store + u'/' + bigPath)) {
        PrintFailure(QStringLiteral("download"), QStringLiteral("cannot fill the device's store"));
        return 1;
    }
    const QString coreDest = work + QStringLiteral("/core-dest");
    const QString refDest = work + QStringLiteral("/ref-dest");
    QDir().mkpath(coreDest);
    QDir().mkpath(refDest + QStringLiteral("/Folders"));

    CCoreRig core(work, {QStringLiteral("--store"), store});
    CReferenceRig reference(work, {QStringLiteral("--store"), store});
    if (!core.Problem().isEmpty() || !reference.Problem().isEmpty()) {
        PrintFailure(QStringLiteral("download"), core.Problem() + reference.Problem());
        return 1;
    }

    // Every run writes new files, as a first download does: replacing a file costs the file
    // system more than writing a new one, and the two ends replace differently.
    const auto clear = [&] {
        QDir(coreDest).removeRecursively();
        QDir(refDest).removeRecursively();
        QDir().mkpath(coreDest);
        QDir().mkpath(refDest + QStringLiteral("/Folders"));
    };
    const QString fileFigure = QStringLiteral("download %1 MiB file").arg(o.fileMiB);
    const Paired file = RunPaired(
        o.reps,
        [&] {
            return RefDesktop::Download(reference.Socket(), bigPath.toStdString(),
                                        refDest.toStdString());
        },
        [&] { return core.Download(bigPath, coreDest); },
        [&] { return reference.DeviceCpuSeconds(); }, [&] { return core.DeviceCpuSeconds(); },
        clear);
    const qint64 bytes = o.fileMiB << 20;
    ReportAgainstReference(fileFigure, file, [&](double seconds) { return Rate(bytes, seconds); });

    const QString folderFigure = QStringLiteral("download folder of %1 files (%2 MiB)")
                                     .arg(o.treeFiles)
                                     .arg(treeBytes >> 20);
    const Paired folder = RunPaired(
        o.reps,
        [&] {
            return RefDesktop::Download(reference.Socket(), treePath.toStdString(),
                                        refDest.toStdString());
        },
        [&] { return core.Download(treePath, coreDest); },
        [&] { return reference.DeviceCpuSeconds(); }, [&] { return core.DeviceCpuSeconds(); },
        clear);
    ReportAgainstReference(folderFigure, folder, [&](double seconds) {
        return FileRate(o.treeFiles, treeBytes, seconds);
    });
    return file.failed || folder.failed ? 1 : 0;
}
