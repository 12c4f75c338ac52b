#pragma once

#include "link/LinkConfig.h"
#include "link/LinkState.h"
#include "link/ServiceRegistration.h"
#include "link/Socket.h"
#include "link/WorkerSet.h"
#include "protocol/Outcome.h"
#include "protocol/SyncChannel.h"
#include "store/FileCatalogue.h"
#include "store/TransferQueue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <initializer_list>
#include <list>
#include <memory>
#include <mutex>

class CDownloadFolder;
class CPasswordStore;
class IDesktopNotifier;
class IDeviceNotifier;

enum RequestKind
{
    kRequestDownload = 1,
    kRequestContacts = 2,
    kRequestDelete = 3
};

// The one transfer session: advertises the desktop, admits a device, keeps the command
// channel and the back-channel, and runs every exchange with the device on its own workers.
// Nothing here runs network I/O on the caller's thread except the blocking exchange
// operations, which the session itself calls on its workers (tests may call them directly).
class CSyncSession final
{
public:
    CSyncSession(const CLinkConfig& config, CPasswordStore& passwords,
                 IDesktopNotifier* desktop = nullptr);
    // For tests and tools: the catalogue file at another path.
    CSyncSession(const CLinkConfig& config, CPasswordStore& passwords, IDesktopNotifier* desktop,
                 const QString& catalogPath);
    // Stops the listener, says "EndConnection" on each open channel, closes every connection
    // and joins every worker.
    ~CSyncSession();
    Q_DISABLE_COPY_MOVE(CSyncSession)

    // Registers the service (when advertising) and, only if that was accepted, starts the
    // listener. False when nothing listens.
    bool StartLink();
    quint16 ListeningPort() const { return m_listenPort.load(); }
    // The device pane's notifier; notices for it are dropped until it is set.
    void SetDeviceNotifier(IDeviceNotifier* device)
    {
        m_device.store(device);
        m_channel.SetDeviceNotifier(device);
    }
    // A device is admitted and connected back, and no queue pass is running.
    bool IsIdle() const { return m_link.IsIdle(); }
    // A command channel or a back-channel is open.
    bool HasConnection() const { return m_link.InboundSocket() || m_link.OutboundSocket(); }

    CFileCatalogue& Catalogue() { return m_catalogue; }
    CTransferQueue& Queue() { return m_queue; }
    CSyncChannel& Channel() { return m_channel; }

    // The desktop pane's side.
    // Loads the saved queue (entries that no longer exist are dropped).
    void RestoreQueue();
    // Saves the queue and deletes the composed messages that are no longer queued.
    bool SaveQueue();
    // Sends the queue on a worker (a pass already running takes the new entries along).
    void StartTransfer();
    // The user's removal: off the queue, and stopped if it is being sent.
    void RemoveQueued(const QString& path);

    // The device pane's side. One request at a time: false when one is running.
    bool StartRequest(RequestKind kind, const QString& first, const QString& second = {});
    bool IsRequestRunning() const { return m_requestRunning.load(); }
    // Refreshes the listing over the back-channel on a worker (skipped while one runs).
    void StartRefresh();

    // The exchanges; each runs on the caller's thread and blocks on the socket.
    // kDone when the device answered "Valid", kRefused for "Invalid", kFailed otherwise.
    Outcome CheckPassword(const CSocket& socket);
    void RequestDeviceName(const CSocket& socket);
    bool RequestDeviceFiles(const CSocket& socket);
    // kDone when the pass reached "EndFiles", kFailed when it broke off.
    Outcome SendQueue(const CSocket& socket);
    // kDone, kCancelled (the user removed it), kRefused (it could not be read, the link goes
    // on) or kFailed.
    Outcome SendEntry(const CSocket& socket, const QString& path);
    Outcome SendQueuedFile(const CSocket& socket, const QString& path);
    Outcome SendOneFile(const CSocket& socket, const QString& path, const QString& deviceName);
    Outcome SendFolder(const CSocket& socket, const QString& name, const QString& path);
    // kDone when all of the item arrived; kRefused when the device had nothing to send or
    // some items could not be saved (the rest was); kFailed when the link broke.
    Outcome ReceiveFromDevice(const CSocket& socket, const QString& devicePath,
                              const QString& destinationFolder);
    // kDone when the device deleted the item, kRefused when it said no, kFailed otherwise.
    Outcome RequestDelete(const CSocket& socket, const QString& devicePath);
    // kDone; kRefused when the device had no book or the file could not be written; kFailed.
    Outcome RequestContacts(const CSocket& socket, const QString& filePath);

