// The category selector: its rows on the panel colour, its fixed column, and a change signal
// only for a newly selected category.
#include "controls/Artwork.h"
#include "controls/ListRowsModel.h"
#include "controls/RowPainter.h"
#include "controls/iPhoneTypeCtrl.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

namespace {

// Category names in row order, so row i is category i; row 2 is Music, which the tests below read
// back as "Music (3)".
const char* const kNames[] = {"Documents", "Video",  "Music",  "Images",
                              "Email",     "Others", "Folders"};

// The seven rows as the device pane fills them, with count i for category i.
QList<CListRow> CategoryRows(int musicCount = 3)
{
    QList<CListRow> rows;
    for (int i = 0; i < 7; ++i) {
        // Every count is the row index except Music's, so refilling with another musicCount
        // changes a row's text while each category keeps its row.
        const int count = i == 2 ? musicCount : i;
        // Label is "Name (count)". With the default musicCount, row 2 gives "Music (3)" and row 4
        // gives "Email (4)".
        rows.append({QStringLiteral("%1 (%2)").arg(QLatin1String(kNames[i])).arg(count),
                     {},
                     CArtwork::CategoryPicture(i),
                     {},
                     false});
    }
    return rows;
}

struct CFixture
{
    // Declared before the selector, so the selector is destroyed first and never outlives the
    // model it shows.
    CListRowsModel model;
    CiPhoneTypeCtrl selector;

    CFixture()
    {
        model.SetColumns({QStringLiteral("      Type")});
        model.SetRows(CategoryRows());
        selector.setModel(&model);
        selector.resize(135, 300);
        selector.show();
        // On timeout the tests still run after a warning, so a later pixel mismatch may come from
        // an unexposed window.
        if (!QTest::qWaitForWindowExposed(&selector))
            qWarning("the selector was not exposed");
    }
    void Select(int row)
    {
        // ClearAndSelect with Rows replaces any earlier selection with the whole row, as a click
        // on a row would.
        selector.selectionModel()->select(model.index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
    }
};

} // namespace

class TestCategorySelector final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowsReadNameAndCountOnThePanel()
    {
        CFixture f;
        QCOMPARE(f.model.index(2, 0).data().toString(), QStringLiteral("Music (3)"));
        const QImage image = f.selector.viewport()->grab().toImage();
        for (int row = 0; row < 7; ++row) {
            const QRect rect = f.selector.RowRect(row);
            // Pixels just inside each row's right end, top and bottom, must be the panel colour,
            // not a stripe.
            QCOMPARE(image.pixelColor(rect.right() - 2, rect.top() + 1), RowPainter::kPanel);
            QCOMPARE(image.pixelColor(rect.right() - 2, rect.bottom() - 1), RowPainter::kPanel);
            // The picture at (R + 2, T + 6).
            const QImage picture = CArtwork::Pixmap(CArtwork::CategoryPicture(row), 1.0)
                                       .toImage()
                                       .convertToFormat(image.format());
            // Only the centre pixel of the 16×16 picture box is compared. The artwork is converted
            // to the grab's format first so that both colours come from the same pixel format.
            QCOMPARE(image.copy(rect.left() + 2, rect.top() + 6, 16, 16).pixelColor(8, 8),
                     picture.pixelColor(8, 8));
        }
        // Below the last row, the panel too.
        QCOMPARE(image.pixelColor(60, f.selector.RowRect(6).bottom() + 10), RowPainter::kPanel);
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&f.selector);
        QCOMPARE(access->tableInterface()->cellAt(2, 0)->text(QAccessible::Name),
                 QStringLiteral("Music (3)"));
    }

    void onlyANewCategoryIsReported()
    {
        CFixture f;
        QSignalSpy changed(&f.selector, &CiPhoneTypeCtrl::CategoryChanged);
        // The first selection always, even of row 0.
        f.Select(0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().first().toInt(), 0);
        // The same category again, after the pane refilled the rows: nothing.
        f.model.SetRows(CategoryRows(4));
        f.Select(0);
        QCOMPARE(changed.size(), 1);
        // Another one, by mouse and by key.
        QTest::mouseClick(f.selector.viewport(), Qt::LeftButton, {},
                          f.selector.RowRect(2).center());
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.last().first().toInt(), 2);
        QCOMPARE(f.selector.SelectedCategory(), 2);
        f.selector.setFocus();
        // Down moves the selection from row 2 to row 3, which is a new category.
        QTest::keyClick(&f.selector, Qt::Key_Down);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.last().first().toInt(), 3);
        // Losing the selection, or only moving the focus, reports nothing.
        f.selector.selectionModel()->clearSelection();
        // With nothing selected, the result is 7, one past the last category index.
        QCOMPARE(f.selector.SelectedCategory(), 7);
        // NoUpdate moves only the current index and leaves the selection alone.
        f.selector.selectionModel()->setCurrentIndex(f.model.index(5, 0),
                                                     QItemSelectionModel::NoUpdate);
        QCOMPARE(changed.size(), 3);
        // Re-selecting row 3 after the clear stays silent, because the last reported category is
        // still 3. Only a category different from the last reported one counts.
        f.Select(3);
        QCOMPARE(changed.size(), 3);
    }

    void theColumnCannotBeDragged()
    {
        CFixture f;
        QHeaderView* header = f.selector.header();
        const int width = header->sectionSize(0);
        QCOMPARE(width, f.selector.viewport()->width());
        // Grabs the last pixel of the only section, which is where a resize handle would sit.
        const int divider = width - 1;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(divider, 5));
        // The move is built by hand so that it carries a held left button, which the header reads
        // as a drag of its divider.
        QMouseEvent move(QEvent::MouseMove, QPointF(divider - 40, 5),
                         header->viewport()->mapToGlobal(QPointF(divider - 40, 5)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &move);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(divider - 40, 5));
        QCOMPARE(header->sectionSize(0), width);
    }
};

QTEST_MAIN(TestCategorySelector)
#include "test_category_selector.moc"
