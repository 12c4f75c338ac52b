/*
 * Table-driven checks of the size-text parser and formatter. parse_data lists byte strings,
 * whether ParseSizeText must accept each, and the value it must yield, and parse compares the
 * returned optional against each row. format checks FormatSizeText on four fixed numbers. Together
 * the rows pin down the accepted form: optional leading blanks, at most one sign, then decimal
 * digits that end the text and fit in a signed 32-bit value.
 */
#include "protocol/SizeText.h"

#include <QTest>

class TestSizeText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void format();
};

void TestSizeText::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << QByteArray("0") << true << 0;
    QTest::newRow("plain") << QByteArray("5000") << true << 5000;
    QTest::newRow("plus sign") << QByteArray("+5") << true << 5;
    QTest::newRow("leading blanks") << QByteArray(" \t 5") << true << 5;
    QTest::newRow("leading zeros") << QByteArray("007") << true << 7;
    // A minus sign is accepted here only because the value is zero; the "negative" row shows that
    // -1 is refused.
    QTest::newRow("minus zero") << QByteArray("-0") << true << 0;
    QTest::newRow("largest") << QByteArray("2147483647") << true << 2147483647;
    QTest::newRow("empty") << QByteArray("") << false << 0;
    QTest::newRow("blanks only") << QByteArray("  ") << false << 0;
    QTest::newRow("sign only") << QByteArray("+") << false << 0;
    QTest::newRow("negative") << QByteArray("-1") << false << 0;
    QTest::newRow("two signs") << QByteArray("+-1") << false << 0;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << false << 0;
    QTest::newRow("exponent") << QByteArray("1e3") << false << 0;
    // Blanks are allowed only before the number; this row and the newline and NUL rows show that
    // nothing may follow the last digit.
    QTest::newRow("trailing blank") << QByteArray("5 ") << false << 0;
    QTest::newRow("trailing newline") << QByteArray("5\n") << false << 0;
    QTest::newRow("inner blank") << QByteArray("1 2") << false << 0;
    // The explicit length 3 keeps the NUL and the 0 after it in the array; without it the
    // constructor would stop at the NUL, and the row would test just "5".
    QTest::newRow("embedded NUL") << QByteArray("5\0"
                                                "0",
                                                3)
                                  << false << 0;
    // 2147483647 is the largest qint32, so one more must be refused rather than wrap to a negative
    // number.
    QTest::newRow("one past largest") << QByteArray("2147483648") << false << 0;
    QTest::newRow("twenty digits") << QByteArray("99999999999999999999") << false << 0;
    // This value is 2^64 + 5 (18446744073709551616 + 5), so it reduces to 5 modulo 2^64;
    // accumulating in unsigned 64 bits without an overflow check would accept it as a small
    // number.
    QTest::newRow("wraps to small in 64 bits") << QByteArray("18446744073709551621") << false << 0;
}

void TestSizeText::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    QFETCH(int, value);
    const std::optional<qint32> parsed = ParseSizeText(text);
    QCOMPARE(parsed.has_value(), accepted);
    // value only matters on accepted rows; refused rows carry 0, which is never compared.
    if (accepted)
        QCOMPARE(*parsed, value);
}

void TestSizeText::format()
{
    QCOMPARE(FormatSizeText(0), QByteArray("0"));
    QCOMPARE(FormatSizeText(5000), QByteArray("5000"));
    // FormatSizeText writes negative input with its sign, even though ParseSizeText refuses that
    // text.
    QCOMPARE(FormatSizeText(-1), QByteArray("-1"));
    QCOMPARE(FormatSizeText(2147483647), QByteArray("2147483647"));
}

QTEST_GUILESS_MAIN(TestSizeText)
#include "test_size_text.moc"
