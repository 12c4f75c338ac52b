#pragma once

#include <QMap>
#include <QString>

// What a folder tree holds, for telling whether anything in it changed: every entry by its
// path relative to the folder, with its kind and its content (a link's target, a file's
// bytes). Links are recorded, never followed.
using FolderSnapshot = QMap<QString, QByteArray>;

// The tree under folder, leaving out the subtree at skip (a path relative to folder, or empty).
FolderSnapshot TakeFolderSnapshot(const QString& folder, const QString& skip = {});
