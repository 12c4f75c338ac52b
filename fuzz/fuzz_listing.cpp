// Listing entries as the device sends them ("Documents/a.pdf", one per message), turned into
// text and sorted into the catalogue's seven categories. The input is split into entries at
// each "\n"; each entry is cut to what one listing receive can bring.
#include "FuzzCheck.h"
#include "protocol/Codec.h"
#include "protocol/CommandWords.h"
#include "store/FileCatalogue.h"
#include "store/FileCategory.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <memory>

namespace {

void CheckConversion(const QByteArray& entry, const QString& text)
{
    CheckInvariant(text.size() == entry.size(), "each byte of an entry becomes one character");
    CheckInvariant(Codec::ToWireName(text, Wire::kMaxNameBytes) == entry,
                   "an entry goes back to the device as exactly its own bytes");
}

CFileCatalogue& Catalogue()
{
    static QTemporaryDir folder;
    static CFileCatalogue catalogue(folder.filePath(QStringLiteral("SKData.xml")));
    return catalogue;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList entries;
    std::array<QStringList, FileCategory::kCount> expected;
    for (const QByteArray& message : input.split('\n')) {
        const QByteArray entry = message.left(Wire::kListingEntrySize);
        const QString text = Codec::FromWireName(entry);
        CheckConversion(entry, text);
        entries.append(text);
        // What the entry should give: its first non-empty "/"-separated part names the
        // category, the part after it (or nothing) is the item's name.
        const QStringList parts = text.split(u'/', Qt::SkipEmptyParts);
        for (int category = 0; !parts.isEmpty() && category < FileCategory::kCount; ++category) {
            if (parts.first() == FileCategory::CategoryWord(category)) {
                expected[category].append(parts.value(1));
                break;
            }
        }
    }

    CFileCatalogue& catalogue = Catalogue();
    catalogue.FillFromDeviceList(entries);
    qsizetype stored = 0;
    for (int category = 0; category < FileCategory::kCount; ++category) {
        QStringList names;
        catalogue.GetCategoryEntries(names, category);
        CheckInvariant(catalogue.CountInCategory(category) == names.size(),
                       "a category's count is the number of its entries");
        CheckInvariant(names == expected[category], "entries land in their category, in order");
        for (const QString& name : std::as_const(names))
            CheckInvariant(!name.contains(u'/'), "no stored name holds a \"/\"");
        stored += names.size();
    }
    CheckInvariant(stored <= entries.size(), "no entry is stored twice");
    CheckInvariant(catalogue.CountInCategory(FileCategory::kCount) == FileCategory::kCount &&
                       catalogue.CountInCategory(-1) == FileCategory::kCount,
                   "an index out of range counts as the number of categories");
    return 0;
}
