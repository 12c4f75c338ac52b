#include "DeviceNames.h"

#include "protocol/Codec.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <algorithm>

namespace DeviceNames {

namespace {

// A folder below the queued item, as its path reads here and as it will read on the device.
// Only items whose own name changes are noted, each with both full paths.
struct CPlace
{
    QString local;
    QString device;
};

void AddChange(const CPlace& parent, const QString& name, const QString& deviceName,
               QList<CNameChange>& changes)
{
    // A name the device shows just as it is here is no change, even where its bytes are those
    // of the code page (a typographic apostrophe, say).
    const QString shown = deviceName.isEmpty() ? QString() : Codec::DisplayName(deviceName);
    if (shown != name)
        changes.append({parent.local + name, shown.isEmpty() ? shown : parent.device + shown});
}

// A name that reaches the device and is shown there just as it is here.
bool IsPlain(const QString& name)
{
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.unicode() < 0x80 || (c.unicode() > 0x9f && c.unicode() <= 0xff);
    });
}

// The local path and device path of a folder below the queued one (relative, "/" after each).
CPlace PlaceOf(const QString& top, const CPlace& place, const QString& folder)
{
    CPlace inner = place;
    const QString relative = QDir(top).relativeFilePath(folder);
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        inner.local += part + u'/';
        inner.device += Codec::DisplayName(Codec::DeviceName(part)) + u'/';
    }
    return inner;
}

void WalkFolder(const QString& top, const CPlace& place, qsizetype limit,
                const std::atomic<bool>* stop, QList<CNameChange>& changes)
{
    // Most trees hold only plain names: one pass over the names finds the folders that do
    // not, and only those are looked at in send order (two names there may become one).
    QSet<QString> oddFolders;
    QDirIterator it(top, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext() && !(stop && stop->load())) {
        const QString path = it.next();
        if (!IsPlain(it.fileName()))
            oddFolders.insert(path.left(path.lastIndexOf(u'/')));
    }
    QStringList odd(oddFolders.cbegin(), oddFolders.cend());
    odd.sort();
    for (const QString& folder : std::as_const(odd)) {
        const CPlace inner = PlaceOf(top, place, folder);
        for (const CFolderEntry& entry : FolderEntries(folder)) {
            if (changes.size() >= limit)
                return;
            AddChange(inner, entry.info.fileName(), entry.deviceName, changes);
        }
    }
}

} // namespace

QList<CFolderEntry> FolderEntries(const QString& folder)
{
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                               QDir::Hidden | QDir::System,
                                                           QDir::Name | QDir::DirsLast);
    QList<CFolderEntry> entries;
    entries.reserve(infos.size());
    QSet<QString> taken;
    for (const QFileInfo& info : infos) {
        if (info.isDir() && info.isSymLink())
            continue;
        QString deviceName = Codec::DeviceName(info.fileName());
        if (taken.contains(deviceName))
            deviceName.clear();
        else
            taken.insert(deviceName);
        entries.append({info, deviceName});
    }
    return entries;
}

QList<CNameChange> Changes(const QString& path, qsizetype limit, const std::atomic<bool>* stop)
{
    QList<CNameChange> changes;
    const QFileInfo info(QDir::cleanPath(path));
    const QString name = info.fileName();
    const QString deviceName = Codec::DeviceName(name);
    AddChange({}, name, deviceName, changes);
    if (info.isDir())
        WalkFolder(info.absoluteFilePath(), {name + u'/', Codec::DisplayName(deviceName) + u'/'},
                   limit, stop, changes);
    return changes;
}

} // namespace DeviceNames
