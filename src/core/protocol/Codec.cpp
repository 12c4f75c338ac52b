#include "Codec.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <limits>

namespace {

// One open converter per thread and direction: opening one costs far more than converting a
// listing entry, and a converter is not safe to share between threads.
class CConverter final
{
public:
    CConverter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CConverter()
    {
        if (IsValid())
            iconv_close(m_cd);
    }
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    bool IsValid() const { return m_cd != iconv_t(-1); }
    iconv_t Get() const
    {
        // A conversion that stopped half-way must not leave its state to the next one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return m_cd;
    }

private:
    iconv_t m_cd;
};

// One iconv conversion of the whole input; unmappable or invalid input is replaced instead of
// ending the conversion, so a hostile byte never loses the rest of a name.
template <typename Replace>
QByteArray Convert(const CConverter& converter, QByteArrayView in, qsizetype inUnit,
                   Replace replace)
{
    QByteArray out;
    if (!converter.IsValid())
        return out;
    iconv_t cd = converter.Get();
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == E2BIG)
            break; // cannot happen with the room reserved above
        // EILSEQ or EINVAL: replace one input unit and go on.
        const QByteArray r = replace(QByteArrayView(src, qsizetype(inUnit)));
        if (size_t(r.size()) > dstLeft)
            break;
        memcpy(dst, r.constData(), size_t(r.size()));
        dst += r.size();
        dstLeft -= size_t(r.size());
        const size_t skip = std::min(srcLeft, size_t(inUnit));
        src += skip;
        srcLeft -= skip;
    }
    out.resize(out.size() - qsizetype(dstLeft));
    return out;
}

// Every byte of the 8-bit code page is one UTF-16 unit, so the whole code page is a table of
// 256 units, asked of iconv once. The five bytes that Windows-1252 leaves undefined read as
// the control characters of the same value, as the desktop's own code page conversion does.
std::array<char16_t, 256> AnsiTable()
{
    std::array<char16_t, 256> table;
    const CConverter converter("UTF-16LE", "WINDOWS-1252");
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QByteArray unit = Convert(converter, QByteArrayView(&byte, 1), 1,
                                        [](QByteArrayView) { return QByteArray(); });
        table[size_t(b)] =
            unit.size() == 2 ? char16_t(uchar(unit[0]) | (uchar(unit[1]) << 8)) : char16_t(b);
    }
    return table;
}

const std::array<char16_t, 256>& Ansi()
{
    static const std::array<char16_t, 256> table = AnsiTable();
    return table;
}

// The code-page byte of a character above 255, or "_" when the code page has none. Only the
// bytes 0x80 to 0x9F stand for such characters.
char NarrowWide(char32_t c)
{
    const std::array<char16_t, 256>& table = Ansi();
    for (int b = 0x80; b < 0xa0; ++b) {
        if (table[size_t(b)] > 255 && char32_t(table[size_t(b)]) == c)
            return char(b);
    }
    return '_';
}

} // namespace

namespace Codec {

QByteArray ToWireName(const QString& text, qsizetype maxBytes)
{
    QByteArray out;
    out.reserve(std::min(text.size(), maxBytes));
    for (qsizetype i = 0; i < text.size() && out.size() < maxBytes; ++i) {
        const QChar c = text.at(i);
        if (c.unicode() <= 255) {
            out.append(char(c.unicode()));
            continue;
        }
        // A character outside the first plane is one "_", not one for each half.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            out.append('_');
            continue;
        }
        out.append(NarrowWide(c.unicode()));
    }
    return out;
}

QString FromWireName(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.data(), bytes.size());
}

QString DeviceName(const QString& localName)
{
    return FromWireName(ToWireName(localName, std::numeric_limits<qsizetype>::max()));
}

QString DisplayName(const QString& deviceName)
{
    return FromAnsi(ToWireName(deviceName, std::numeric_limits<qsizetype>::max()));
}

QByteArray ToAnsi(const QString& text)
{
    thread_local const CConverter converter("WINDOWS-1252", "UTF-16LE");
    const QByteArrayView utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // Surrogate pairs reach here as two units; each becomes one "?".
    return Convert(converter, utf16, 2, [](QByteArrayView) { return QByteArray("?"); });
}

QString FromAnsi(QByteArrayView bytes)
{
    const std::array<char16_t, 256>& table = Ansi();
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : bytes)
        *out++ = table[uchar(c)];
    return text;
}

} // namespace Codec
