/*
 * Parses and formats the decimal size text that comes before a file body. ParseSizeText and
 * AnnouncesNoBody skip the same leading blanks and read the same sign. A value from 0 to 2^31 - 1
 * parses. A minus followed by digits that are not all zero is the no-body announcement instead.
 */
#include "SizeText.h"

#include <limits>

std::optional<qint32> ParseSizeText(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // The value is capped as the digits come in, so that no length of text can overflow it.
    constexpr qint64 kMax = std::numeric_limits<qint32>::max();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // The check after each digit keeps value at most 2^31 - 1, so the next step (times ten
        // plus nine) stays well within 64 bits; "2147483648" fails on its last digit.
        if (value > kMax)
            return std::nullopt;
    }
    // A minus with only zeros ("-0") parses as 0, and AnnouncesNoBody returns false for it.
    if (negative && value != 0)
        return std::nullopt;
    return qint32(value);
}

bool AnnouncesNoBody(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i == text.size() || text[i] != '-' || i + 1 == text.size())
        return false;
    bool nonZero = false;
    for (++i; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        nonZero = nonZero || text[i] != '0';
    }
    return nonZero;
}

QByteArray FormatSizeText(qint64 size)
{
    return QByteArray::number(size);
}
