#pragma once

#include <QString>

// Where the folder chooser of a download starts: the folder chosen last time, kept in the
// settings file beside the password (value "DownloadFolder"), while it still exists; else the
// user's downloads folder.
namespace DownloadLocation {

QString Start();
// Returns false when the settings could not be written (the next chooser starts elsewhere).
bool Remember(const QString& folder);

} // namespace DownloadLocation
