#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The desktop's file-type icons for the rows of the file lists: the icon theme's icon for the
// name's type (found by its extension, so that device items that exist nowhere on this disk
// get one too), else the style's file or folder icon. Looked up once per type. UI thread only.
class CFileIcons final
{
public:
    static QIcon IconFor(const QString& fileName, bool isFolder);
    // The icon at 16 x 16 device-independent pixels for a device of pixel ratio dpr.
    static QPixmap SmallPixmap(const QString& fileName, bool isFolder, qreal dpr);
};
