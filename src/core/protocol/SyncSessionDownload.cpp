// Downloads of a file or a folder tree, and the address book.
#include "protocol/Codec.h"
#include "protocol/CommandWords.h"
#include "protocol/DeviceNotifier.h"
#include "protocol/DownloadFolder.h"
#include "protocol/ReceivedPath.h"
#include "protocol/SyncSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace {

// A download cannot hold more items than this; past it the device is flooding us.
constexpr int kMaxDownloadMessages = 1'000'000;
// Unknown words are skipped, but a run this long is a device dripping bytes, not talking.
constexpr int kMaxUnknownInARow = 64;

} // namespace

bool CSyncSession::ReceiveItem(const CSocket& socket, CDownloadFolder& destination,
                               const QString& relativePath, QStringList& refused)
{
    int folder = -1;
    QString name;
    if (const auto components = CheckReceivedPath(relativePath)) {
        folder = destination.HeldFolder(components->mid(0, components->size() - 1));
        name = components->last();
    }
    // Without a folder the channel reads the body and throws it away, so that the exchange
    // stays in step.
    const Outcome result = m_channel.ReceiveFileAt(socket, folder, name);
    if (result == Outcome::kFailed)
        return false;
    if (result == Outcome::kRefused)
        refused.append(relativePath);
    return true;
}

Outcome CSyncSession::ReceiveFromDevice(const CSocket& socket, const QString& devicePath,
                                        const QString& destinationFolder)
{
    // The item's name is the part after the category word; without a category word there is
    // no name (and nothing is written).
    const QString name =
        devicePath.section(u'/', 0, 0).isEmpty() ? QString() : devicePath.section(u'/', 1, 1);
    if (CheckPassword(socket) != Outcome::kDone)
        return Outcome::kFailed;

    m_channel.BeginReceiving();
    CDownloadFolder destination(destinationFolder);
    QStringList refused;
    QByteArray reply;
    bool ok = SendAndAck(socket, Wire::kFileReceive) &&
              SendWord(socket, Codec::ToWireName(devicePath, Wire::kMaxNameBytes)) &&
              RecvAck(socket) &&
              RecvWord(socket, reply, Wire::kDownloadMessageSize,
                       {Wire::kFileSend, Wire::kDirectorySend}) > 0 &&
              SendWord(socket, Wire::kOk);
    bool arrived = false;
    if (ok && reply == Wire::kFileSend) {
        // The local file is named as a person reads the device's name.
        ok = ReceiveItem(socket, destination, Codec::DisplayName(name), refused);
        arrived = ok;
    } else if (ok && reply == Wire::kDirectorySend) {
        QByteArray command;
        QByteArray path;
        int unknown = 0;
        for (int count = 0; ok; ++count) {
            ok = count < kMaxDownloadMessages &&
                 RecvWord(socket, command, Wire::kDownloadMessageSize,
                          {Wire::kDirectoryName, Wire::kFileSend, Wire::kEndDirectory}) > 0 &&
                 SendWord(socket, Wire::kOk);
            if (!ok)
                break;
            if (command == Wire::kEndDirectory) {
                arrived = true;
                break;
            }
            const bool folder = command == Wire::kDirectoryName;
            if (!folder && command != Wire::kFileSend) {
                // An unknown word was acknowledged and is skipped.
                ok = ++unknown <= kMaxUnknownInARow;
                continue;
            }
            unknown = 0;
            ok = RecvReply(socket, path, Wire::kDownloadMessageSize) > 0 &&
                 SendWord(socket, Wire::kOk);
            if (!ok)
                break;
            const QString relative = Codec::FromAnsi(path);
            if (folder) {
                const auto components = CheckReceivedPath(relative);
                const int made = components ? destination.OpenFolder(*components) : -1;
                if (made < 0)
                    refused.append(relative);
                else
                    ::close(made);
            } else {
                ok = ReceiveItem(socket, destination, relative, refused);
            }
        }
    }
    m_channel.EndReceiving();
    if (!ok) {
        RequestDeviceFiles(socket);
        ReportLoss();
        return Outcome::kFailed;
    }
    IDeviceNotifier* device = Device();
    if (device && !refused.isEmpty())
        device->OnItemsRefused(refused);
    if (device && arrived)
        device->ExploreFolder(destinationFolder);
    return arrived && refused.isEmpty() ? Outcome::kDone : Outcome::kRefused;
}

Outcome CSyncSession::RequestContacts(const CSocket& socket, const QString& filePath)
{
    if (CheckPassword(socket) != Outcome::kDone || !SendAndAck(socket, Wire::kSendContacts)) {
        m_link.CloseConnections();
        return Outcome::kFailed;
    }
    m_channel.BeginReceiving();
    const Outcome result = m_channel.ReceiveFile(socket, filePath);
    m_channel.EndReceiving();
    if (result == Outcome::kFailed) {
        ReportLoss();
        return Outcome::kFailed;
    }
    IDeviceNotifier* device = Device();
    if (device && result == Outcome::kRefused)
        device->OnItemsRefused({filePath});
    if (device && result == Outcome::kDone)
        device->ExploreFolder(QFileInfo(filePath).absolutePath());
    return result;
}
