#include "protocol/Codec.h"

#include <QTest>

class TestCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wireName_data();
    void wireName();
    void ansiRoundTrip();
    void ansiUnmappable();
};

void TestCodec::wireName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("max");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("Documents/a.txt") << qsizetype(1023)
                           << QByteArray("Documents/a.txt");
    QTest::newRow("latin1 kept") << QString::fromUtf8("caf\u00e9") << qsizetype(1023)
                                 << QByteArray("caf\xe9");
    QTest::newRow("cut before wide char")
        << QString::fromUtf8("ab\u20acc") << qsizetype(1023) << QByteArray("ab");
    QTest::newRow("cut at max") << QStringLiteral("abcdef") << qsizetype(3) << QByteArray("abc");
}

void TestCodec::wireName()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, max);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Codec::ToWireName(text, max), bytes);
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
    QCOMPARE(Codec::ToAnsi(QString::fromUtf8("a\u4e2db")), QByteArray("a?b"));
}

QTEST_GUILESS_MAIN(TestCodec)
#include "test_codec.moc"
