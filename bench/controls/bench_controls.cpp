// The list controls with 10,000 rows on the offscreen platform: the time to fill a list, to
// scroll it from top to bottom with every row painted once, and what one progress step of
// the bar in row 0 repaints.
#include "BenchOptions.h"
#include "BenchReport.h"
#include "controls/DesktopListCtrl.h"
#include "controls/ListRowsModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPaintEvent>
#include <QScrollBar>
#include <cstdio>

using namespace BenchReport;

namespace {

constexpr int kRows = 10000;
constexpr double kFillBudgetMs = 100.0;
constexpr double kScrollBudgetMs = 500.0;

// Adds up what the list's viewport is asked to paint.
class CPaintMeter final : public QObject
{
public:
    explicit CPaintMeter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    QRegion region;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            region += static_cast<QPaintEvent*>(event)->region();
        }
        return QObject::eventFilter(watched, event);
    }
};

QList<CListRow> Rows()
{
    static const char* const types[] = {".docx", ".pdf", ".mp3", ".jpg", ".txt", ".mail", ""};
    QList<CListRow> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        const QString type = QLatin1String(types[i % 7]);
        rows.append({QStringLiteral("File number %1 of the queue%2").arg(i).arg(type),
                     QStringLiteral("%1.%2 KB").arg(i % 1000).arg(i % 100, 2, 10, QLatin1Char('0')),
                     type == u".mail" ? 150 : 0,
                     {},
                     type.isEmpty()});
    }
    return rows;
}

void PrintBudget(const QString& figure, double ms, double budget)
{
    std::printf("%s: %.1f ms  ratio %.2f of the %.0f ms budget  (target under %.0f ms: %s)\n",
                qPrintable(figure), ms, ms / budget, budget, budget,
                ms < budget ? "met" : "MISSED");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const CBenchOptions o = CBenchOptions::Parse();
    const QList<CListRow> rows = Rows();
    bool ok = true;

    QList<double> fills, appends, scrolls;
    int painted = 0;
    for (int rep = 0; rep < o.reps; ++rep) {
        CListRowsModel model;
        model.SetColumns({QStringLiteral("Name"), QStringLiteral("Size")});
        CDesktopListCtrl list;
        list.resize(800, 600);
        list.setModel(&model);
        list.show();
        QApplication::processEvents();

        // Filled as a pane refills a list: all rows at once, shown and painted.
        fills.append(Time([&] {
                         model.SetRows(rows);
                         list.viewport()->repaint();
                         return model.RowCount() == kRows;
                     }) *
                     1000.0);

        // Scrolled a page at a time, each page painted before the next: every row once.
        QScrollBar* bar = list.verticalScrollBar();
        CPaintMeter meter(list.viewport());
        scrolls.append(Time([&] {
                           painted = 0;
                           for (int top = 0;; top += bar->pageStep()) {
                               bar->setValue(top);
                               list.viewport()->repaint();
                               painted += qMin(bar->pageStep(), kRows - top);
                               if (top >= bar->maximum())
                                   break;
                           }
                           return bar->value() == bar->maximum();
                       }) *
                       1000.0);

        // Filled one row at a time, as files are dropped one by one.
        CListRowsModel single;
        single.SetColumns({QStringLiteral("Name"), QStringLiteral("Size")});
        list.setModel(&single);
        appends.append(Time([&] {
                           for (const CListRow& row : rows)
                               single.AppendRow(row);
                           list.viewport()->repaint();
                           return single.RowCount() == kRows;
                       }) *
                       1000.0);
    }
    PrintBudget(QStringLiteral("list of %1 rows filled").arg(kRows), Median(fills), kFillBudgetMs);
    PrintBudget(QStringLiteral("list of %1 rows scrolled top to bottom (%2 rows painted)")
                    .arg(kRows)
                    .arg(painted),
                Median(scrolls), kScrollBudgetMs);
    PrintLine(QStringLiteral("list of %1 rows filled one row at a time").arg(kRows),
              QStringLiteral("%1 ms").arg(Median(appends), 0, 'f', 1));
    ok = Median(fills) < kFillBudgetMs && Median(scrolls) < kScrollBudgetMs;

    // One progress step: only the bar's box is repainted, and nothing when the bar does not
    // grow by a whole pixel.
    {
        CListRowsModel model;
        model.SetColumns({QStringLiteral("Name"), QStringLiteral("Size")});
        model.SetRows(rows.mid(0, 100));
        CDesktopListCtrl list;
        list.resize(800, 600);
        list.setModel(&model);
        list.show();
        list.SetProgressStep(1.0);
        QApplication::processEvents();
        CPaintMeter meter(list.viewport());
        const int steps = 2048;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < steps; ++i) {
            list.SetProgressStep(300.0 / steps);
            QApplication::processEvents();
        }
        const double perStep = double(timer.nsecsElapsed()) / 1e3 / steps;
        const QRect box = meter.region.boundingRect();
        const bool onlyBox = box == list.ProgressRect();
        std::printf("progress step: repaints %dx%d px (the bar's box: %s) of the %dx%d list, "
                    "%d paints for %d steps, %.1f us per step\n",
                    box.width(), box.height(), onlyBox ? "yes" : "NO", list.viewport()->width(),
                    list.viewport()->height(), meter.paints, steps, perStep);
        ok = ok && onlyBox;
    }
    return ok ? 0 : 1;
}
