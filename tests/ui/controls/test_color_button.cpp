// The glass buttons, drawn by widgets onto images: the capsule's geometry and colours, the
// pressed highlight, the icons' places, the caption colour and the accessible name.
#include "controls/Artwork.h"
#include "controls/ColorButton.h"
#include "controls/GlassPainter.h"

#include <QAccessible>
#include <QImage>
#include <QTest>

namespace {

const QColor kPanel(214, 221, 229);

QImage Render(CColorButton& button, bool pressed)
{
    button.setDown(pressed);
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    button.render(&image);
    return image;
}

// How far a pixel is from the panel colour: 0 outside the capsule.
int Ink(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return qAbs(c.red() - kPanel.red()) + qAbs(c.green() - kPanel.green()) +
           qAbs(c.blue() - kPanel.blue());
}

// The first and last rows of column x that the capsule covers at least half.
QPair<int, int> CoveredRows(const QImage& image, int x)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (Ink(image, x, y) > 300) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {first, last};
}

} // namespace

class TestColorButton final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void capsuleHasRoundEndsAndPanelCorners_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("Add, 68 wide") << 68;
        QTest::newRow("Import, 140 wide") << 140;
    }
    void capsuleHasRoundEndsAndPanelCorners()
    {
        QFETCH(int, width);
        CColorButton button(Qt::white, QString(), 0);
        button.resize(width, 20);
        const QImage image = Render(button, false);
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(width - 1, 0), QPoint(0, 19), QPoint(width - 1, 19),
              QPoint(1, 1), QPoint(width - 2, 18), QPoint(width - 1, 10)})
            QCOMPARE(image.pixelColor(corner), kPanel);
        // Diameter 19 from y = 0 to 19 (pixel centres -0.5 to 18.5 edge to edge): the middle
        // columns are covered from row 0 to row 18; the last row stays panel.
        QCOMPARE(CoveredRows(image, width / 2), qMakePair(0, 18));
        QCOMPARE(Ink(image, width / 2, 19), 0);
        // Half-circle ends: the end column at the capsule's mid-height is reached, and the
        // cover shrinks toward the ends like a circle of radius 9.5.
        QVERIFY(Ink(image, 0, 9) > 200);
        const auto [top, bottom] = CoveredRows(image, 2);
        QVERIFY(top >= 3 && top <= 5);
        QVERIFY(bottom >= 13 && bottom <= 15);
        QCOMPARE(CoveredRows(image, 9).first, 0);
        QCOMPARE(CoveredRows(image, width - 11).first, 0);
    }

    void pressingLengthensOnlyTheHighlight()
    {
        CColorButton button(Qt::white, QStringLiteral("Import Address Book"), 0);
        button.resize(140, 20);
        const QImage normal = Render(button, false);
        const QImage pressed = Render(button, true);
        // The highlight capsule grows 2 pixels taller, with ends of its new height: pixels
        // change only inside its box (3 pixels in from either end, the top 12 rows), and in
        // the middle only where it ends.
        int changed = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 140; ++x) {
                if (normal.pixel(x, y) == pressed.pixel(x, y))
                    continue;
                ++changed;
                QVERIFY2(x >= 3 && x < 137 && y <= 12,
                         qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
                if (x >= 20 && x < 120)
                    QVERIFY2(y >= 8, qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            }
        }
        QVERIFY(changed > 100);
        // The body's colours and the caption's place stay.
        for (int x = 0; x < 140; ++x) {
            for (int y = 13; y < 20; ++y)
                QCOMPARE(normal.pixel(x, y), pressed.pixel(x, y));
        }
        // The body turns from black toward RGB(0, 0, 60) at the bottom.
        const QColor low = normal.pixelColor(20, 17);
        QVERIFY(low.blue() > low.red() + 30);
    }

    void iconsSitAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("picture");
        QTest::addColumn<int>("top");
        QTest::newRow("Add") << QStringLiteral("      Add") << int(CArtwork::AddButton) << 3;
        QTest::newRow("Email, 2 lower")
            << QStringLiteral("      Email") << int(CArtwork::EmailButton) << 5;
    }
    void iconsSitAtTheirPlaces()
    {
        QFETCH(QString, caption);
        QFETCH(int, picture);
        QFETCH(int, top);
        CColorButton withIcon(Qt::white, caption, picture);
        CColorButton without(Qt::white, caption, 0);
        withIcon.resize(68, 20);
        without.resize(68, 20);
        const QImage a = Render(withIcon, false);
        const QImage b = Render(without, false);
        QRect changed;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 68; ++x) {
                if (a.pixel(x, y) != b.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
            }
        }
        // Where the artwork itself has ink, placed at (6, top).
        const QImage icon = CArtwork::Pixmap(picture, 1.0).toImage();
        QRect ink;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                if (qAlpha(icon.pixel(x, y)) > 0)
                    ink |= QRect(x, y, 1, 1);
            }
        }
        QCOMPARE(changed, ink.translated(6, top));
    }

    void importCaptionIsCentredWithoutIcon()
    {
        CColorButton button(Qt::white, QStringLiteral("Import Address Book"), 0);
        button.resize(140, 20);
        const QImage image = Render(button, false);
        int left = 140, right = -1;
        for (int x = 0; x < 140; ++x) {
            for (int y = 4; y < 16; ++y) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 200 && c.blue() > 200 && y > 10) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
            }
        }
        QVERIFY(right > left + 40);
        QVERIFY(qAbs((left + right) / 2 - 70) <= 2);
    }

    void captionColourChanges()
    {
        CColorButton button(Qt::white, QStringLiteral("Import Address Book"), 0);
        button.resize(140, 20);
        const QImage white = Render(button, false);
        button.SetCaptionColor(QColor(128, 128, 128));
        QCOMPARE(button.CaptionColor(), QColor(128, 128, 128));
        const QImage grey = Render(button, false);
        QVERIFY(white != grey);
        int whitish = 0;
        for (int x = 30; x < 110; ++x)
            whitish += grey.pixelColor(x, 12).red() > 200;
        QCOMPARE(whitish, 0);
    }

    void buttonsAreNamedForAssistiveTools()
    {
        CColorButton button(Qt::white, QStringLiteral("      Email"), CArtwork::EmailButton);
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&button);
        QCOMPARE(access->role(), QAccessible::Button);
        QCOMPARE(access->text(QAccessible::Name), QStringLiteral("Email"));
        QCOMPARE(button.Caption(), QStringLiteral("      Email"));
    }
};

QTEST_MAIN(TestColorButton)
#include "test_color_button.moc"
