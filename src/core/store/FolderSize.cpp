#include "FolderSize.h"

#include <QDirIterator>
#include <QFileInfo>

quint64 FolderSize(const QString& folder)
{
    quint64 total = 0;
    // Without FollowSymlinks the iterator does not descend into linked folders, and
    // NoSymLinks keeps links to files out of the sum.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const qint64 size = it.fileInfo().size();
        if (size > 0)
            total += quint64(size);
    }
    return total;
}
