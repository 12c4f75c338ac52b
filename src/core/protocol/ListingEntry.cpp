/*
 * Splits a listing entry into a category index and a name by working on the raw bytes. NextPart
 * skips leading slashes and returns the bytes up to the next slash, moving a shared cursor past
 * them. Parse takes the first part and compares it byte for byte with each category word. On a
 * match, it takes the following part as the name.
 */
#include "ListingEntry.h"

#include "store/FileCategory.h"

#include <array>
#include <cstring>

namespace ListingEntry {

namespace {

// The part that starts at or after from, with leading "/" skipped; from is moved past it.
QByteArrayView NextPart(QByteArrayView entry, qsizetype& from)
{
    const char* const data = entry.data();
    const qsizetype size = entry.size();
    while (from < size && data[from] == '/')
        ++from;
    const qsizetype start = from;
    // When no slash remains, the part runs to the end and from becomes size, so a later call
    // returns an empty part; "Documents/a.txt" gives "Documents" with from at 9, then "a.txt" with
    // from at 15.
    const void* slash = std::memchr(data + from, '/', size_t(size - from));
    from = slash ? static_cast<const char*>(slash) - data : size;
    return QByteArrayView(data + start, from - start);
}

} // namespace

CParsed Parse(QByteArrayView entry)
{
    // Read once per listing entry, so compared as plain bytes.
    static const std::array<QByteArray, FileCategory::kCount> words = [] {
        std::array<QByteArray, FileCategory::kCount> w;
        for (int index = 0; index < FileCategory::kCount; ++index)
            w[size_t(index)] = FileCategory::CategoryWord(index).toLatin1();
        return w;
    }();
    qsizetype at = 0;
    const QByteArrayView word = NextPart(entry, at);
    CParsed parsed;
    // An empty entry, or one made only of slashes, keeps category -1 and an empty name.
    if (word.isEmpty())
        return parsed;
    for (int index = 0; index < FileCategory::kCount; ++index) {
        const QByteArray& candidate = words[size_t(index)];
        if (word.size() == candidate.size() &&
            std::memcmp(word.data(), candidate.constData(), size_t(word.size())) == 0) {
            parsed.category = index;
            parsed.name = NextPart(entry, at);
            break;
        }
    }
    return parsed;
}

} // namespace ListingEntry
