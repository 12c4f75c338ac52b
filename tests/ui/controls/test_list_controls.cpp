// The file lists as widgets on the offscreen platform: the bar of row 0 driven through
// SetProgressStep, the action icons' click zones and their keyboard and menu twins, the
// desktop list's column limits, and what the lists tell assistive tools.
#include "controls/Artwork.h"
#include "controls/DesktopListCtrl.h"
#include "controls/ListRowsModel.h"
#include "controls/RowPainter.h"
#include "controls/iPhoneListCtrl.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <memory>

namespace {

// Initial widths of the name and size sections. The list is made 40 pixels wider than both
// together (620 pixels).
constexpr int kNameWidth = 400;
constexpr int kSizeWidth = 180;

bool Near(QColor a, QColor b, int tolerance)
{
    // Per-channel difference, with the bounds included and alpha ignored. For example, (80, 130,
    // 160) is within 25 of (64, 139, 151), since the differences are 16, 9 and 9.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// A list over a model of five rows, shown at a fixed size.
template <typename List> struct CFixture
{
    // Declared before the list, so the list is destroyed first.
    CListRowsModel model;
    List list;

    // The row count can be 0 for an empty model that a test fills itself, or large, such as 2000
    // for scrolling.
    explicit CFixture(int rows = 5)
    {
        model.SetColumns({QStringLiteral("Name"), QStringLiteral("Size")},
                         {int(Qt::AlignLeft), int(Qt::AlignRight)});
        QList<CListRow> all;
        for (int i = 0; i < rows; ++i) {
            // Row i reads "file<i>.txt" and "<i> BYTES" with picture 0. For example, row 1 gives
            // the "file1.txt" and "1 BYTES" cells checked by the accessibility test.
            all.append({QStringLiteral("file%1.txt").arg(i),
                        QStringLiteral("%1 BYTES").arg(i),
                        0,
                        {},
                        false});
        }
        model.SetRows(all);
        list.setModel(&model);
        list.resize(kNameWidth + kSizeWidth + 40, 260);
        // The sections exist only once a model with columns is set, so they are sized after
        // setModel.
        list.header()->resizeSection(0, kNameWidth);
        list.header()->resizeSection(1, kSizeWidth);
        list.show();
        if (!QTest::qWaitForWindowExposed(&list))
            qWarning("the list was not exposed");
    }

    QImage Grab() { return list.viewport()->grab().toImage(); }
    // The rows' right end; the size column stretches to the list's right edge.
    int E() const { return list.RowRect(0).left() + list.RowRect(0).width(); }
    // Fifteen pixels below a row's top is taken as inside the row and level with its action icons.
    QPoint At(int row, int x) const { return {x, list.RowRect(row).top() + 15}; }
    void Click(int row, int x)
    {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, At(row, x));
    }
};

// Records the regions that a widget is asked to paint.
class CPaintRecorder final : public QObject
{
public:
    // The recorder watches paint events from construction on, so it sees only paints that happen
    // after it is made.
    explicit CPaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Regions are united across every paint event, so the bounding rectangle covers everything
        // painted since the last reset.
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // The base filter does not consume the event, so the widget still paints normally.
        return QObject::eventFilter(watched, event);
    }
};

