// The row drawing of the coloured lists, run on a QImage: fills, the selection gradient, the
// bar inside row 0, and what rows without a name or a second text leave out.
#include "controls/Artwork.h"
#include "controls/RowPainter.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

constexpr int kW0 = 400;
constexpr int kW1 = 160;
constexpr QColor kCanvas{1, 2, 3};

QImage Render(const CRowLook& look, qreal dpr = 1.0)
{
    QImage image(QSize(kW0 + kW1 + 20, 30) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(kCanvas);
    QPainter painter(&image);
    RowPainter::PaintRow(painter, QRect(0, 0, kW0 + kW1, 30), kW0, look);
    return image;
}

CRowLook Row(int row)
{
    CRowLook look;
    look.row = row;
    look.name = QStringLiteral("report.docx");
    look.secondText = QStringLiteral("1.50 KB");
    look.rightAction = CArtwork::Pixmap(CArtwork::Remove, 1.0);
    look.leftAction = CArtwork::Pixmap(CArtwork::ShowInFolder, 1.0);
    return look;
}

bool Near(QColor a, QColor b, int tolerance = 2)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// Counts pixels in area that differ from colour: what was drawn there on top of the fill.
int Drawn(const QImage& image, const QRect& area, QColor colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) != colour;
    }
    return count;
}

// Counts the pixels of area in which two pictures differ.
int Differ(const QImage& a, const QImage& b, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
}

} // namespace

