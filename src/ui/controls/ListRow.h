#pragma once

#include <QString>

// One row of a list control as a pane supplies it (see ListRoles.h for what each field
// becomes).
struct CListRow
{
    QString name;
    QString secondText;
    int picture = 0;  // CArtwork::Id; 0: the file-type icon of fileName
    QString fileName; // a local path or a bare name; empty: the name
    bool isFolder = false;

    bool operator==(const CListRow&) const = default;
};
