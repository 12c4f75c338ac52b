#pragma once

#include <Qt>

// What the list controls read from their model, so that any QAbstractItemModel can feed them
// (a pane's own rows, or an adapter over the transfer queue). One model row is one list row,
// taken from the children of the root index:
//
//   column 0, Qt::DisplayRole     the name; a row with an empty name is not painted
//   column 1, Qt::DisplayRole     the second text (the size in the desktop list, a blank in
//                                 the device list); only rows whose second text is not empty
//                                 show the action icons. Models with one column have none.
//   column 0, Qt::DecorationRole  a QIcon for the row; wins over the two roles below
//   column 0, ListRole::Picture   one of the program's own pictures (CArtwork::Id), for
//                                 composed messages and the category selector
//   column 0, ListRole::FileName  a local path or a bare name (a device item): the row shows
//                                 the file-type icon of the desktop's icon theme for it
//   column 0, ListRole::IsFolder  true when FileName names a folder
//   headerData(section, Qt::Horizontal, Qt::DisplayRole / Qt::TextAlignmentRole)
//                                 the column titles
namespace ListRole {
enum : int
{
    Picture = Qt::UserRole + 1,
    FileName,
    IsFolder,
};
} // namespace ListRole
