/*
 * Absolute turns arguments into absolute, clean paths, and Existing keeps only the paths that
 * exist, naming each one it drops on standard error.
 */
#include "PathArguments.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cstdio>

QStringList CPathArguments::Absolute(const QStringList& arguments)
{
    QStringList paths;
    for (const QString& argument : arguments) {
        QString path = argument;
        // A file: URL with no local path yields an empty string, which is skipped below, as is an
        // empty argument.
        if (argument.startsWith(QStringLiteral("file:")))
            path = QUrl(argument).toLocalFile();
        if (path.isEmpty())
            continue;
        // With the current folder /home/u/docs, "../a//b" becomes /home/u/a/b.
        paths.append(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    }
    return paths;
}

QStringList CPathArguments::Existing(const QStringList& paths)
{
    QStringList existing;
    for (const QString& path : paths) {
        if (QFileInfo::exists(path)) {
            existing.append(path);
            continue;
        }
        const QByteArray line = QStringLiteral("satchel: skipped \"%1\": no such file or folder\n")
                                    .arg(path)
                                    .toLocal8Bit();
        std::fputs(line.constData(), stderr);
    }
    return existing;
}
