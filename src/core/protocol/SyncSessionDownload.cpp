// Downloads of a file or a folder tree, and the address book.
#include "link/DeviceNotifier.h"
#include "link/LinkState.h"
#include "protocol/Codec.h"
#include "protocol/CommandWords.h"
#include "protocol/ReceivedPath.h"
#include "protocol/SyncSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

// A download cannot hold more items than this; past it the device is flooding us.
constexpr int kMaxDownloadMessages = 1'000'000;

// Creates the folders of components under base and returns the local path they name, or
// nothing when the way passes through anything but a real folder (a symbolic link planted in
// the destination is never followed out of it).
QString PrepareLocalPath(const QString& base, const QStringList& components, bool isFile)
{
    QString path = base;
    const qsizetype folders = isFile ? components.size() - 1 : components.size();
    for (qsizetype i = 0; i < folders; ++i) {
        path += u'/' + components.at(i);
        const QByteArray native = QFile::encodeName(path);
        struct stat st;
        if (lstat(native.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return {};
        } else if (mkdir(native.constData(), 0777) != 0) {
            return {};
        }
    }
    if (isFile)
        path += u'/' + components.last();
    return path;
}

} // namespace

bool CSyncSession::ReceiveItem(const CSocket& socket, const QString& destinationFolder,
                               const QString& relativePath, QStringList& refused)
{
    QString local;
    if (const auto components = CheckReceivedPath(relativePath))
        local = PrepareLocalPath(destinationFolder, *components, true);
    // An empty destination makes the channel read the body and throw it away, so that the
    // exchange stays in step.
    const CSyncChannel::Received result = m_channel.ReceiveFile(socket, local);
    if (result == CSyncChannel::Received::kLost)
        return false;
    if (result == CSyncChannel::Received::kRefused || local.isEmpty())
        refused.append(relativePath);
    return true;
}

int CSyncSession::ReceiveFromDevice(const CSocket& socket, const QString& devicePath,
                                    const QString& destinationFolder)
{
    // The item's name is the part after the category word.
    const QString name = devicePath.section(u'/', 1, 1);
    if (CheckPassword(socket) != 1)
        return 0;

    QStringList refused;
    QByteArray reply;
    bool ok = SendAndAck(socket, Wire::kFileReceive) &&
              SendWord(socket, Codec::ToWireName(devicePath, Wire::kMaxNameBytes)) &&
              RecvAck(socket) && RecvReply(socket, reply, Wire::kDownloadMessageSize) > 0 &&
              SendWord(socket, Wire::kOk);
    bool arrived = false;
    if (ok && reply == Wire::kFileSend) {
        ok = ReceiveItem(socket, destinationFolder, name, refused);
        arrived = ok;
    } else if (ok && reply == Wire::kDirectorySend) {
        QByteArray command;
        QByteArray path;
        for (int count = 0; ok; ++count) {
            ok = count < kMaxDownloadMessages &&
                 RecvReply(socket, command, Wire::kDownloadMessageSize) > 0 &&
                 SendWord(socket, Wire::kOk);
            if (!ok)
                break;
            if (command == Wire::kEndDirectory) {
                arrived = true;
                break;
            }
            const bool folder = command == Wire::kDirectoryName;
            if (!folder && command != Wire::kFileSend)
                continue; // an unknown word was acknowledged and is skipped
            ok = RecvReply(socket, path, Wire::kDownloadMessageSize) > 0 &&
                 SendWord(socket, Wire::kOk);
            if (!ok)
                break;
            const QString relative = Codec::FromAnsi(path);
            if (folder) {
                const auto components = CheckReceivedPath(relative);
                if (!components ||
                    PrepareLocalPath(destinationFolder, *components, false).isEmpty())
                    refused.append(relative);
            } else {
                ok = ReceiveItem(socket, destinationFolder, relative, refused);
            }
        }
    }
    if (!ok) {
        RequestDeviceFiles(socket);
        ReportLoss();
        return 0;
    }
    IDeviceNotifier* device = Device();
    if (device && !refused.isEmpty())
        device->OnItemsRefused(refused);
    if (device && arrived)
        device->ExploreFolder(destinationFolder);
    return 1;
}

int CSyncSession::RequestContacts(const CSocket& socket, const QString& filePath)
{
    if (CheckPassword(socket) != 1 || !SendAndAck(socket, Wire::kSendContacts)) {
        CloseConnections();
        return 0;
    }
    const CSyncChannel::Received result = m_channel.ReceiveFile(socket, filePath);
    if (result == CSyncChannel::Received::kLost) {
        ReportLoss();
        return 0;
    }
    IDeviceNotifier* device = Device();
    if (device && result == CSyncChannel::Received::kRefused)
        device->OnItemsRefused({filePath});
    if (device && result == CSyncChannel::Received::kDone)
        device->ExploreFolder(QFileInfo(filePath).absolutePath());
    return 1;
}
