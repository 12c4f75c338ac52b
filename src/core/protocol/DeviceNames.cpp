#include "DeviceNames.h"

#include "protocol/Codec.h"

#include <QDir>
#include <QSet>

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

void WalkFolder(const QString& folder, const CPlace& place, qsizetype limit,
                QList<CNameChange>& changes)
{
    for (const CFolderEntry& entry : FolderEntries(folder)) {
        if (changes.size() >= limit)
            return;
        const QString name = entry.info.fileName();
        AddChange(place, name, entry.deviceName, changes);
        if (entry.info.isDir() && !entry.deviceName.isEmpty()) {
            const CPlace inner{place.local + name + u'/',
                               place.device + Codec::DisplayName(entry.deviceName) + u'/'};
            WalkFolder(entry.info.absoluteFilePath(), inner, limit, changes);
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

QList<CNameChange> Changes(const QString& path, qsizetype limit)
{
    QList<CNameChange> changes;
    const QFileInfo info(QDir::cleanPath(path));
    const QString name = info.fileName();
    const QString deviceName = Codec::DeviceName(name);
    AddChange({}, name, deviceName, changes);
    if (info.isDir())
        WalkFolder(info.absoluteFilePath(), {name + u'/', Codec::DisplayName(deviceName) + u'/'},
                   limit, changes);
    return changes;
}

} // namespace DeviceNames
