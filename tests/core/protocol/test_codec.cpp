/*
 * Checks the conversions between desktop text and the device's bytes. ToWireName and FromWireName
 * handle names on the wire, DeviceName and DisplayName handle how a local name is stored and
 * shown, and ToAnsi and FromAnsi handle the single-byte code page. The rows show that wire names
 * keep Latin-1 and the code page's characters as one byte each, replace anything else with '_',
 * and can be cut at a maximum length.
 */
#include "protocol/Codec.h"

#include <QTest>

class TestCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wireName_data();
    void wireName();
    void deviceNamesRoundTrip();
    void displayName_data();
    void displayName();
    void ansiRoundTrip();
    void ansiUnmappable();
};

void TestCodec::wireName_data()
{
    QTest::addColumn<QString>("text");
    // The byte limit handed to ToWireName; 1023 leaves every row uncut except the last.
    QTest::addColumn<qsizetype>("max");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("Documents/a.txt") << qsizetype(1023)
                           << QByteArray("Documents/a.txt");
    QTest::newRow("latin1 kept") << QString::fromUtf8("caf\u00e9") << qsizetype(1023)
                                 << QByteArray("caf\xe9");
    // U+0080 to U+009F map straight to the byte of the same value, so names first read from a
    // device go back as they came.
    QTest::newRow("controls 0x80-0x9F kept")
        << QString::fromUtf8("Bob\u0092s.txt") << qsizetype(1023) << QByteArray("Bob\x92s.txt");
    // Never cut short: the extension, and with it the category, survives.
    QTest::newRow("code page character") << QString::fromUtf8("Bob\u2019s \u20ac.txt")
                                         << qsizetype(1023) << QByteArray("Bob\x92s \x80.txt");
    // Each character with no byte of its own becomes a single '_', so the name keeps its
    // extension.
    QTest::newRow("above 255 replaced")
        << QString::fromUtf8("\u65e5\u672c.txt") << qsizetype(1023) << QByteArray("__.txt");
    // A surrogate pair counts as one character and therefore gives one '_', not two.
    QTest::newRow("outside the first plane is one character")
        << QString::fromUtf8("a\U0001F511b.pdf") << qsizetype(1023) << QByteArray("a_b.pdf");
    // An unpaired surrogate is replaced like any other character that has no byte.
    QTest::newRow("lone surrogate")
        << QString(QChar(0xd800)) + QStringLiteral("x") << qsizetype(1023) << QByteArray("_x");
    // The limit cuts the output: "abcdef" with max 3 keeps the first three bytes.
    QTest::newRow("cut at max") << QStringLiteral("abcdef") << qsizetype(3) << QByteArray("abc");
}

void TestCodec::wireName()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, max);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Codec::ToWireName(text, max), bytes);
}

void TestCodec::deviceNamesRoundTrip()
{
    // Whatever bytes a device uses for a name, they go back to it unchanged.
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    // FromWireName maps each byte to exactly one character, hence 256 characters for 256 bytes.
    const QString wide = Codec::FromWireName(all);
    QCOMPARE(wide.size(), 256);
    // Each of those characters converts back to its own byte, so the full set survives the round
    // trip, including 0x80 to 0x9F.
    QCOMPARE(Codec::ToWireName(wide, 1023), all);
    // DeviceName leaves text that already came from a device unchanged.
    QCOMPARE(Codec::DeviceName(wide), wide);
}

void TestCodec::displayName_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ascii") << QStringLiteral("a.txt") << QStringLiteral("a.txt")
                           << QStringLiteral("a.txt");
    QTest::newRow("latin-1") << QString::fromUtf8("caf\u00e9.txt")
                             << QString::fromUtf8("caf\u00e9.txt")
                             << QString::fromUtf8("caf\u00e9.txt");
    // DeviceName stores ’ as U+0092, the character for its code-page byte, and DisplayName turns
    // that back into ’ for showing.
    QTest::newRow("code page") << QString::fromUtf8("Bob\u2019s.txt")
                               << QString::fromUtf8("Bob\u0092s.txt")
                               << QString::fromUtf8("Bob\u2019s.txt");
    // Characters lost to '_' stay '_' when shown; the original text cannot be recovered from the
    // device name.
    QTest::newRow("all non-Latin")
        << QString::fromUtf8("\u65e5\u672c") << QStringLiteral("__") << QStringLiteral("__");
}

void TestCodec::displayName()
{
    QFETCH(QString, local);
    QFETCH(QString, device);
    QFETCH(QString, shown);
    QCOMPARE(Codec::DeviceName(local), device);
    QCOMPARE(Codec::DisplayName(device), shown);
}

void TestCodec::ansiRoundTrip()
{
    const QString text = QString::fromUtf8("\u20ac caf\u00e9 \u2019");
    const QByteArray ansi = Codec::ToAnsi(text);
    QCOMPARE(ansi, QByteArray("\x80 caf\xe9 \x92"));
    QCOMPARE(Codec::FromAnsi(ansi), text);
    // Bytes that the code page leaves undefined still read as one character each.
    QCOMPARE(Codec::FromAnsi(QByteArray("a\x81z")), QString::fromUtf8("a\u0081z"));
}

void TestCodec::ansiUnmappable()
{
    // Where wire names use '_', ToAnsi puts '?' for a character the code page lacks.
    QCOMPARE(Codec::ToAnsi(QString::fromUtf8("a\u4e2db")), QByteArray("a?b"));
}

QTEST_GUILESS_MAIN(TestCodec)
#include "test_codec.moc"
