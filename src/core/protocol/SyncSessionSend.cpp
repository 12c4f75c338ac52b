// A queue pass: every queued file and folder tree to the device, the listing after each.
#include "link/DesktopNotifier.h"
#include "link/DeviceNotifier.h"
#include "link/LinkState.h"
#include "protocol/Codec.h"
#include "protocol/CommandWords.h"
#include "protocol/DeviceNames.h"
#include "protocol/FileCategory.h"
#include "protocol/SyncSession.h"
#include "store/FolderSize.h"

#include <QDir>
#include <QFileInfo>

int CSyncSession::SendQueue(const CSocket& socket)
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
        if (CheckPassword(socket) != 1) {
            m_channel.EndEntry();
            return 0;
        }
        // Removed while the device judged the password: nothing of it is sent.
        if (!m_queue.Contains(path)) {
            m_channel.EndEntry();
            continue;
        }
        const int result = SendEntry(socket, path);
        m_channel.EndEntry();
        if (result == 0)
            return 0;
        if (result == 1) {
            RequestDeviceFiles(socket);
            if (IDeviceNotifier* device = Device())
                device->RefreshCategories();
            // Matched by path: exactly the entry the device received leaves the queue.
            m_queue.Remove(path);
        }
        // Cancelled (the user's removal already took it off) or refused (it could not be
        // read: it stays queued for the user to see): go on with the next entry.
    }
    SendAndAck(socket, Wire::kEndFiles);
    return 1;
}

int CSyncSession::SendEntry(const CSocket& socket, const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return SendFolder(socket, info.fileName(), info.absoluteFilePath());
    return SendQueuedFile(socket, path);
}

int CSyncSession::SendQueuedFile(const CSocket& socket, const QString& path)
{
    m_channel.SetChunkCount(CSyncChannel::ChunkCount(path));
    const QString name = QFileInfo(path).fileName();
    // The category comes from the name as it is here; the device gets the name it can hold.
    const int result = SendOneFile(socket, path, CategoryPrefix(name) + Codec::DeviceName(name));
    m_channel.ResetProgress();
    return result;
}

int CSyncSession::SendOneFile(const CSocket& socket, const QString& path, const QString& deviceName)
{
    int result = 0;
    if (SendAndAck(socket, Wire::kFileSend)) {
        switch (m_channel.SendFile(socket, path, deviceName)) {
        case CSyncChannel::kSent:
            return 1;
        case CSyncChannel::kCancelled:
            return 2;
        case CSyncChannel::kRefused:
            return 3;
        case CSyncChannel::kUnreadable:
            // The device is in the middle of the body and waits for bytes that will not come:
            // anything sent now would be read as body. Both connections go at once, and the
            // fault is the file's, not the link's.
            CloseConnections();
            ClearListing();
            if (m_desktop)
                m_desktop->OnFileUnreadable(path);
            return 0;
        case CSyncChannel::kFailed:
            break;
        }
    }
    ReportLoss();
    RequestDeviceFiles(socket);
    return result;
}

int CSyncSession::SendFolder(const CSocket& socket, const QString& name, const QString& path)
{
    if (!SendAndAck(socket, Wire::kDirectorySend)) {
        ReportLoss();
        RequestDeviceFiles(socket);
        return 0;
    }
    // Progress runs once from 0 to 300 over the whole tree.
    m_channel.SetChunkCount(double(FolderSize(path)) / double(Wire::kChunkSize));
    int result = SendFolderContents(
        socket, path, CategoryFolder(FileCategory::kFolders) + Codec::DeviceName(name));
    if (!SendAndAck(socket, Wire::kEndDirectory) && result != 0) {
        ReportLoss();
        RequestDeviceFiles(socket);
        result = 0;
    }
    m_channel.ResetProgress();
    return result;
}

// Every folder of the tree gets its own "DirectoryName" when it is entered; every file's
// device name carries its full folder path, so nothing marks the way back up. Files go before
// sub-folders, by name, so that a tree always crosses the wire the same way (and the same
// entry wins when two names become one on the device).
int CSyncSession::SendFolderContents(const CSocket& socket, const QString& path,
                                     const QString& deviceFolder)
{
    if (!SendAndAck(socket, Wire::kDirectoryName) ||
        !SendAndAck(socket, Codec::ToWireName(deviceFolder, Wire::kMaxNameBytes))) {
        ReportLoss();
        RequestDeviceFiles(socket);
        return 0;
    }
    for (const DeviceNames::CFolderEntry& entry : DeviceNames::FolderEntries(path)) {
        // Another entry of this folder already took the name on the device: sending this one
        // would replace it there.
        if (entry.deviceName.isEmpty())
            continue;
        const QString device = deviceFolder + u'/' + entry.deviceName;
        int result;
        if (entry.info.isDir()) {
            result = SendFolderContents(socket, entry.info.absoluteFilePath(), device);
        } else {
            result = SendOneFile(socket, entry.info.absoluteFilePath(), device);
            if (result == 3)
                continue; // unreadable: announced as such, the rest of the tree goes on
        }
        if (result != 1)
            return result;
    }
    return 1;
}
