#pragma once

#include <QString>
#include <QtGlobal>

// The sum of the sizes of all files below folder, at any depth. Symbolic links are neither
// counted nor followed, so a link to a large tree (or a loop) adds nothing. Unreadable
// sub-folders count as empty.
quint64 FolderSize(const QString& folder);
