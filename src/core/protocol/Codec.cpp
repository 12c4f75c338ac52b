#include "Codec.h"

#include <cerrno>
#include <iconv.h>

namespace {

// One iconv conversion of the whole input; unmappable or invalid input is replaced instead of
// ending the conversion, so a hostile byte never loses the rest of a name.
template <typename Replace>
QByteArray Convert(const char* to, const char* from, QByteArrayView in, qsizetype inUnit,
                   Replace replace)
{
    QByteArray out;
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return out;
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
    iconv_close(cd);
    return out;
}

} // namespace

namespace Codec {

QByteArray ToWireName(const QString& text, qsizetype maxBytes)
{
    QByteArray out;
    out.reserve(std::min(text.size(), maxBytes));
    for (const QChar c : text) {
        if (c.unicode() > 255 || out.size() >= maxBytes)
            break;
        out.append(char(c.unicode()));
    }
    return out;
}

QString FromWireName(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.data(), bytes.size());
}

QByteArray ToAnsi(const QString& text)
{
    const QByteArrayView utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // Surrogate pairs reach here as two units; each becomes one "?".
    return Convert("WINDOWS-1252", "UTF-16LE", utf16, 2,
                   [](QByteArrayView) { return QByteArray("?"); });
}

QString FromAnsi(QByteArrayView bytes)
{
    // The five bytes that Windows-1252 leaves undefined read as the control characters of the
    // same value, as the desktop's own code page conversion does.
    const QByteArray utf16 = Convert("UTF-16LE", "WINDOWS-1252", bytes, 1, [](QByteArrayView b) {
        const char16_t unit = char16_t(uchar(b.at(0)));
        return QByteArray(reinterpret_cast<const char*>(&unit), 2);
    });
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

} // namespace Codec
