#pragma once

#include <QString>

// The seven category folders of the device and the rule that picks one for a desktop file.
namespace FileCategory {

enum Index
{
    kDocuments = 0,
    kVideo,
    kMusic,
    kImages,
    kEmail,
    kOthers,
    kFolders
};
inline constexpr int kCount = 7;

// "Documents", "Video", ... as the device lists them; empty outside 0..6.
QString CategoryWord(int index);

} // namespace FileCategory

// The extension of a file name without its dot, or empty: no dot after the last "\" or "/",
// or the only dot is the first character.
QString FileExtension(const QString& fileName);
// The device folder prefix ("Documents/" ...) that a file with this name is sent to.
QString CategoryPrefix(const QString& fileName);
// The folder prefix of a category index; empty outside 0..6.
QString CategoryFolder(int index);
