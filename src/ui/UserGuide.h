#pragma once

#include <QString>

// The user guide, Satchel-UserGuide.pdf: beside the program in the build tree, in the shared
// data folder once installed.
namespace UserGuide {

// The guide's path for a program in programFolder, or an empty string when there is none.
QString Find(const QString& programFolder);

} // namespace UserGuide
