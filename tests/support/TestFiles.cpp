/*
 * Helpers that write, read, generate and list test files. Write, Read and Random work on single
 * files and byte arrays. Snapshot walks a whole tree into a sorted list of relative paths, so two
 * snapshots can be compared.
 */
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace TestFiles {

QString Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // When the open fails nothing is written, but path is still returned, so the failure shows
    // only when the file is read back.
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray Random(qsizetype n, quint32 seed)
{
    QByteArray bytes(n, Qt::Uninitialized);
    QRandomGenerator random{seed};
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

QStringList Snapshot(const QString& root)
{
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        paths.append(QDir(root).relativeFilePath(it.filePath()) +
                     (it.fileInfo().isSymLink() ? QStringLiteral(" ->") : QString()));
    }
    // Sorted so the result does not depend on the order the iterator visits entries in.
    paths.sort();
    return paths;
}

} // namespace TestFiles
