#pragma once

#include "controls/ListRow.h"
#include "store/DeviceCategory.h"

#include <QList>
#include <QStringList>

// The rows of the device list for the names of one category, and the order they are shown in.
namespace DeviceRows {

// Sorted by name, ascending, ignoring case (names that differ only in case in a fixed order).
QStringList Sorted(QStringList names);
// One row a name: the name, the blank second text that the device list's icons need, and the
// picture: the e-mail picture in the Email category, else the desktop's icon for the name's
// type (a folder's in the Folders category).
QList<CListRow> Rows(const QStringList& sortedNames, CDeviceCategory category);
// "Music (3)".
QString CategoryText(CDeviceCategory category, int count);

} // namespace DeviceRows
