#include "ReceivedPath.h"

#include <QFile>

namespace {

bool IsSafeComponent(const QString& component)
{
    if (component.isEmpty() || component == u"." || component == u"..")
        return false;
    // Measured as the file system will get it: an unpaired surrogate takes one byte in UTF-8
    // text but three in a file name.
    if (QFile::encodeName(component).size() > 255)
        return false;
    for (const QChar c : component) {
        // A backslash is a separator on other systems: a name that is harmless here must not
        // turn into a path when the folder is copied there. Control characters include the C1
        // range (U+0080 to U+009F): the code page turns five undefined bytes into them, and
        // some (next line, terminal commands) break lines or drive a terminal.
        if (c.category() == QChar::Other_Control || c == u'\\')
            return false;
    }
    // Nor may a name read as a drive ("C:x").
    const bool driveLetter = component.size() >= 2 && component.at(1) == u':' &&
                             component.at(0).unicode() < 0x80 && component.at(0).isLetter();
    return !driveLetter;
}

} // namespace

std::optional<QStringList> CheckReceivedPath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'/'))
        return std::nullopt;
    const QStringList components = path.split(u'/');
    if (components.size() > kMaxReceivedDepth)
        return std::nullopt;
    for (const QString& component : components) {
        if (!IsSafeComponent(component))
            return std::nullopt;
    }
    return components;
}
