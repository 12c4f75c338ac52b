// Downloads of a file or a folder tree, and the address book.
#include "protocol/Codec.h"
#include "protocol/CommandWords.h"
#include "protocol/DeviceNotifier.h"
#include "protocol/DownloadFolder.h"
#include "protocol/DownloadReader.h"
#include "protocol/ReceivedPath.h"
#include "protocol/SyncSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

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
        CDownloadReader reader;
        QByteArray message;
        while (ok && !arrived) {
            // Every message of the device is acknowledged, known or not.
            const qint64 got =
                reader.ExpectsCommand()
                    ? RecvWord(socket, message, Wire::kDownloadMessageSize,
                               {Wire::kDirectoryName, Wire::kFileSend, Wire::kEndDirectory})
                    : RecvReply(socket, message, Wire::kDownloadMessageSize);
            if (got <= 0 || !SendWord(socket, Wire::kOk))
                message.clear();
            const CDownloadReader::Step step = reader.Take(message);
            switch (step.next) {
            case CDownloadReader::Next::kFail:
                ok = false;
                break;
            case CDownloadReader::Next::kDone:
                arrived = true;
                break;
            case CDownloadReader::Next::kMakeFolder: {
                const auto components = CheckReceivedPath(step.path);
                const int made = components ? destination.OpenFolder(*components) : -1;
                if (made < 0)
                    refused.append(step.path);
                else
                    ::close(made);
                break;
            }
            case CDownloadReader::Next::kReceiveFile:
                ok = ReceiveItem(socket, destination, step.path, refused);
                break;
            case CDownloadReader::Next::kReadCommand:
            case CDownloadReader::Next::kReadPath:
                break;
            }
        }
    }
    m_channel.EndReceiving();
    if (!ok) {
        const CLinkState::Standing used = m_link.StandingOf(socket);
        RequestDeviceFiles(socket);
        ReportLoss(used);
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
        m_link.CloseAfterFailure(socket);
        return Outcome::kFailed;
    }
    m_channel.BeginReceiving();
    const Outcome result = m_channel.ReceiveFile(socket, filePath);
    m_channel.EndReceiving();
    if (result == Outcome::kFailed) {
        ReportLoss(m_link.StandingOf(socket));
        return Outcome::kFailed;
    }
    IDeviceNotifier* device = Device();
    if (device && result == Outcome::kRefused)
        device->OnItemsRefused({filePath});
    if (device && result == Outcome::kDone)
        device->ExploreFolder(QFileInfo(filePath).absolutePath());
    return result;
}
