/*
 * Finds the user guide by testing two paths in turn: beside the program, then along a relative
 * path that cleanPath resolves, so that a program in /usr/bin looks under /usr/share.
 */
#include "UserGuide.h"

#include <QDir>
#include <QFileInfo>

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

} // namespace UserGuide
