#include "ReceivedPath.h"

namespace {

bool IsSafeComponent(const QString& component)
{
    if (component.isEmpty() || component == u"." || component == u"..")
        return false;
    if (component.toUtf8().size() > 255)
        return false;
    for (const QChar c : component) {
        // A backslash is a separator on other systems: a name that is harmless here must not
        // turn into a path when the folder is copied there.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'\\')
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