class TestRowPainter final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fills_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("striped");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("even row light blue") << 0 << true << QColor(220, 235, 250);
        QTest::newRow("odd row white") << 1 << true << QColor(255, 255, 255);
        QTest::newRow("row 4 light blue") << 4 << true << QColor(220, 235, 250);
        QTest::newRow("selector row 0 panel") << 0 << false << QColor(214, 221, 229);
        QTest::newRow("selector row 1 panel") << 1 << false << QColor(214, 221, 229);
    }
    void fills()
    {
        QFETCH(int, row);
        QFETCH(bool, striped);
        QFETCH(QColor, fill);
        CRowLook look = Row(row);
        look.striped = striped;
        look.plainFill = RowPainter::kPanel;
        const QImage image = Render(look);
        // Corners and the gap between the texts, away from glyphs and icons.
        for (const QPoint p :
             {QPoint(0, 0), QPoint(kW0 - 2, 29), QPoint(kW0 + kW1 - 1, 0), QPoint(300, 15)})
            QCOMPARE(image.pixelColor(p), fill);
        // Nothing beyond the row's end E.
        QCOMPARE(image.pixelColor(kW0 + kW1, 15), kCanvas);
    }

    void selectedGradient_data()
    {
        QTest::addColumn<bool>("bar");
        QTest::newRow("no transfer") << false;
        QTest::newRow("row 0 during a transfer") << true;
    }
    void selectedGradient()
    {
        QFETCH(bool, bar);
        CRowLook look = Row(0);
        look.selected = true;
        look.barShown = bar;
        look.barRight = 200;
        const QImage image = Render(look);
        QVERIFY(Near(image.pixelColor(300, 0), QColor(89, 144, 211), 1));
        QVERIFY(Near(image.pixelColor(300, 29), QColor(27, 87, 173), 1));
        const QColor middle = image.pixelColor(300, 15);
        QVERIFY(middle.blue() < 211 && middle.blue() > 173);
        if (bar) {
            // The bar keeps its colours over the gradient: its left part filled, the rest of
            // its box the white track.
            QVERIFY(Near(image.pixelColor(100, 19), RowPainter::kBarTop, 4));
            QVERIFY(Near(image.pixelColor(100, 25), RowPainter::kBarBottom, 4));
            QCOMPARE(image.pixelColor(250, 22), QColor(Qt::white));
            QCOMPARE(image.pixelColor(322, 22), QColor(Qt::white));
            QVERIFY(Near(image.pixelColor(323, 22), QColor(27, 87, 173), 60));
        }
    }

    void barBoxGeometry()
    {
        QCOMPARE(RowPainter::ProgressBox(QRect(0, 60, 560, 30)),
                 QRect(QPoint(23, 79), QPoint(322, 85)));
        // Scrolled to the left: the box starts with the row but still ends at x = 323.
        QCOMPARE(RowPainter::ProgressBox(QRect(-50, 0, 560, 30)),
                 QRect(QPoint(-27, 19), QPoint(322, 25)));
    }

    void emptyNamePaintsNothing()
    {
        CRowLook look = Row(0);
        look.name.clear();
        look.selected = true;
        const QImage image = Render(look);
        QCOMPARE(Drawn(image, image.rect(), kCanvas), 0);
    }

    void emptySecondTextShowsNoActions()
    {
        CRowLook look = Row(1);
        const QRect actions(kW0 + kW1 - 40, 0, 40, 30);
        const QRect second(kW0, 0, kW1 - 40, 30);
        QVERIFY(Drawn(Render(look), actions, Qt::white) > 20);
        QVERIFY(Drawn(Render(look), second, Qt::white) > 5);
        look.secondText.clear();
        QCOMPARE(Drawn(Render(look), actions, Qt::white), 0);
        QCOMPARE(Drawn(Render(look), second, Qt::white), 0);
    }

    void textsAndIconsMoveUpForTheBar_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<int>("textTop");
        QTest::newRow("plain") << false << false << 6;
        QTest::newRow("selected") << true << false << 6;
        QTest::newRow("bar") << false << true << 2;
        QTest::newRow("bar, selected") << true << true << 3;
    }
    void textsAndIconsMoveUpForTheBar()
    {
        QFETCH(bool, selected);
        QFETCH(bool, bar);
        QFETCH(int, textTop);
        CRowLook look = Row(0);
        look.selected = selected;
        look.barShown = bar;
        QCOMPARE(RowPainter::TextTop(look, 90), 90 + textTop);
        // What the icons add, against the same row without them.
        look.icon = CArtwork::Pixmap(CArtwork::Documents, 1.0);
        const QImage image = Render(look);
        CRowLook bare = look;
        bare.icon = bare.rightAction = bare.leftAction = QPixmap();
        const QImage without = Render(bare);
        // The action icons sit 3 pixels below the text top.
        const int E = kW0 + kW1;
        QCOMPARE(Differ(image, without, QRect(E - 40, 0, 38, textTop + 3)), 0);
        QVERIFY(Differ(image, without, QRect(E - 40, textTop + 3, 38, 16)) > 20);
        // The row icon at (2, text top, plus 4 with the bar).
        const int iconTop = textTop + (bar ? 4 : 0);
        QCOMPARE(Differ(image, without, QRect(0, 0, 20, iconTop)), 0);
        QVERIFY(Differ(image, without, QRect(2, iconTop, 16, 16)) > 100);
        QCOMPARE(Differ(image, without, QRect(0, iconTop + 16, 20, 30 - iconTop - 16)), 0);
    }

    void longNamesEndInAnEllipsis()
    {
        CRowLook look = Row(0);
        look.name = QString(200, QLatin1Char('W')) + QStringLiteral("\nsecond line");
        const QImage image = Render(look);
        // Nothing of the name past its column's right edge less 3 pixels.
        QCOMPARE(Drawn(image, QRect(kW0 - 3, 0, 3, 30), RowPainter::kEvenRow), 0);
        QVERIFY(Drawn(image, QRect(22, 6, kW0 - 25, 20), RowPainter::kEvenRow) > 100);
    }

    void artworkIsSharpAtTwiceTheDensity_data()
    {
        QTest::addColumn<int>("id");
        for (const int id : {129, 136, 137, 138, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156})
            QTest::newRow(qPrintable(QString::number(id))) << id;
    }
    void artworkIsSharpAtTwiceTheDensity()
    {
        QFETCH(int, id);
        const QSize size = CArtwork::NaturalSize(id);
        QVERIFY(!size.isEmpty());
        const QImage one = CArtwork::Pixmap(id, 1.0).toImage();
        const QImage two = CArtwork::Pixmap(id, 2.0).toImage();
        QCOMPARE(one.size(), size);
        QCOMPARE(two.size(), size * 2);
        QCOMPARE(two.devicePixelRatio(), 2.0);
        // Drawn from the vector, not blown up: the 2x picture is not the 1x one scaled.
        const QImage scaled = one.scaled(size * 2);
        QVERIFY(two.convertToFormat(scaled.format()) != scaled);
        QVERIFY(Drawn(one, one.rect(), Qt::transparent) > size.width() * size.height() / 4);
    }
};

QTEST_MAIN(TestRowPainter)
#include "test_row_painter.moc"
