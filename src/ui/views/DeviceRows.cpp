#include "DeviceRows.h"

#include "controls/Artwork.h"
#include "protocol/Codec.h"

#include <algorithm>

QStringList DeviceRows::Sorted(QStringList names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

QList<CListRow> DeviceRows::Rows(const QStringList& sortedNames, CDeviceCategory category)
{
    QList<CListRow> rows;
    rows.reserve(sortedNames.size());
    const bool email = category == CDeviceCategory::Email;
    const bool folder = category == CDeviceCategory::Folders;
    for (const QString& name : sortedNames) {
        CListRow row;
        // Shown as the device's code page reads it; the name itself, byte for byte as the
        // device sent it, is what a download or a delete must ask for.
        row.name = Codec::DisplayName(name);
        row.fileName = name;
        // A blank, not nothing: the listing carries no sizes, and only rows with a second
        // text offer the download and delete icons.
        row.secondText = QStringLiteral(" ");
        row.picture = email ? int(CArtwork::Email) : int(CArtwork::None);
        row.isFolder = folder;
        rows.append(std::move(row));
    }
    return rows;
}

QString DeviceRows::CategoryText(CDeviceCategory category, int count)
{
    return QStringLiteral("%1 (%2)").arg(category.Word()).arg(count);
}
