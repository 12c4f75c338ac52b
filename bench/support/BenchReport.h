#pragma once

#include <QList>
#include <QString>
#include <chrono>
#include <functional>

// Timing of paired runs and the lines the benches print.
namespace BenchReport {

// Seconds that work took; a negative value when it reported failure.
double Time(const std::function<bool()>& work);

double Median(QList<double> values);

// Processor time of the two ends of a link, for one run.
struct Cpu
{
    double desktop = 0.0;
    double device = 0.0;
};

// Reference and Satchel timed alternately, reps times each, so that the machine's changing
// load touches both alike. The ratio is the reference's median time over Satchel's, so that it
// agrees with the rates printed beside it; the per-pair ratios show the spread.
struct Paired
{
    QList<double> reference;
    QList<double> satchel;
    QList<double> ratios;
    QList<double> referenceDesktopCpu, referenceDeviceCpu, satchelDesktopCpu, satchelDeviceCpu;
    bool failed = false;

    double ReferenceSeconds() const { return Median(reference); }
    double SatchelSeconds() const { return Median(satchel); }
    double Ratio() const { return ReferenceSeconds() / SatchelSeconds(); }
};
// referenceDevice and satchelDevice read the processor time used so far by each device program;
// the desktop's is this process's own. prepare, when given, runs untimed before every run
// (to clear what the previous run left, so that every run writes new files).
Paired RunPaired(int reps, const std::function<bool()>& reference,
                 const std::function<bool()>& satchel,
                 const std::function<double()>& referenceDevice = {},
                 const std::function<double()>& satchelDevice = {},
                 const std::function<void()>& prepare = {});
// "  processor time per run: Satchel 1.20 s, reference desktop 1.10 s; ..." (medians), which
// tells what the desktop itself adds from what its peer adds, and the spread of the per-pair
// ratios.
void PrintCpu(const Paired& runs, const QString& device);

// "figure: value  ratio r of what (target t: met|MISSED)"; a target of 0 prints none. The
// ratio is cut (not rounded) to two decimals, so that what is printed agrees with the verdict.
void PrintLine(const QString& figure, const QString& value);
void PrintRatio(const QString& figure, const QString& value, double ratio, const QString& of,
                double target);
void PrintFailure(const QString& figure, const QString& why);
// The whole report of a figure measured against the reference loop (target 0.95): the failure,
// or the reference's line, Satchel's line with the ratio, and the processor times. value turns
// a median time into the figure's text. Returns whether the runs succeeded.
bool ReportAgainstReference(const QString& figure, const Paired& runs,
                            const std::function<QString(double seconds)>& value,
                            const QString& failure = QStringLiteral("a transfer failed"));

QString Rate(qint64 bytes, double seconds);
QString FileRate(int files, qint64 bytes, double seconds);

} // namespace BenchReport
