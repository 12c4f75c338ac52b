#pragma once

#include "protocol/Outcome.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <mutex>

class CSocket;
class IDesktopNotifier;
class IDeviceNotifier;

// Moves file bodies across the link: the size as decimal text and 4096-byte chunks, each
// acknowledged with "OK"; when sending, a continue flag after every full chunk and progress
// on the 300-unit scale.
class CSyncChannel final
{
public:
    explicit CSyncChannel(IDesktopNotifier* desktop = nullptr);
    Q_DISABLE_COPY_MOVE(CSyncChannel)

    void SetDesktopNotifier(IDesktopNotifier* desktop) { m_desktop.store(desktop); }
    // Told how many body bytes a download or import has received so far.
    void SetDeviceNotifier(IDeviceNotifier* device) { m_device.store(device); }
    // A download or import starts: bytes of an earlier one still untold are forgotten.
    void BeginReceiving();
    // It ended: the bytes not yet told are told, so that the notices add up to what arrived.
    void EndReceiving();

    // Sends the device name, the size and the body. kDone; kCancelled when the user removed
    // the entry being sent (the device got "0" after a full chunk); kRefused when the file
    // cannot be read or is too large (announced as "-1", nothing else sent, still in step);
    // kUnreadable when the file shrank or could not be read while being sent; kFailed when the
    // link broke.
    Outcome SendFile(const CSocket& socket, const QString& localPath, const QString& deviceName);
    // Receives the size and the body into localPath, through a temporary file beside it that
    // replaces localPath only when the whole body arrived. kDone; kFailed when the link broke
    // or the size cannot be read, so that where the body ends is unknown (nothing left behind);
    // kRefused when the size announces no body ("-1") or the destination could not be written
    // (the body is read and discarded, so the exchange stays in step).
    Outcome ReceiveFile(const CSocket& socket, const QString& localPath);
    // The same into name inside an open folder (not owned); folder -1 or an empty name reads
    // the body and throws it away.
    Outcome ReceiveFileAt(const CSocket& socket, int folder, const QString& name);

    // The file's size divided by 4096.0; -1/4096.0 when it cannot be opened.
    static double ChunkCount(const QString& localPath);
    // The chunk count that the progress steps of the next sends are computed from, once for
    // each queue entry: the bytes of the entry (chunkCount × 4096) are counted from here.
    void SetChunkCount(double chunkCount);
    // Tells the desktop to reset its progress bar (a step of 0.0).
    void ResetProgress();

    // The queue entry being sent (a file, or a folder whose files are being sent); a cancel is
    // honoured only for that entry, and forgotten when it ends.
    void BeginEntry(const QString& queuePath);
    void EndEntry();
    // The user removed queuePath from the queue: if it is being sent, stop after the next
    // full chunk.
    void CancelEntry(const QString& queuePath);

private:
    // Progress of one chunk: passed on once the steps not yet told make a whole unit of the
    // 300-unit scale, so a large file makes about 300 notifications, not one per chunk.
    void AddProgress(double step);
    void NotifyProgress(double step);
    // Body bytes received: passed on a few times a second, not for every chunk.
    void AddReceived(qint64 bytes);

    std::atomic<IDesktopNotifier*> m_desktop;
    std::atomic<IDeviceNotifier*> m_device{nullptr};
    // Only the thread that receives touches these; receives are one at a time (the session
    // holds the back-channel's lock around them).
    qint64 m_pendingReceived = 0;
    std::chrono::steady_clock::time_point m_lastReceivedNotice;
    double m_chunkCount = 0.0;      // only the sending thread touches it
    double m_pendingProgress = 0.0; // likewise: steps not yet passed on
    QString m_bytesEntry;           // likewise: the entry whose bytes are counted
    qint64 m_bytesDone = 0;         // likewise
    qint64 m_bytesTotal = 0;        // likewise
    std::mutex m_entryLock;         // guards m_entry
    QString m_entry;
    std::atomic<bool> m_cancel{false};
};
