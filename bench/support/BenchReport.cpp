/*
 * Times bench work with a steady clock, pairs reference and Satchel runs, and prints each figure's
 * lines. RunPaired drives every run through TimeWithCpu. TimeWithCpu samples this process's
 * processor time, and the device program's through a caller-given reader, before and after the
 * work. ReportAgainstReference takes medians of the collected lists and prints them through
 * PrintLine, PrintRatio and PrintCpu. Every print flushes stdout, so lines come out in order even
 * when output is piped.
 */
#include "BenchReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

namespace BenchReport {

double Time(const std::function<bool()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    const bool ok = work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // A failed run yields -1, which RunPaired's non-positive check treats as a failure.
    return ok ? took.count() : -1.0;
}

double Median(QList<double> values)
{
    // values is taken by value, so sorting leaves the caller's list untouched. {3, 1, 4, 2} sorts
    // to 1 2 3 4 and gives (2 + 3) / 2 = 2.5; an empty list gives 0.
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

namespace {

double OwnCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    // User plus system time of the whole process, so every thread of the desktop end counts.
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Times work and adds the processor time that each end used meanwhile.
double TimeWithCpu(const std::function<bool()>& work, const std::function<double()>& device,
                   QList<double>& desktopCpu, QList<double>& deviceCpu)
{
    const double desktopBefore = OwnCpuSeconds();
    const double deviceBefore = device ? device() : 0.0;
    const double seconds = Time(work);
    desktopCpu.append(OwnCpuSeconds() - desktopBefore);
    // Without a device reader, neither sample is taken and 0 is recorded.
    deviceCpu.append(device ? device() - deviceBefore : 0.0);
    return seconds;
}

} // namespace

Paired RunPaired(int reps, const std::function<bool()>& reference,
                 const std::function<bool()>& satchel,
                 const std::function<double()>& referenceDevice,
                 const std::function<double()>& satchelDevice, const std::function<void()>& prepare)
{
    Paired runs;
    for (int i = 0; i < reps && !runs.failed; ++i) {
        if (prepare)
            prepare();
        // In every pair the reference runs first and Satchel second, each after its own prepare.
        const double r = TimeWithCpu(reference, referenceDevice, runs.referenceDesktopCpu,
                                     runs.referenceDeviceCpu);
        if (prepare)
            prepare();
        const double s =
            TimeWithCpu(satchel, satchelDevice, runs.satchelDesktopCpu, runs.satchelDeviceCpu);
        // A failed or zero-length run ends the loop, and that pair's times and ratio are not kept.
        if (r <= 0 || s <= 0) {
            runs.failed = true;
            break;
        }
        runs.reference.append(r);
        runs.satchel.append(s);
        // A ratio above 1 means Satchel was faster: 2.0 s for the reference over 1.6 s for Satchel
        // gives 1.25.
        runs.ratios.append(r / s);
    }
    return runs;
}

void PrintCpu(const Paired& runs, const QString& device)
{
    std::printf("  processor time per run: Satchel %.2f s, reference desktop %.2f s; %s %.2f s, "
                "reference device %.2f s; pairs %.2f to %.2f\n",
                Median(runs.satchelDesktopCpu), Median(runs.referenceDesktopCpu),
                qPrintable(device), Median(runs.satchelDeviceCpu), Median(runs.referenceDeviceCpu),
                *std::min_element(runs.ratios.begin(), runs.ratios.end()),
                *std::max_element(runs.ratios.begin(), runs.ratios.end()));
    std::fflush(stdout);
}

void PrintLine(const QString& figure, const QString& value)
{
    std::printf("%s: %s\n", qPrintable(figure), qPrintable(value));
    std::fflush(stdout);
}

void PrintRatio(const QString& figure, const QString& value, double ratio, const QString& of,
                double target)
{
    // The ratio is cut, not rounded. A ratio of 0.949 prints 0.94 beside MISSED for a target of
    // 0.95, where rounding would print 0.95 beside MISSED.
    const double shown = std::floor(ratio * 100.0) / 100.0;
    QString line = QStringLiteral("%1: %2  ratio %3 of %4")
                       .arg(figure, value, QString::number(shown, 'f', 2), of);
    if (target > 0) {
        line += QStringLiteral("  (target %1: %2)")
                    .arg(QString::number(target, 'f', 2),
                         ratio >= target ? QStringLiteral("met") : QStringLiteral("MISSED"));
    }
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void PrintFailure(const QString& figure, const QString& why)
{
    std::printf("%s: FAILED (%s)\n", qPrintable(figure), qPrintable(why));
    std::fflush(stdout);
}

QString Rate(qint64 bytes, double seconds)
{
    // Rates are in decimal megabytes: 256 MiB (268,435,456 bytes) in 2 s prints 134.2 MB/s.
    return QStringLiteral("%1 MB/s").arg(double(bytes) / 1e6 / seconds, 0, 'f', 1);
}

QString FileRate(int files, qint64 bytes, double seconds)
{
    return QStringLiteral("%1 files/s, %2")
        .arg(double(files) / seconds, 0, 'f', 0)
        .arg(Rate(bytes, seconds));
}

bool ReportAgainstReference(const QString& figure, const Paired& runs,
                            const std::function<QString(double seconds)>& value,
                            const QString& failure)
{
    if (runs.failed) {
        PrintFailure(figure, failure);
        return false;
    }
    // Both lines pass their median seconds through value, so the reference and Satchel use the
    // same formula.
    PrintLine(QStringLiteral("reference ") + figure, value(runs.ReferenceSeconds()));
    PrintRatio(figure, value(runs.SatchelSeconds()), runs.Ratio(), QStringLiteral("reference"),
               0.95);
    PrintCpu(runs, QStringLiteral("satchel-device"));
    return true;
}

} // namespace BenchReport
