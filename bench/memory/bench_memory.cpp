// Memory: the growth of the desktop's resident set during a large send and a large download,
// measured as the peak during the transfer minus the resident set just before it. The file
// is sparse, so that generating it costs no disk time; what the far end writes is real.
#include "BenchFiles.h"
#include "BenchOptions.h"
#include "BenchReport.h"
#include "BenchRig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace BenchReport;

namespace {

constexpr double kTargetMiB = 8.0;

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when missing.
qint64 StatusKiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Runs work and returns the growth of the peak resident set over the resident set before it,
// in MiB; the kernel's peak is reset first, so earlier work does not count.
double Growth(const std::function<bool()>& work, bool* ok, double* seconds)
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    const bool peakReset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
    reset.close();
    const qint64 before = StatusKiB("VmRSS");
    *seconds = Time(work);
    *ok = *seconds > 0 && peakReset;
    return double(StatusKiB("VmHWM") - before) / 1024.0;
}

void Report(const QString& figure, double growth, bool ok, double seconds, qint64 bytes)
{
    if (!ok) {
        PrintFailure(figure, QStringLiteral("the transfer failed or the peak could not be reset"));
        return;
    }
    std::printf("%s: %.1f MiB growth (%s)  ratio %.2f of the %.0f MiB budget  (target under "
                "%.0f MiB: %s)\n",
                qPrintable(figure), growth, qPrintable(Rate(bytes, seconds)), growth / kTargetMiB,
                kTargetMiB, kTargetMiB, growth < kTargetMiB ? "met" : "MISSED");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const CBenchOptions o = CBenchOptions::Parse();
    const QString work = BenchFiles::FreshFolder(o.workDir, QStringLiteral("memory"));
    const qint64 bytes = o.memoryMiB << 20;
    const QString huge = work + QStringLiteral("/huge-%1.bin").arg(o.memoryMiB);
    const QString store = work + QStringLiteral("/store");
    const QString devicePath = QStringLiteral("Documents/") + QFileInfo(huge).fileName();
    const QString destination = work + QStringLiteral("/dest");
    if (!BenchFiles::SparseFile(huge, bytes) ||
        !BenchFiles::LinkFile(huge, store + u'/' + devicePath) || !QDir().mkpath(destination)) {
        PrintFailure(QStringLiteral("memory"), QStringLiteral("cannot make the files"));
        return 1;
    }

    // The probe must see what it is meant to see: a block of 16 MiB, touched and freed.
    bool probeOk = false;
    double seconds = 0.0;
    const double probe = Growth(
        [] {
            const QByteArray block(16 << 20, 'x');
            return block.at(block.size() - 1) == 'x';
        },
        &probeOk, &seconds);
    if (!probeOk || probe < 15.0) {
        PrintFailure(QStringLiteral("memory"),
                     QStringLiteral("the resident-set probe missed a 16 MiB block (saw %1 MiB)")
                         .arg(probe, 0, 'f', 1));
        return 1;
    }

    CCoreRig core(work, {QStringLiteral("--store"), store});
    if (!core.Problem().isEmpty()) {
        PrintFailure(QStringLiteral("memory"), core.Problem());
        return 1;
    }
    bool sendOk = false;
    bool downloadOk = false;
    // The received copies are removed as soon as they are measured: together they are large.
    const double sendGrowth = Growth([&] { return core.SendPass(huge); }, &sendOk, &seconds);
    Report(QStringLiteral("memory during a %1 MiB send").arg(o.memoryMiB), sendGrowth, sendOk,
           seconds, bytes);
    BenchFiles::Remove(store + QStringLiteral("/Others"));
    const double downloadGrowth =
        Growth([&] { return core.Download(devicePath, destination); }, &downloadOk, &seconds);
    Report(QStringLiteral("memory during a %1 MiB download").arg(o.memoryMiB), downloadGrowth,
           downloadOk, seconds, bytes);
    BenchFiles::Remove(destination);
    return sendOk && downloadOk ? 0 : 1;
}
