// Listing entries as the device sends them ("Documents/a.pdf", one per message), read by the
// listing reader, turned into text and sorted into the catalogue's seven categories. The input
// is split into messages at each "\n"; each is cut to what one listing receive can bring.
#include "FuzzCheck.h"
#include "protocol/Codec.h"
#include "protocol/CommandWords.h"
#include "protocol/ListingEntry.h"
#include "protocol/ListingReader.h"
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
    // The reader answers exactly the messages that hold a "/", keeps them in order, and ends
    // at the end word or at a closed connection.
    CListingReader reader;
    QList<QStringList> answered(FileCategory::kCount);
    for (const QByteArray& message : input.split('\n')) {
        const QByteArray cut = message.left(Wire::kListingEntrySize);
        const CListingReader::Next next = reader.Take(cut);
        CheckInvariant((next == CListingReader::Next::kAnswer) == cut.contains('/'),
                       "exactly the messages with a \"/\" are answered");
        if (const ListingEntry::CParsed parsed = ListingEntry::Parse(cut);
            next == CListingReader::Next::kAnswer && parsed.category >= 0)
            answered[parsed.category].append(QString::fromLatin1(parsed.name));
        CheckInvariant(next != CListingReader::Next::kDone || cut == Wire::kEndDeviceFiles,
                       "only the end word ends a listing");
        CheckInvariant(next != CListingReader::Next::kFail || !cut.contains('/'),
                       "an entry never fails the listing");
        if (next == CListingReader::Next::kDone || next == CListingReader::Next::kFail)
            break;
    }
    CheckInvariant(reader.Categories() == answered,
                   "the reader keeps what it answered, byte for byte, in order");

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
        int found = -1;
        for (int category = 0; !parts.isEmpty() && category < FileCategory::kCount; ++category) {
            if (parts.first() == FileCategory::CategoryWord(category)) {
                expected[category].append(parts.value(1));
                found = category;
                break;
            }
        }
        // The listing exchange splits the bytes itself; it must agree with the text rule.
        const ListingEntry::CParsed parsed = ListingEntry::Parse(entry);
        CheckInvariant(parsed.category == found &&
                           (found < 0 || Codec::FromWireName(parsed.name) == parts.value(1)),
                       "an entry's bytes split as its text does");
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
