/*
 * Tests one CSyncBottomView on its own, built afresh before each test by init and destroyed by
 * cleanup, so every test starts at width 800 with an empty status line. The tests reach the bar's
 * buttons and progress bar through its accessors. They drive the bar with SetStatusText,
 * SetTransferText and SetBusy, then check geometry, drawn pixels, captions, tooltips and emitted
 * signals. Row-driven tests take their cases from the matching _data methods through QFETCH.
 */
#include "controls/ColorButton.h"
#include "views/SyncBottomView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace Qt::StringLiterals;

// The bottom bar on its own: where its buttons sit at any width, what its buttons say, and the
// status line with its bar.
class TestBottomBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void buttonsKeepTheirPlaces_data();
    void buttonsKeepTheirPlaces();
    void statusLineAndBar_data();
    void statusLineAndBar();
    void statusTextDrawnFrom135();
    void longNamesGiveWayFirst_data();
    void longNamesGiveWayFirst();
    void cutStatusShowsWholeAsTooltip();
    void busyGreysImportAndRefusesIt();
    void buttonsByKeyboard();

private:
    std::unique_ptr<CSyncBottomView> m_bar;
};

// Showing the bar and waiting until it is exposed gives the layout checks real geometry and gives
// grab() a painted surface.
void TestBottomBar::init()
{
    m_bar = std::make_unique<CSyncBottomView>();
    // Only the width is set, to the 800 that every test starts from; the height stays as the
    // widget chose it.
    m_bar->resize(800, m_bar->height());
    m_bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_bar.get()));
}

void TestBottomBar::cleanup()
{
    // Destroying the bar after each test stops a resize, status or busy state from reaching the
    // next test.
    m_bar.reset();
}

void TestBottomBar::buttonsKeepTheirPlaces_data()
{
    // Every width must give the same right-anchored layout, and 800 is the smallest case.
    QTest::addColumn<int>("width");
    QTest::newRow("800") << 800;
    QTest::newRow("1000") << 1000;
    QTest::newRow("1917") << 1917;
}

void TestBottomBar::buttonsKeepTheirPlaces()
{
    QFETCH(int, width);
    // Add's place is read at 800 before the resize, so the later compare proves that Add does not
    // move with the width.
    const QRect add = m_bar->AddButton()->geometry();
    m_bar->resize(width, m_bar->height());
    const QRect email = m_bar->EmailButton()->geometry();
    const QRect import = m_bar->ImportButton()->geometry();
    // At width 800, Email spans x 710 to 777 and Import spans x 550 to 689, which leaves a
    // 20-pixel gap; both keep these distances from the right edge at every width.
    QCOMPARE(width - (email.right() + 1), 22);
    QCOMPARE(email.width(), 68);
    QCOMPARE(width - (import.right() + 1), 110);
    QCOMPARE(import.width(), 140);
    QCOMPARE(m_bar->AddButton()->geometry(), add);
    // All three on one line, inside the bar.
    QCOMPARE(import.top(), add.top());
    QCOMPARE(email.top(), add.top());
    QVERIFY(email.bottom() < m_bar->height());
    QVERIFY(add.left() > 0 && add.right() < CSyncBottomView::kStatusLeft);
    // The leading spaces are part of the captions as compared, so trimming them would fail these
    // checks.
    QCOMPARE(m_bar->AddButton()->Caption(), u"      Add"_s);
    QCOMPARE(m_bar->EmailButton()->Caption(), u"      Email"_s);
    QCOMPARE(m_bar->ImportButton()->Caption(), u"Import Address Book"_s);
}

void TestBottomBar::statusLineAndBar_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("transfer");
    QTest::addColumn<int>("permille");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("marquee");
    // Status and transfer are the texts set; permille is the transfer's progress, with -1 for
    // unknown; shown is the expected line; marquee says whether the bar should be indeterminate.
    QTest::newRow("idle") << QString() << QString() << -1 << QString() << false;
    QTest::newRow("request") << u"Importing Address Book"_s << QString() << -1
                             << u"Importing Address Book"_s << true;
    QTest::newRow("send") << QString() << u"Sending \"a.txt\""_s << 250 << u"Sending \"a.txt\""_s
                          << false;
    QTest::newRow("send of unknown size")
        << QString() << u"Sending \"b\""_s << -1 << u"Sending \"b\""_s << true;
    // A request's status wins over a running send's text, even when the send's progress is known.
    QTest::newRow("request over a send") << u"Downloading \"c\""_s << u"Sending \"a.txt\""_s << 250
                                         << u"Downloading \"c\""_s << true;
}

