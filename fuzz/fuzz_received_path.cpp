// The check on a path the device names for something we are to write. The first byte picks
// how the rest becomes text: through the wire's code page as a download does, as UTF-8, or as
// raw UTF-16 (every unit, lone surrogates included).
#include "FuzzCheck.h"
#include "protocol/Codec.h"
#include "protocol/ReceivedPath.h"

#include <QDir>
#include <QFile>
#include <cstdint>

namespace {

QString Decode(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    switch (data[0] % 3) {
    case 0:
        return Codec::FromAnsi(QByteArrayView(bytes, length));
    case 1:
        return QString::fromUtf8(bytes, length);
    default:
        return QString(reinterpret_cast<const QChar*>(bytes), length / 2);
    }
}

bool IsControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

void CheckComponent(const QString& component)
{
    CheckInvariant(!component.isEmpty(), "no component is empty");
    CheckInvariant(component != u"." && component != u"..", "no component is \".\" or \"..\"");
    CheckInvariant(!component.contains(u'/') && !component.contains(u'\\'),
                   "no component holds a separator");
    for (const QChar c : component)
        CheckInvariant(!IsControl(c), "no component holds a control character");
    // What reaches the file system is the encoded name: it must still be one plain name.
    const QByteArray native = QFile::encodeName(component);
    CheckInvariant(!native.isEmpty() && !native.contains('/') && !native.contains('\0') &&
                       native != "." && native != "..",
                   "a component's file name is one plain name");
    CheckInvariant(native.size() <= 255, "a component's file name fits the file system");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = Decode(data, size);
    const std::optional<QStringList> components = CheckReceivedPath(path);
    if (!components)
        return 0;
    CheckInvariant(!components->isEmpty() && components->size() <= kMaxReceivedDepth,
                   "an accepted path has one to the deepest allowed levels");
    CheckInvariant(components->join(u'/') == path, "the components spell the path");
    for (const QString& component : *components)
        CheckComponent(component);

    const QString base = QStringLiteral("/base/folder");
    const QString joined = QDir::cleanPath(base + u'/' + components->join(u'/'));
    CheckInvariant(joined.startsWith(base + u'/'), "the path stays under the base folder");
    CheckInvariant(joined == base + u'/' + path, "cleaning changes nothing in an accepted path");
    return 0;
}
