#pragma once

#include <QStringList>

// Paths as a file manager's "Open with" passes them on the command line.
class CPathArguments final
{
public:
    // Each argument as an absolute, clean path: relative ones against the current folder,
    // file:// URLs as their local path.
    static QStringList Absolute(const QStringList& arguments);
    // The paths that exist; each one that does not is named in one line on standard error.
    static QStringList Existing(const QStringList& paths);
};
