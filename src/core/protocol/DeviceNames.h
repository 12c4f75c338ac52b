#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>

// How local names read on the device. The device holds 8-bit names, so a local name may
// arrive changed (see Codec::ToWireName), and two local names may arrive as one.
namespace DeviceNames {

// One entry of a local folder as it is sent: deviceName is empty when an earlier entry of the
// same folder already takes that name on the device (it is not sent: it would replace the
// other).
struct CFolderEntry
{
    QFileInfo info;
    QString deviceName;
};

// The entries of a local folder in the order they are sent: files before sub-folders, by name;
// links to folders are left out (they could lead back up the tree for ever).
QList<CFolderEntry> FolderEntries(const QString& folder);

// A local name that does not reach the device as it is: the original (a name, or a path
// below the queued folder, "/"-separated) and what the device will show, empty when the item
// is not sent at all.
struct CNameChange
{
    QString original;
    QString sentAs;
};

// The changed names of a queued file or folder (a folder with everything below it, at most
// limit of them).
QList<CNameChange> Changes(const QString& path, qsizetype limit);

} // namespace DeviceNames