    // The link's threads.
    void PumpQueue();
    // What the request came to; kFailed also when no device is connected to ask.
    Outcome RunRequest(RequestKind kind, const QString& first, const QString& second);
    void RefreshDeviceFiles();

private:
    void ListenerThread();
    void AdmitDevice(const std::shared_ptr<CSocket>& socket, const QByteArray& address,
                     quint16 port);
    bool ConnectBack(const QByteArray& address);
    // A queue pass; delivered collects the entries that reached the device.
    Outcome SendQueueEntries(const CSocket& socket, QStringList& delivered);
    Outcome SendFolderContents(const CSocket& socket, const QString& path,
                               const QString& deviceFolder);
    bool ReceiveItem(const CSocket& socket, CDownloadFolder& destination,
                     const QString& relativePath, QStringList& refused);
    // The desktop is closing: says "EndConnection" on each open current channel, then closes
    // both.
    void EndConnections();
    // Shows the connection-lost notice once per admitted device.
    void ReportLoss();
    void ClearListing();
    // Tells the desktop which names of a newly queued item the device will show otherwise.
    void WatchQueuedNames();
    void ReportNameChanges(const QString& path);

    // The wire primitives: every message is one send; an acknowledgement is the two bytes
    // "OK"; any other message is what one bounded receive of at most max bytes brings.
    static bool SendWord(const CSocket& socket, QByteArrayView word);
    static bool RecvAck(const CSocket& socket);
    static qint64 RecvReply(const CSocket& socket, QByteArray& reply, qsizetype max);
    // RecvReply for a message that should be one of words: while what arrived is still the
    // start of one of them, the rest is read on (each wait bounded by the receive timeout), and
    // never more than that word holds, so that a word split in transit is read whole and a
    // message sent right behind it stays unread. A word that never completes is taken as it is.
    static qint64 RecvWord(const CSocket& socket, QByteArray& reply, qsizetype max,
                           std::initializer_list<QByteArrayView> words);
    // Called before the desktop opens an exchange: whatever the device sent before it was
    // asked anything answers nothing, and reading it later as an answer would put the exchange
    // out of step, so it is dropped. False when the device is flooding the connection.
    static bool DropUnasked(const CSocket& socket);
    static bool SendAndAck(const CSocket& socket, QByteArrayView word);

    IDeviceNotifier* Device() const { return m_device.load(); }

    const CLinkConfig m_config;
    CPasswordStore& m_passwords;
    std::atomic<IDeviceNotifier*> m_device{nullptr};
    IDesktopNotifier* const m_desktop;
    CFileCatalogue m_catalogue;
    CTransferQueue m_queue;
    CSyncChannel m_channel;
    CServiceRegistration m_registration;
    CLinkState m_link;

    CSocket m_listenSocket;
    std::atomic<quint16> m_listenPort{0};
    std::atomic<int> m_pendingAdmissions{0};
    std::mutex m_pendingLock; // guards m_pendingSockets
    // Connections still in their password exchange, oldest first.
    std::list<std::shared_ptr<CSocket>> m_pendingSockets;

    std::mutex m_admissionLock;   // one admission at a time past the password
    std::mutex m_commandLock;     // one exchange at a time on the command channel
    std::mutex m_backChannelLock; // one exchange at a time on the back-channel
    std::atomic<bool> m_requestRunning{false};
    std::atomic<bool> m_refreshRunning{false};
    std::atomic<bool> m_listingCleared{false};
    std::atomic<bool> m_restoring{false}; // a restored queue was told of when it was added

    CWorkerSet m_workers; // last member: joined before anything above goes
};