void TestBottomBar::statusLineAndBar()
{
    QFETCH(QString, status);
    QFETCH(QString, transfer);
    QFETCH(int, permille);
    QFETCH(QString, shown);
    QFETCH(bool, marquee);
    // The transfer is set before the status, so the status has to override text that is already in
    // place.
    m_bar->SetTransferText(transfer, permille);
    m_bar->SetStatusText(status);
    QCOMPARE(m_bar->ShownText(), shown);
    QProgressBar* bar = m_bar->ProgressBar();
    // Visible exactly while the line has text, under it from x 135.
    QCOMPARE(bar->isVisible(), !shown.isEmpty());
    // The bar's rectangle is fixed at 165 by 10 pixels from (135, 25), whether or not it is
    // visible.
    QCOMPARE(bar->geometry(), QRect(QPoint(135, 25), QPoint(299, 34)));
    if (shown.isEmpty())
        return;
    // A maximum of 0 is how QProgressBar shows a busy, indeterminate bar; it is expected for an
    // unknown size or a running request.
    QCOMPARE(bar->maximum() == 0, marquee);
    if (!marquee)
        QCOMPARE(bar->value(), permille);
    // The request ends: its status goes, and a send's comes back.
    m_bar->SetStatusText(QString());
    // In the idle and request rows the transfer is empty, so the line and the bar must both clear.
    QCOMPARE(m_bar->ShownText(), transfer);
    QCOMPARE(bar->isVisible(), !transfer.isEmpty());
}

void TestBottomBar::statusTextDrawnFrom135()
{
    // Scans column by column from the left over the top 22 rows and returns the first pixel with
    // gray below 100 that lies outside Add's rectangle, or (-1, -1) if none.
    const auto firstInk = [this] {
        const QImage image = m_bar->grab().toImage();
        // Left of "Import Address Book", outside "Add".
        for (int x = 0; x < m_bar->ImportButton()->x(); ++x)
            for (int y = 0; y < 22; ++y)
                if (qGray(image.pixel(x, y)) < 100 &&
                    !m_bar->AddButton()->geometry().contains(x, y))
                    return QPoint(x, y);
        return QPoint(-1, -1);
    };
    // With no status set, nothing dark may appear in the scanned area.
    QCOMPARE(firstInk().x(), -1);
    m_bar->SetStatusText(u"Importing Address Book"_s);
    const QPoint ink = firstInk();
    // The range 135 to 138 lets the first glyph's ink begin slightly right of where the text
    // starts.
    QVERIFY2(ink.x() >= 135 && ink.x() <= 138, qPrintable(QString::number(ink.x())));
    QVERIFY(ink.y() >= 5);
    // The panel colour around it.
    QCOMPARE(m_bar->grab().toImage().pixelColor(130, 2), QColor(214, 221, 229));
}

void TestBottomBar::longNamesGiveWayFirst_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<bool>("nameWhole");
    // These are the figures inside the transfer text; kept and dropped list which of them must and
    // must not appear in what is drawn.
    const QString amounts = u"41.2 of 317.0 MB"_s;
    const QString speed = u"38.5 MB/s"_s;
    const QString left = u"7 s left"_s;
    const QString longName = u"A very long name of a conference recording.mp4"_s;
    QTest::newRow("wide: nothing cut")
        << longName << 1600 << QStringList{amounts, speed, left} << QStringList{} << true;
    QTest::newRow("the name shortened, the figures kept")
        << longName << 1000 << QStringList{amounts, speed, left} << QStringList{} << false;
    // At 800 only the speed is removed, while the amounts and the time left stay.
    QTest::newRow("the main window's least width: the speed gives way")
        << longName << 800 << QStringList{amounts, left} << QStringList{speed} << false;
    QTest::newRow("a short name at the least width: whole, without the speed")
        << u"Agenda.txt"_s << 800 << QStringList{amounts, left} << QStringList{speed} << true;
}

