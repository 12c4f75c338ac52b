// The size text that announces a file body. Whatever the device sends, a size comes out only
// for blanks, an optional sign and decimal digits worth 0 to 2^31 - 1, and it is the number
// those digits spell.
#include "FuzzCheck.h"
#include "protocol/SizeText.h"

#include <QByteArray>
#include <cstdint>
#include <limits>

namespace {

// The digits the text spells a size with, without leading zeros ("0" for zero); empty when the
// text is not blanks, an optional sign and at least one digit. negative tells the sign.
QByteArray SpelledDigits(QByteArrayView text, bool* negative)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    *negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    QByteArray digits = text.sliced(i).toByteArray();
    if (digits.isEmpty())
        return {};
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return {};
    }
    while (digits.size() > 1 && digits.startsWith('0'))
        digits.remove(0, 1);
    return digits;
}

bool FitsSize(const QByteArray& digits)
{
    const QByteArray largest = QByteArray::number(std::numeric_limits<qint32>::max());
    return digits.size() < largest.size() || (digits.size() == largest.size() && digits <= largest);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<qint32> parsed = ParseSizeText(text);

    bool negative = false;
    const QByteArray digits = SpelledDigits(text, &negative);
    const bool acceptable = !digits.isEmpty() && FitsSize(digits) && (!negative || digits == "0");
    CheckInvariant(parsed.has_value() == acceptable, "a size comes out exactly for a valid text");
    if (!parsed)
        return 0;
    CheckInvariant(*parsed >= 0, "a size is not negative");
    CheckInvariant(FormatSizeText(*parsed) == digits, "a size formats back to the digits sent");
    return 0;
}
