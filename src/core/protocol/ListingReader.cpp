#include "ListingReader.h"

#include "protocol/CommandWords.h"
#include "protocol/ListingEntry.h"
#include "store/FileCategory.h"

namespace {

// A listing this long is not a listing: the device is flooding us.
constexpr int kMaxListingMessages = 1'000'000;
// Messages that are not entries are passed over, but a run this long is a device dripping
// bytes, not listing.
constexpr int kMaxIgnoredInARow = 64;

} // namespace

CListingReader::CListingReader(const QList<QStringList>& previous)
    : m_previous(previous.size() == FileCategory::kCount
                     ? previous
                     : QList<QStringList>(FileCategory::kCount)),
      m_categories(FileCategory::kCount)
{
    for (int category = 0; category < FileCategory::kCount; ++category)
        m_categories[category].reserve(m_previous.at(category).size());
}

CListingReader::Next CListingReader::Take(QByteArrayView message)
{
    if (message.isEmpty() || ++m_messages > kMaxListingMessages)
        return Next::kFail;
    if (message.contains('/')) {
        Add(message);
        m_ignoredInARow = 0;
        return Next::kAnswer;
    }
    if (message == Wire::kEndDeviceFiles)
        return Next::kDone;
    return ++m_ignoredInARow <= kMaxIgnoredInARow ? Next::kReadOn : Next::kFail;
}

void CListingReader::Add(QByteArrayView message)
{
    const ListingEntry::CParsed entry = ListingEntry::Parse(message);
    if (entry.category < 0)
        return;
    // Each byte becomes the character of the same number, so the name goes back as it came.
    const QLatin1StringView name(entry.name);
    QStringList& names = m_categories[entry.category];
    const QStringList& before = m_previous.at(entry.category);
    const qsizetype at = names.size();
    if (at < before.size() && before.at(at) == name)
        names.append(before.at(at));
    else
        names.append(QString(name));
}
