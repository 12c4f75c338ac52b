#include "UserGuide.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#ifndef SATCHEL_GUIDE_FROM_BIN
#define SATCHEL_GUIDE_FROM_BIN "../share/satchel"
#endif

namespace UserGuide {

QString Find(const QString& programFolder)
{
    const QString name = QStringLiteral("Satchel-UserGuide.pdf");
    const QDir folder(programFolder);
    for (const QString& path :
         {folder.filePath(name),
          QDir::cleanPath(folder.filePath(QStringLiteral(SATCHEL_GUIDE_FROM_BIN "/") + name))}) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

void Open()
{
    const QString path = Find(QCoreApplication::applicationDirPath());
    if (!path.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace UserGuide