void TestBottomBar::longNamesGiveWayFirst()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, dropped);
    QFETCH(bool, nameWhole);
    m_bar->resize(width, m_bar->height());
    m_bar->SetTransferText(
        u"Sending \"%1\" \u2014 41.2 of 317.0 MB, 38.5 MB/s, 7 s left"_s.arg(name), 150);
    const QString drawn = m_bar->DrawnText();
    // The room runs from the status line's left edge to Import's left edge; at 800, Import starts
    // at x 550.
    const int room = m_bar->ImportButton()->x() - CSyncBottomView::kStatusLeft;
    // Measured with the bar's own status font, the drawn text must fit that room in every row.
    QVERIFY2(QFontMetrics(CSyncBottomView::StatusFont()).horizontalAdvance(drawn) <= room,
             qPrintable(drawn));
    for (const QString& figure : kept)
        QVERIFY2(drawn.contains(figure), qPrintable(drawn));
    for (const QString& figure : dropped)
        QVERIFY2(!drawn.contains(figure), qPrintable(drawn));
    if (nameWhole) {
        QVERIFY2(drawn.contains(u'"' + name + u'"'), qPrintable(drawn));
    } else {
        // Shortened in its middle, never below a dozen characters.
        QVERIFY2(drawn.startsWith(u"Sending \"A very"_s), qPrintable(drawn));
        QVERIFY2(drawn.contains(u".mp4\""_s), qPrintable(drawn));
        const qsizetype open = drawn.indexOf(u'"');
        // The characters between the first and second quote marks, which form the shortened name,
        // must number at least 12.
        QVERIFY2(drawn.indexOf(u'"', open + 1) - open - 1 >= 12, qPrintable(drawn));
    }
}

void TestBottomBar::cutStatusShowsWholeAsTooltip()
{
    // This is the same long text as the width-800 row, where the speed was dropped, so at the
    // starting width it is not drawn whole.
    const QString text =
        u"Sending \"A very long name of a conference recording.mp4\" \u2014 41.2 of 317.0 MB, "
        u"38.5 MB/s, 7 s left"_s;
    m_bar->SetTransferText(text, 150);
    // The point is 20 pixels into the status line at height 12, which is on the drawn text.
    const QPoint onStatus(CSyncBottomView::kStatusLeft + 20, 12);
    QHelpEvent help(QEvent::ToolTip, onStatus, m_bar->mapToGlobal(onStatus));
    QApplication::sendEvent(m_bar.get(), &help);
    // QTRY_COMPARE polls because the tooltip may appear after sendEvent returns.
    QTRY_COMPARE(QToolTip::text(), text);
    // Wide enough to show it all: no tooltip repeats it.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    m_bar->resize(1600, m_bar->height());
    QApplication::sendEvent(m_bar.get(), &help);
    // The short wait gives a tooltip time to appear before visibility is checked.
    QTest::qWait(50);
    QVERIFY(!QToolTip::isVisible());
}

void TestBottomBar::busyGreysImportAndRefusesIt()
{
    QSignalSpy imports(m_bar.get(), &CSyncBottomView::ImportClicked);
    m_bar->SetBusy(true);
    // Busy turns only the caption grey; the button itself stays enabled.
    QCOMPARE(m_bar->ImportButton()->CaptionColor(), QColor(128, 128, 128));
    QVERIFY(m_bar->ImportButton()->isEnabled());
    QTest::mouseClick(m_bar->ImportButton(), Qt::LeftButton);
    // The click reaches an enabled button, yet no ImportClicked is emitted while busy.
    QCOMPARE(imports.count(), 0);
    m_bar->SetBusy(false);
    QCOMPARE(m_bar->ImportButton()->CaptionColor(), QColor(255, 255, 255));
    QTest::mouseClick(m_bar->ImportButton(), Qt::LeftButton);
    QCOMPARE(imports.count(), 1);
}

void TestBottomBar::buttonsByKeyboard()
{
    QSignalSpy adds(m_bar.get(), &CSyncBottomView::AddClicked);
    QSignalSpy emails(m_bar.get(), &CSyncBottomView::EmailClicked);
    QSignalSpy imports(m_bar.get(), &CSyncBottomView::ImportClicked);
    m_bar->activateWindow();
    m_bar->AddButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Tab moves focus from Add to Import and then to Email, which is the buttons' left-to-right
    // order on screen.
    QTest::keyClick(m_bar.get(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_bar->ImportButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(m_bar.get(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_bar->EmailButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Each Space press on a focused button emits that button's signal exactly once.
    QCOMPARE(adds.count(), 1);
    QCOMPARE(imports.count(), 1);
    QCOMPARE(emails.count(), 1);
    // Each button needs a name for assistive tools, taken from accessibleName or its text, and it
    // also needs a tooltip.
    for (CColorButton* button : {m_bar->AddButton(), m_bar->ImportButton(), m_bar->EmailButton()}) {
        QVERIFY(!button->accessibleName().isEmpty() || !button->text().isEmpty());
        QVERIFY(!button->toolTip().isEmpty());
    }
}

QTEST_MAIN(TestBottomBar)
#include "test_bottom_bar.moc"
