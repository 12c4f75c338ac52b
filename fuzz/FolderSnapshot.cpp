#include "FolderSnapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

// Walks every entry below folder, hidden and system ones included, keyed by its path relative to
// folder. Entries at skip or below it are left out, so skip "out" drops "out" and "out/x" but
// keeps "outer". A link records its target, a folder a marker, and a file its bytes, or "?" when
// it cannot be read.
FolderSnapshot TakeFolderSnapshot(const QString& folder, const QString& skip)
{
    FolderSnapshot snapshot;
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = root.relativeFilePath(info.filePath());
        if (!skip.isEmpty() && (relative == skip || relative.startsWith(skip + u'/')))
            continue;
        QByteArray content;
        if (info.isSymLink()) {
            content = "link " + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            content = "folder";
        } else {
            QFile file(info.filePath());
            content = "file " + (file.open(QIODevice::ReadOnly) ? file.readAll() : "?");
        }
        snapshot.insert(relative, content);
    }
    return snapshot;
}
