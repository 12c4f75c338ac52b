#pragma once

#include <QString>
#include <QStringList>

// What the link tells the desktop pane. Called on link threads; like IDeviceNotifier (whose
// comment holds the whole contract), an implementation queues each notice for the UI thread
// and returns at once, never waiting for the window, and keeps each calling thread's order.
class IDesktopNotifier
{
public:
    virtual ~IDesktopNotifier() = default;

    // One step of the 300-unit progress scale of the file or folder being sent; 0.0 resets.
    virtual void OnTransferProgress(double step) = 0;
    // How much of the queue entry being sent (a file, or a folder with every file below it)
    // the device has taken: done of total bytes. Told when the entry starts (done 0) and along
    // with the progress steps; entry is the path as it stands in the queue.
    virtual void OnEntryBytes(const QString& /*entry*/, qint64 /*done*/, qint64 /*total*/) {}
    // A queue pass ended, whether or not the link held; delivered: the entries that reached
    // the device whole during it, in the order they were sent.
    virtual void OnQueuePassEnded(const QStringList& /*delivered*/) {}
    // The DNS-SD daemon refused the advertisement; text is the message for the user.
    virtual void OnRegistrationError(const QString& text) = 0;
    // Names of an item just queued that cannot reach the device as they are: each original (a
    // name, or a path below the queued folder) with what the device will show instead, or an
    // empty text when the item is not sent at all (its folder already has an item of that name
    // there). Called on the thread that queued the item, or on a worker for a folder's tree.
    virtual void OnNamesReplaced(const QStringList& /*originals*/, const QStringList& /*sentAs*/) {}
    // A file could not be read to the end while it was sent (it shrank, or the disk failed):
    // the connections were closed, the queued entry stays. path is the file's local path.
    virtual void OnFileUnreadable(const QString& /*path*/) {}
};
