#pragma once

#include <QByteArrayView>

// One listing entry as the device sent it ("Documents/report.docx"), split as the catalogue
// splits a device path: empty parts are skipped, the first part is the category word (compared
// exactly), the next part (or nothing) is the item's name, and anything after it is ignored
// ("Folders/Trip/a.jpg" stands for the folder Trip). Working on the bytes spares a listing of
// thousands of entries a text conversion and a split of each.
namespace ListingEntry {

struct CParsed
{
    int category = -1; // -1: no category word
    QByteArrayView name;
};

CParsed Parse(QByteArrayView entry);

} // namespace ListingEntry
