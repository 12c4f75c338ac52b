// The device's name, its listing and deletions.
#include "protocol/Codec.h"
#include "protocol/CommandWords.h"
#include "protocol/DeviceNotifier.h"
#include "protocol/ListingReader.h"
#include "protocol/SyncSession.h"
#include "store/FileCategory.h"

#include <algorithm>
#include <chrono>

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
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + m_config.listingTimeout;
    bool ok = DropUnasked(socket) && SendWord(socket, Wire::kSendDeviceFiles) && RecvAck(socket);
    CListingReader reader(m_catalogue.Categories());
    QByteArray message;
    while (ok) {
        if (Clock::now() >= deadline ||
            RecvWord(socket, message, Wire::kListingEntrySize, {Wire::kEndDeviceFiles}) < 0)
            message.clear();
        const CListingReader::Next next = reader.Take(message);
        if (next == CListingReader::Next::kFail) {
            ok = false;
        } else if (next == CListingReader::Next::kAnswer) {
            ok = SendWord(socket, Wire::kOk);
            // Each entry buys the listing time for one more, up to a full window in hand.
            deadline = std::min(deadline + m_config.listingEntryTime,
                                Clock::now() + m_config.listingTimeout);
        } else if (next == CListingReader::Next::kDone) {
            // The listing is whole even if this last "OK" does not go out.
            SendWord(socket, Wire::kOk);
            break;
        }
    }
    if (!ok) {
        // A listing that failed on a connection a reconnect has replaced leaves the newer
        // admission's listing alone.
        const bool current = m_link.StandingOf(socket) == CLinkState::Standing::kCurrent;
        m_link.CloseAfterFailure(socket);
        if (current)
            ClearListing();
        return false;
    }
    m_catalogue.ReplaceCategories(reader.TakeCategories());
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
        m_link.CloseAfterFailure(socket);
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
