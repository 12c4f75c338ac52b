// A queue pass: every queued file and folder tree to the device, the listing after each.
#include "protocol/Codec.h"
#include "protocol/CommandWords.h"
#include "protocol/DesktopNotifier.h"
#include "protocol/DeviceNames.h"
#include "protocol/DeviceNotifier.h"
#include "protocol/SyncSession.h"
#include "store/FileCategory.h"
#include "store/FolderSize.h"

#include <QDir>
#include <QFileInfo>

Outcome CSyncSession::SendQueue(const CSocket& socket)
{
    QStringList delivered;
    const Outcome result = SendQueueEntries(socket, delivered);
    if (m_desktop)
        m_desktop->OnQueuePassEnded(delivered);
    return result;
}

Outcome CSyncSession::SendQueueEntries(const CSocket& socket, QStringList& delivered)
{
    // Each pass works on its own copy: entries added meanwhile wait for the next pass.
    const QStringList entries = m_queue.Entries();
    for (const QString& path : entries) {
        // Removed by the user since the copy was taken: not sent.
        if (!m_queue.Contains(path))
            continue;
        // Gone from the disk: nothing to send, and nothing will ever be.
        if (!QFileInfo::exists(path)) {
            m_queue.Remove(path);
            continue;
        }
        // Marked as the entry being sent before the password exchange, so that a removal
        // while the device judges the password is not lost between the two.
        m_channel.BeginEntry(path);
        if (CheckPassword(socket) != Outcome::kDone) {
            m_channel.EndEntry();
            return Outcome::kFailed;
        }
        // Removed while the device judged the password: nothing of it is sent.
        if (!m_queue.Contains(path)) {
            m_channel.EndEntry();
            continue;
        }
        const Outcome result = SendEntry(socket, path);
        m_channel.EndEntry();
        if (result == Outcome::kFailed)
            return Outcome::kFailed;
        if (result == Outcome::kDone) {
            RequestDeviceFiles(socket);
            if (IDeviceNotifier* device = Device())
                device->RefreshCategories();
            // Matched by path: exactly the entry the device received leaves the queue.
            m_queue.Remove(path);
            delivered.append(path);
        }
        // Cancelled (the user's removal already took it off) or refused (it could not be
        // read: it stays queued for the user to see): go on with the next entry.
    }
    SendAndAck(socket, Wire::kEndFiles);
    return Outcome::kDone;
}

Outcome CSyncSession::SendEntry(const CSocket& socket, const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return SendFolder(socket, info.fileName(), info.absoluteFilePath());
    return SendQueuedFile(socket, path);
}

Outcome CSyncSession::SendQueuedFile(const CSocket& socket, const QString& path)
{
    m_channel.SetChunkCount(CSyncChannel::ChunkCount(path));
    const QString name = QFileInfo(path).fileName();
    // The category comes from the name as it is here; the device gets the name it can hold.
    const Outcome result =
        SendOneFile(socket, path, CategoryPrefix(name) + Codec::DeviceName(name));
    m_channel.ResetProgress();
    return result;
}

Outcome CSyncSession::SendOneFile(const CSocket& socket, const QString& path,
                                  const QString& deviceName)
{
    if (SendAndAck(socket, Wire::kFileSend)) {
        const Outcome result = m_channel.SendFile(socket, path, deviceName);
        if (result == Outcome::kUnreadable) {
            // The device is in the middle of the body and waits for bytes that will not come:
            // anything sent now would be read as body. Both connections go at once, and the
            // fault is the file's, not the link's.
            m_link.CloseConnections();
            ClearListing();
            if (m_desktop)
                m_desktop->OnFileUnreadable(path);
            return Outcome::kFailed;
        }
        if (result != Outcome::kFailed)
            return result;
    }
    ReportLoss();
    RequestDeviceFiles(socket);
    return Outcome::kFailed;
}

Outcome CSyncSession::SendFolder(const CSocket& socket, const QString& name, const QString& path)
{
    if (!SendAndAck(socket, Wire::kDirectorySend)) {
        ReportLoss();
        RequestDeviceFiles(socket);
        return Outcome::kFailed;
    }
    // Progress runs once from 0 to 300 over the whole tree.
    m_channel.SetChunkCount(double(FolderSize(path)) / double(Wire::kChunkSize));
    Outcome result = SendFolderContents(
        socket, path, CategoryFolder(FileCategory::kFolders) + Codec::DeviceName(name));
    if (!SendAndAck(socket, Wire::kEndDirectory) && result != Outcome::kFailed) {
        ReportLoss();
        RequestDeviceFiles(socket);
        result = Outcome::kFailed;
    }
    m_channel.ResetProgress();
    return result;
}

// Every folder of the tree gets its own "DirectoryName" when it is entered; every file's
// device name carries its full folder path, so nothing marks the way back up. Files go before
// sub-folders, by name, so that a tree always crosses the wire the same way (and the same
// entry wins when two names become one on the device).
Outcome CSyncSession::SendFolderContents(const CSocket& socket, const QString& path,
                                         const QString& deviceFolder)
{
    if (!SendAndAck(socket, Wire::kDirectoryName) ||
        !SendAndAck(socket, Codec::ToWireName(deviceFolder, Wire::kMaxNameBytes))) {
        ReportLoss();
        RequestDeviceFiles(socket);
        return Outcome::kFailed;
    }
    for (const DeviceNames::CFolderEntry& entry : DeviceNames::FolderEntries(path)) {
        // Another entry of this folder already took the name on the device: sending this one
        // would replace it there.
        if (entry.deviceName.isEmpty())
            continue;
        const QString device = deviceFolder + u'/' + entry.deviceName;
        Outcome result;
        if (entry.info.isDir()) {
            result = SendFolderContents(socket, entry.info.absoluteFilePath(), device);
        } else {
            result = SendOneFile(socket, entry.info.absoluteFilePath(), device);
            if (result == Outcome::kRefused)
                continue; // unreadable: announced as such, the rest of the tree goes on
        }
        if (result != Outcome::kDone)
            return result;
    }
    return Outcome::kDone;
}