// Triggers the entry named text of the next context menu, once it is open.
void ChooseFromNextMenu(const QString& text, QStringList* seen)
{
    // Armed before the event that opens the menu. The callers check the outcome as soon as
    // sendEvent returns, so this must run while that menu is still open.
    QTimer::singleShot(50, [text, seen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // If no popup is open after 50 ms, nothing is recorded or pressed, and the caller's
        // comparison of seen fails.
        if (!menu)
            return;
        // Every entry's text is recorded in order so that callers can check the whole menu. Only
        // the entry whose text matches becomes active.
        for (QAction* action : menu->actions()) {
            seen->append(action->text());
            if (action->text() == text)
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

} // namespace

class TestListControls final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void barReachesItsEndAndStays_data()
    {
        QTest::addColumn<int>("n");
        // Step counts for which n steps of 300/n may not add up to exactly 300 in floating point,
        // such as 49 or 4097. The bar must still end at the same pixel.
        for (const int n : {1, 3, 7, 49, 300, 1000, 4097})
            QTest::newRow(qPrintable(QStringLiteral("%1 steps").arg(n))) << n;
    }
    void barReachesItsEndAndStays()
    {
        QFETCH(int, n);
        CFixture<CDesktopListCtrl> f;
        for (int i = 0; i < n; ++i)
            f.list.SetProgressStep(300.0 / n);
        // The bar box starts at x = 23 (see ProgressRect), so a full 300 pixels puts its first
        // unpainted column at 323.
        QCOMPARE(f.list.BarRight(), 323);
        QImage image = f.Grab();
        // Twenty-two pixels below the row's top is taken as inside the bar's rows.
        const int y = f.list.RowRect(0).top() + 22;
        // The bar's last pixel, 322, has the bar colour, and 323 keeps the even stripe of row 0.
        QVERIFY(Near(image.pixelColor(322, y), QColor(64, 139, 151), 25));
        QCOMPARE(image.pixelColor(323, y), RowPainter::kEvenRow);
        // Five more steps after the bar is full must not push it past 323.
        for (int i = 0; i < 5; ++i)
            f.list.SetProgressStep(300.0 / n);
        QCOMPARE(f.list.BarRight(), 323);
        image = f.Grab();
        QCOMPARE(image.pixelColor(323, y), RowPainter::kEvenRow);
    }

    void zeroStepClearsAndNextStepStartsAfresh()
    {
        CFixture<CDesktopListCtrl> f;
        const QRect row = f.list.RowRect(0);
        const int y = row.top() + 22;
        for (int i = 0; i < 10; ++i)
            f.list.SetProgressStep(20.0);
        // Ten steps of 20 add 200 pixels, giving 23 + 200 = 223.
        QCOMPARE(f.list.BarRight(), 223);
        f.list.SetProgressStep(0.0);
        // A zero step clears the bar, and -1 means there is none. Afterwards the whole box reads
        // as the stripe, with no empty track left.
        QCOMPARE(f.list.BarRight(), -1);
        QImage image = f.Grab();
        for (const int x : {30, 200, 322})
            QCOMPARE(image.pixelColor(x, y), RowPainter::kEvenRow);

        f.list.SetProgressStep(10.0);
        // The count restarts from zero instead of resuming at 200: 23 + 10 = 33.
        QCOMPARE(f.list.BarRight(), 33);
        image = f.Grab();
        QVERIFY(Near(image.pixelColor(23, y), QColor(64, 139, 151), 25));
        QVERIFY(Near(image.pixelColor(32, y), QColor(64, 139, 151), 25));
        // The unfilled part of the box, from 33 to 322, shows as white. Column 22, just left of
        // the box, keeps the stripe.
        for (const int x : {33, 200, 322})
            QCOMPARE(image.pixelColor(x, y), QColor(Qt::white));
        QCOMPARE(image.pixelColor(22, y), RowPainter::kEvenRow);
    }

    void repaintNeverAdvancesTheBar()
    {
        CFixture<CDesktopListCtrl> f;
        for (int i = 0; i < 4; ++i)
            f.list.SetProgressStep(25.5);
        const QImage before = f.Grab();
        f.list.viewport()->repaint();
        f.list.update();
        QApplication::processEvents();
        QCOMPARE(f.list.BarRight(), 125);
        // Repaints and updates must reproduce the image pixel for pixel, because painting never
        // counts as a step.
        QCOMPARE(f.Grab(), before);
    }

    void stepRepaintsOnlyTheBarBox()
    {
        CFixture<CDesktopListCtrl> f;
        f.list.SetProgressStep(3.0);
        // Flushes the first step's paint so that the recorder, made after it, sees only the second
        // step.
        QApplication::processEvents();
        CPaintRecorder recorder(f.list.viewport());
        f.list.SetProgressStep(3.0);
        // The update is queued, so the test waits until the paint arrives.
        QTRY_VERIFY(!recorder.painted.isEmpty());
        // The second step repaints exactly the bar box, from (23, 19) to (322, 25), 300 by 7
        // pixels, and nothing else of the row.
        QCOMPARE(recorder.painted.boundingRect(), f.list.ProgressRect());
        QCOMPARE(f.list.ProgressRect(), QRect(QPoint(23, 19), QPoint(322, 25)));
        // A step too small to lengthen the bar by a pixel paints nothing.
        recorder.painted = QRegion();
        // After 6 pixels, a quarter step leaves the bar at 6.25 pixels. No new column is reached,
        // so nothing is painted.
        f.list.SetProgressStep(0.25);
        QApplication::processEvents();
        QVERIFY(recorder.painted.isEmpty());
    }

    void otherListsNeverShowABar()
    {
        CFixture<CiPhoneListCtrl> device;
        CFixture<CDesktopListCtrl> desktop;
        // A full bar on the desktop list must leave the device list's row 0 as plain stripe,
        // because the bar belongs to one list.
        desktop.list.SetProgressStep(100.0);
        const int y = device.list.RowRect(0).top() + 22;
        QCOMPARE(device.Grab().pixelColor(60, y), RowPainter::kEvenRow);
    }

    void zonesEmitTheirSignals_data()
    {
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<int>("offset"); // from E
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<bool>("selects");
        const QString remove = QStringLiteral("remove");
        const QString explore = QStringLiteral("explore");
        const QString download = QStringLiteral("download");
        const QString del = QStringLiteral("delete");
        const QString none;
        // Offsets are measured from the rows' right end E. On the desktop list, the right zone
        // spans at least E-12 to E-3 and the left zone E-40 to E-32, and neither zone reaches E-1
        // or E-41. Right-zone clicks act without selecting the row; left-zone clicks and clicks
        // outside the zones select it.
        QTest::newRow("desktop right zone, row 2") << true << -12 << 2 << remove << false;
        QTest::newRow("desktop right zone's last pixel") << true << -3 << 4 << remove << false;
        QTest::newRow("desktop left zone, row 1") << true << -32 << 1 << explore << true;
        QTest::newRow("desktop left zone's first pixel") << true << -40 << 0 << explore << true;
        QTest::newRow("desktop right of the icons") << true << -1 << 3 << none << true;
        QTest::newRow("desktop left of the icons") << true << -41 << 3 << none << true;
        QTest::newRow("device right zone, row 3") << false << -12 << 3 << download << false;
        QTest::newRow("device left zone, row 0") << false << -32 << 0 << del << true;
        QTest::newRow("device name") << false << -300 << 1 << none << true;
    }
    void zonesEmitTheirSignals()
    {
        QFETCH(bool, desktop);
        QFETCH(int, offset);
        QFETCH(int, row);
        QFETCH(QString, signal);
        QFETCH(bool, selects);

        QStringList heard;
        // Only one fixture is built, and the other pointer stays null. Both lists are then driven
        // through their shared base, CColoredListCtrl.
        std::unique_ptr<CFixture<CDesktopListCtrl>> d;
        std::unique_ptr<CFixture<CiPhoneListCtrl>> p;
        CColoredListCtrl* list = nullptr;
        if (desktop) {
            d = std::make_unique<CFixture<CDesktopListCtrl>>();
            list = &d->list;
            connect(&d->list, &CDesktopListCtrl::RemoveEntryRequested, this,
                    [&](int r, bool cancel) {
                        // The cancel flag is written as a number, so an uncancelled removal of row
                        // 2 reads "remove 2 0".
                        heard << QStringLiteral("remove %1 %2").arg(r).arg(cancel);
                    });
            connect(&d->list, &CDesktopListCtrl::ExploreEntryRequested, this,
                    [&](int r) { heard << QStringLiteral("explore %1").arg(r); });
        } else {
            p = std::make_unique<CFixture<CiPhoneListCtrl>>();
            list = &p->list;
            connect(&p->list, &CiPhoneListCtrl::DownloadRequested, this,
                    [&](int r) { heard << QStringLiteral("download %1").arg(r); });
            connect(&p->list, &CiPhoneListCtrl::DeleteRequested, this,
                    [&](int r) { heard << QStringLiteral("delete %1").arg(r); });
        }
        const int E = list->RowRect(0).left() + list->RowRect(0).width();
        const QPoint point(E + offset, list->RowRect(row).top() + 15);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);

        QStringList expected;
        // No bar is shown in these cases, so a removal is always expected uncancelled.
        if (signal == u"remove")
            expected << QStringLiteral("remove %1 0").arg(row);
        else if (!signal.isEmpty())
            expected << QStringLiteral("%1 %2").arg(signal).arg(row);
        QCOMPARE(heard, expected);
        const QModelIndexList selected = list->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), selects ? 1 : 0);
        if (selects)
            QCOMPARE(selected.first().row(), row);
    }

    void removingTheRowBeingSentCancelsIt()
    {
        CFixture<CDesktopListCtrl> f;
        QSignalSpy remove(&f.list, &CDesktopListCtrl::RemoveEntryRequested);
        // The bar sits on row 0, so row 0 counts as being sent. Removing row 1 is not cancelled;
        // removing row 0 is cancelled.
        f.list.SetProgressStep(30.0);
        f.Click(1, f.E() - 12);
        f.Click(0, f.E() - 12);
        QCOMPARE(remove.size(), 2);
        QCOMPARE(remove[0], (QVariantList{1, false}));
        QCOMPARE(remove[1], (QVariantList{0, true}));
    }

    void clickBelowTheLastRowChangesNothing()
    {
        // Three rows leave empty viewport below them. Clicks and double clicks there, in both
        // zones' columns and over the name, must neither emit nor change the selection.
        CFixture<CDesktopListCtrl> f(3);
        QSignalSpy remove(&f.list, &CDesktopListCtrl::RemoveEntryRequested);
        QSignalSpy explore(&f.list, &CDesktopListCtrl::ExploreEntryRequested);
        f.list.selectionModel()->select(f.model.index(1, 0), QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
        const int below = f.list.RowRect(2).bottom() + 20;
        for (const int x : {f.E() - 12, f.E() - 32, 100}) {
            QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, QPoint(x, below));
            QTest::mouseDClick(f.list.viewport(), Qt::LeftButton, {}, QPoint(x, below));
        }
        QCOMPARE(remove.size() + explore.size(), 0);
        QCOMPARE(f.list.selectionModel()->selectedRows().size(), 1);
        QCOMPARE(f.list.selectionModel()->selectedRows().first().row(), 1);
    }

    void rowsWithoutSecondTextHaveNoZones()
    {
        CFixture<CiPhoneListCtrl> f;
        // With row 2's second text empty, its icons have no zones, and clicks there reach no zone
        // and no tooltip text.
        f.model.SetSecondText(2, QString());
        QSignalSpy download(&f.list, &CiPhoneListCtrl::DownloadRequested);
        f.Click(2, f.E() - 12);
        QCOMPARE(download.size(), 0);
        QCOMPARE(f.list.ActionText(f.list.ZoneAt(f.At(2, f.E() - 12))), QString());
        QCOMPARE(f.list.ActionText(f.list.ZoneAt(f.At(1, f.E() - 12))),
                 QStringLiteral("Download…"));
    }

    void doubleClickOnAnIconActsOnce()
    {
        CFixture<CDesktopListCtrl> f;
        QSignalSpy remove(&f.list, &CDesktopListCtrl::RemoveEntryRequested);
        // The slot takes fewer arguments than the signal, so it receives only the row. Removing
        // rows means a second action would remove a further row.
        connect(&f.list, &CDesktopListCtrl::RemoveEntryRequested, &f.model,
                [&](int row) { f.model.RemoveRow(row); });
        // What a double click brings: press, release, press, double click, release.
        const QPoint point = f.At(1, f.E() - 12);
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, point);
        QTest::mousePress(f.list.viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(f.list.viewport(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(f.list.viewport(), Qt::LeftButton, {}, point);
        // Only the first press acts.
        QCOMPARE(remove.size(), 1);
        // Five rows minus one. If a later press also acted, the row that moved up into row 1 would
        // be removed too, leaving 3.
        QCOMPARE(f.model.RowCount(), 4);
    }

    void deleteKeyAndMenuDoWhatTheIconsDo_data()
    {
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QString>("deleteKey");
        QTest::newRow("desktop") << true
                                 << QStringList{QStringLiteral("Show in folder"),
                                                QStringLiteral("Remove from queue")}
                                 << QStringLiteral("Remove from queue");
        QTest::newRow("device") << false
                                << QStringList{QStringLiteral("Download…"),
                                               QStringLiteral("Delete from handheld")}
                                << QStringLiteral("Delete from handheld");
    }
    void deleteKeyAndMenuDoWhatTheIconsDo()
    {
        QFETCH(bool, desktop);
        QFETCH(QStringList, menu);
        QFETCH(QString, deleteKey);

        QStringList heard;
        std::unique_ptr<CFixture<CDesktopListCtrl>> d;
        std::unique_ptr<CFixture<CiPhoneListCtrl>> p;
        CColoredListCtrl* list = nullptr;
        QAbstractItemModel* model = nullptr;
        if (desktop) {
            d = std::make_unique<CFixture<CDesktopListCtrl>>();
            list = &d->list;
            model = &d->model;
            connect(&d->list, &CDesktopListCtrl::RemoveEntryRequested, this,
                    [&](int r) { heard << QStringLiteral("Remove from queue %1").arg(r); });
            connect(&d->list, &CDesktopListCtrl::ExploreEntryRequested, this,
                    [&](int r) { heard << QStringLiteral("Show in folder %1").arg(r); });
        } else {
            p = std::make_unique<CFixture<CiPhoneListCtrl>>();
            list = &p->list;
            model = &p->model;
            connect(&p->list, &CiPhoneListCtrl::DownloadRequested, this,
                    [&](int r) { heard << QStringLiteral("Download… %1").arg(r); });
            connect(&p->list, &CiPhoneListCtrl::DeleteRequested, this,
                    [&](int r) { heard << QStringLiteral("Delete from handheld %1").arg(r); });
        }

        // Delete does nothing without a selected row, then acts on the selected one.
        list->setFocus();
        // No current index is set yet, so Delete finds no row and emits nothing.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(heard, QStringList());
        list->setCurrentIndex(model->index(3, 0));
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(heard, QStringList{deleteKey + QStringLiteral(" 3")});

        // Each entry of a row's menu, opened by the mouse and by the keyboard.
        for (const QString& entry : menu) {
            heard.clear();
            QStringList seen;
            ChooseFromNextMenu(entry, &seen);
            const QPoint point = list->RowRect(1).center();
            QContextMenuEvent byMouse(QContextMenuEvent::Mouse, point,
                                      list->viewport()->mapToGlobal(point));
            QApplication::sendEvent(list->viewport(), &byMouse);
            // The menu for row 1 must list every entry in this order each time it is opened.
            QCOMPARE(seen, menu);
            QCOMPARE(heard, QStringList{entry + QStringLiteral(" 1")});
        }
        heard.clear();
        QStringList seen;
        ChooseFromNextMenu(menu.first(), &seen);
        // A keyboard context menu carries no position, so it acts on the current row, 3, set
        // above.
        QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(list->viewport(), &byKey);
        QCOMPARE(heard, QStringList{menu.first() + QStringLiteral(" 3")});
    }

    void tooltipsNameTheIcons()
    {
        CFixture<CDesktopListCtrl> f;
        QCOMPARE(f.list.ActionText(f.list.ZoneAt(f.At(0, f.E() - 12))),
                 QStringLiteral("Remove from queue"));
        QCOMPARE(f.list.ActionText(f.list.ZoneAt(f.At(0, f.E() - 32))),
                 QStringLiteral("Show in folder"));
        // Column 200 is inside the name, away from both icons.
        QCOMPARE(f.list.ZoneAt(f.At(0, 200)), CColoredListCtrl::Zone::None);

        const QPoint point = f.At(1, f.E() - 32);
        QHelpEvent help(QEvent::ToolTip, point, f.list.viewport()->mapToGlobal(point));
        QApplication::sendEvent(f.list.viewport(), &help);
        // The tooltip can appear after sendEvent returns, so the test waits for its text.
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Show in folder"));
    }

    void textStaysReadableUnderADarkTheme()
    {
        CFixture<CDesktopListCtrl> f(2);
        QPalette dark = f.list.palette();
        // Light text and dark highlighted text are the reverse of what the list's own stripes and
        // selection need. The checks pass only if the name is drawn darker than grey 60 on the
        // stripe and lighter than 200 on the selection, regardless of these palette colours.
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        dark.setColor(QPalette::HighlightedText, QColor(20, 20, 20));
        f.list.setPalette(dark);
        f.list.selectionModel()->select(f.model.index(1, 0), QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
        const QImage image = f.Grab();
        // The darkest pixel of the name on the stripe, the lightest on the selection.
        const auto extreme = [&](int row, bool darkest) {
            const QRect rect = f.list.RowRect(row);
            int best = darkest ? 255 : 0;
            for (int y = rect.top() + 6; y < rect.top() + 24; ++y) {
                // Columns 22 to 89 and 18 rows from top+6 cover the start of the name.
                for (int x = 22; x < 90; ++x) {
                    const int v = qGray(image.pixel(x, y));
                    best = darkest ? qMin(best, v) : qMax(best, v);
                }
            }
            return best;
        };
        QVERIFY(extreme(0, true) < 60);
        QVERIFY(extreme(1, false) > 200);
    }

    void dividersKeepTheirLimits_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("least");
        QTest::newRow("name") << 0 << 350;
        QTest::newRow("size") << 1 << 150;
    }
    void dividersKeepTheirLimits()
    {
        QFETCH(int, column);
        QFETCH(int, least);
        CFixture<CDesktopListCtrl> f;
        QHeaderView* header = f.list.header();
        const auto drag = [&](int by) {
            // The divider is the section's last visible pixel.
            const int divider =
                header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
            QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(divider, 5));
            for (int step = 1; step <= 10; ++step) {
                // Ten moves of a tenth each, using integer division. For example, by = -20 moves
                // to -2, -4, …, -20.
                QMouseEvent move(
                    QEvent::MouseMove, QPointF(divider + by * step / 10, 5),
                    header->viewport()->mapToGlobal(QPointF(divider + by * step / 10, 5)),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(header->viewport(), &move);
            }
            QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(divider + by, 5));
        };
        const int start = header->sectionSize(column);
        drag(-20);
        QCOMPARE(header->sectionSize(column), start - 20);
        // A drag far past the minimum stops exactly at the least width.
        drag(-300);
        QCOMPARE(header->sectionSize(column), least);
        // The program's own width changes obey the same limit.
        header->resizeSection(column, least - 40);
        QCOMPARE(header->sectionSize(column), least);

        // While a transfer is shown, the dividers do not move at all.
        header->resizeSection(column, least + 100);
        // Any bar on row 0 freezes both dividers, in both directions.
        f.list.SetProgressStep(10.0);
        drag(-50);
        drag(+50);
        QCOMPARE(header->sectionSize(column), least + 100);
        f.list.SetProgressStep(0.0);
        drag(-50);
        // Once a zero step clears the bar, dragging works again: least + 100 - 50.
        QCOMPARE(header->sectionSize(column), least + 50);
    }

    void rowIconsComeFromTheirRoles()
    {
        CFixture<CDesktopListCtrl> f(0);
        // Rows 0 and 2 have the same non-text fields. Row 1 differs in its last field, and row 3
        // has the Email picture.
        f.model.SetRows({{QStringLiteral("notes.txt"), QStringLiteral("1 BYTES"), 0, {}, false},
                         {QStringLiteral("Photos"), QStringLiteral("...."), 0, {}, true},
                         {QStringLiteral("other.txt"), QStringLiteral("1 BYTES"), 0, {}, false},
                         {QStringLiteral("Hello.mail"),
                          QStringLiteral("9 BYTES"),
                          CArtwork::Email,
                          {},
                          false}});
        const QImage image = f.Grab();
        const auto icon = [&](int row) {
            const QRect rect = f.list.RowRect(row);
            // The fill behind the icon blanked out.
            QImage part = image.copy(rect.left() + 2, rect.top() + 6, 16, 16);
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const QColor c = part.pixelColor(x, y);
                    // Stripe pixels are blanked because row 1 lies on the odd stripe. Otherwise
                    // icon(0) and icon(1) would differ by background alone.
                    if (c == RowPainter::kEvenRow || c == RowPainter::kOddRow)
                        part.setPixelColor(x, y, Qt::black);
                }
            }
            return part;
        };
        QVERIFY(icon(0) != icon(1));
        QCOMPARE(icon(0), icon(2));
        QVERIFY(icon(0) != icon(3));
        const QImage mail = CArtwork::Pixmap(CArtwork::Email, 1.0).toImage();
        QCOMPARE(icon(3).pixelColor(8, 8), mail.pixelColor(8, 8));
    }

    void lastColumnReachesTheRightEdge()
    {
        CFixture<CiPhoneListCtrl> f;
        f.list.header()->resizeSection(0, 300);
        // After the name section shrinks to 300, the size section must fill the rest of the
        // viewport exactly.
        QVERIFY(f.list.FitLastColumn());
        QCOMPARE(300 + f.list.header()->sectionSize(1), f.list.viewport()->width());
    }

    void rowsAreReadByAssistiveTools()
    {
        CFixture<CDesktopListCtrl> f(3);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&f.list);
        QVERIFY(list);
        // The list's description must name the icon action, since the icons themselves have no
        // text cells.
        QVERIFY(list->text(QAccessible::Description).contains(QStringLiteral("Remove from queue")));
        QAccessibleTableInterface* table = list->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("file1.txt"));
        QCOMPARE(table->cellAt(1, 1)->text(QAccessible::Name), QStringLiteral("1 BYTES"));
    }

    void scrollsThroughManyRows()
    {
        CFixture<CiPhoneListCtrl> f(2000);
        QScrollBar* bar = f.list.verticalScrollBar();
        bar->setValue(bar->maximum());
        // A point 5 pixels above the viewport's bottom, after scrolling to the end, must hit the
        // last of the 2000 rows.
        const QModelIndex last = f.list.indexAt(QPoint(50, f.list.viewport()->height() - 5));
        QCOMPARE(last.row(), 1999);
        // Rows keep their stripes by model row, not by position on screen.
        const QImage image = f.Grab();
        const QRect row = f.list.RowRect(1999);
        // Row 1999 is odd and the row just above it is even, so the stripes follow model rows even
        // when scrolled far down.
        QCOMPARE(image.pixelColor(300, row.top() + 2), RowPainter::kOddRow);
        QCOMPARE(image.pixelColor(300, row.top() - 2), RowPainter::kEvenRow);
    }
};

QTEST_MAIN(TestListControls)
#include "test_list_controls.moc"
