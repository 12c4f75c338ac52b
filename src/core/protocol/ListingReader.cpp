#include "ListingReader.h"

#include "protocol/Codec.h"
#include "protocol/CommandWords.h"

namespace {

// A listing this long is not a listing: the device is flooding us.
constexpr int kMaxListingMessages = 1'000'000;
// Messages that are not entries are passed over, but a run this long is a device dripping
// bytes, not listing.
constexpr int kMaxIgnoredInARow = 64;

} // namespace

CListingReader::Next CListingReader::Take(QByteArrayView message)
{
    if (message.isEmpty() || ++m_messages > kMaxListingMessages)
        return Next::kFail;
    if (message.contains('/')) {
        m_entries.append(Codec::FromAnsi(message));
        m_ignoredInARow = 0;
        return Next::kAnswer;
    }
    if (message == Wire::kEndDeviceFiles)
        return Next::kDone;
    return ++m_ignoredInARow <= kMaxIgnoredInARow ? Next::kReadOn : Next::kFail;
}
