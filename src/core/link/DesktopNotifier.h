#pragma once

#include <QString>
#include <QStringList>

// What the link tells the desktop pane. Called on link threads; an implementation that
// forwards to a window hops to its thread and returns once the window is done with the value.
class IDesktopNotifier
{
public:
    virtual ~IDesktopNotifier() = default;

    // One step of the 300-unit progress scale of the file or folder being sent; 0.0 resets.
    virtual void OnTransferProgress(double step) = 0;
    // How much of the queue entry being sent (a file, or a folder with every file below it)
    // the device has taken: done of total bytes. Told when the entry starts (done 0) and along
    // with the progress steps; entry is the path as it stands in the queue.
    virtual void OnEntryBytes(const QString& entry, qint64 done, qint64 total)
    {
        Q_UNUSED(entry);
        Q_UNUSED(done);
        Q_UNUSED(total);
    }
    // A queue pass ended, whether or not the link held; delivered: the entries that reached
    // the device whole during it, in the order they were sent.
    virtual void OnQueuePassEnded(const QStringList& delivered) { Q_UNUSED(delivered); }
    // The DNS-SD daemon refused the advertisement; text is the message for the user.
    virtual void OnRegistrationError(const QString& text) = 0;
};
