// The device's name, its listing and deletions.
#include "protocol/Codec.h"
#include "protocol/CommandWords.h"
#include "protocol/DeviceNotifier.h"
#include "protocol/ListingEntry.h"
#include "protocol/SyncSession.h"
#include "store/FileCategory.h"

#include <chrono>

namespace {

// A listing this long is not a listing: the device is flooding us.
constexpr int kMaxListingMessages = 1'000'000;
// Messages that are not entries are passed over, but a run this long is a device dripping
// bytes, not listing.
constexpr int kMaxIgnoredInARow = 64;

// Sorts one entry into its category. A name that the last listing had at the same place is
// shared with it rather than made anew, so a listing that did not change allocates nothing.
void AddEntry(QByteArrayView message, const QList<QStringList>& previous,
              QList<QStringList>& filled)
{
    const ListingEntry::CParsed entry = ListingEntry::Parse(message);
    if (entry.category < 0)
        return;
    // Names are kept byte for byte, so that a download or a delete names the very item.
    const QLatin1StringView name(entry.name);
    QStringList& names = filled[entry.category];
    const QStringList& before = previous.at(entry.category);
    const qsizetype at = names.size();
    if (at < before.size() && before.at(at) == name)
        names.append(before.at(at));
    else
        names.append(QString(name));
}

} // namespace

void CSyncSession::RequestDeviceName(const CSocket& socket)
{
    QByteArray name;
    if (DropUnasked(socket) && SendWord(socket, Wire::kSendDeviceName) && RecvAck(socket))
        RecvReply(socket, name, Wire::kDeviceNameSize);
    if (IDeviceNotifier* device = Device()) {
        device->SetHeaderText(QStringLiteral("Connected to \"") + Codec::FromWireName(name) + u'"');
    }
}

bool CSyncSession::RequestDeviceFiles(const CSocket& socket)
{
    const auto deadline = std::chrono::steady_clock::now() + m_config.listingTimeout;
    bool ok = DropUnasked(socket) && SendWord(socket, Wire::kSendDeviceFiles) && RecvAck(socket);
    const QList<QStringList> previous = m_catalogue.Categories();
    QList<QStringList> filled(FileCategory::kCount);
    for (int category = 0; category < FileCategory::kCount && category < previous.size();
         ++category)
        filled[category].reserve(previous.at(category).size());
    QByteArray message;
    int ignored = 0;
    for (int count = 0; ok; ++count) {
        if (count >= kMaxListingMessages || std::chrono::steady_clock::now() >= deadline ||
            RecvWord(socket, message, Wire::kListingEntrySize, {Wire::kEndDeviceFiles}) <= 0) {
            ok = false;
            break;
        }
        if (message.contains('/')) {
            if (previous.size() == FileCategory::kCount)
                AddEntry(message, previous, filled);
            ok = SendWord(socket, Wire::kOk);
            ignored = 0;
        } else if (message == Wire::kEndDeviceFiles) {
            // The listing is whole even if this last "OK" does not go out.
            SendWord(socket, Wire::kOk);
            break;
        } else {
            // Not answered: the next message is read.
            ok = ++ignored <= kMaxIgnoredInARow;
        }
    }
    if (!ok) {
        m_link.CloseConnections();
        ClearListing();
        return false;
    }
    m_catalogue.ReplaceCategories(std::move(filled));
    if (IDeviceNotifier* device = Device())
        device->RefreshFileList();
    return true;
}

Outcome CSyncSession::RequestDelete(const CSocket& socket, const QString& devicePath)
{
    if (CheckPassword(socket) != Outcome::kDone)
        return Outcome::kFailed;
    QByteArray verdict;
    const bool ok = SendAndAck(socket, Wire::kFileDelete) &&
                    SendWord(socket, Codec::ToWireName(devicePath, Wire::kMaxNameBytes)) &&
                    RecvWord(socket, verdict, Wire::kDownloadMessageSize, {Wire::kOk}) > 0;
    if (!ok) {
        m_link.CloseConnections();
        return Outcome::kFailed;
    }
    if (verdict != Wire::kOk)
        return Outcome::kRefused;
    // The deletion is matched against what was asked, not a row that may have moved since.
    const qsizetype slash = devicePath.indexOf(u'/');
    const auto category =
        slash < 0 ? std::nullopt : CDeviceCategory::FromWord(QStringView(devicePath).left(slash));
    if (!category)
        return Outcome::kDone;
    const QString name = devicePath.mid(slash + 1);
    m_catalogue.RemoveEntry(category->Index(), name);
    if (IDeviceNotifier* device = Device()) {
        device->RemoveDeletedItem(*category, name);
        device->RefreshCategories();
    }
    return Outcome::kDone;
}
