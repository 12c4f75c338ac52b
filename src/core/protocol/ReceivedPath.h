#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A path the device sent for something it wants us to write ("Folders/Trip/a.jpg"), checked
// before use: the components of a relative path that stays inside the folder the user chose,
// or nothing. Refused: empty paths and components, absolute paths, drive letters, "." and "..",
// backslashes, NUL and control characters, components over 255 bytes, more than
// kMaxReceivedDepth levels.
inline constexpr int kMaxReceivedDepth = 64;
std::optional<QStringList> CheckReceivedPath(const QString& path);
