#pragma once

#include "store/DeviceCategory.h"

#include <QString>
#include <QStringList>

// What the link tells the device pane.
//
// The contract (the same for IDesktopNotifier): every call comes from a link thread (the
// listener, a queue pass, a request, a listing refresh) and returns at once. An implementation
// hands the notice on to the UI thread, queued, and never makes the caller wait, least of all
// for a person: a link thread that waited while a message box is open would hold its socket,
// and would deadlock against a window that closes and joins it. What a notice carries is
// copied; the caller keeps nothing the UI reads later. The notices of one calling thread reach
// the UI in the order they were made (a request's link error always comes before its
// OnRequestDone); notices of different threads have no order between them. The UI reads the
// catalogue when a notice arrives, so it shows the latest listing, not the one of the moment
// the notice was sent.
class IDeviceNotifier
{
public:
    // Carried as a plain number, as the window message carried it: any value can arrive, and
    // one that is neither of these is ignored.
    enum LinkError : int
    {
        kConnectionLost = 0,
        kPasswordMismatch = 1
    };

    virtual ~IDeviceNotifier() = default;

    // "Connected to "<name>"", or empty when no device is reachable.
    virtual void SetHeaderText(const QString& text) = 0;
    // The catalogue was replaced or emptied: refill the shown category and the counts.
    virtual void RefreshFileList() = 0;
    // Category counts changed (an entry reached the device).
    virtual void RefreshCategories() = 0;
    // The device confirmed the deletion of name in category; the catalogue no longer holds it.
    virtual void RemoveDeletedItem(CDeviceCategory category, const QString& name) = 0;
    // A password mismatch, or a lost connection (reported at most once per admitted device).
    virtual void OnLinkError(LinkError error) = 0;
    // A download or import finished: the folder that holds what arrived.
    virtual void ExploreFolder(const QString& folder) = 0;
    // Some items of a download were refused (unsafe paths, unwritable destination); what
    // could be saved was saved and the link goes on.
    virtual void OnItemsRefused(const QStringList& items) = 0;
    // Body bytes of a download or import received since the last such notice (sent a few
    // times a second at most, and once more at the end of each file).
    virtual void OnBytesReceived(qint64 bytes) = 0;
    // A device request ended, whatever its outcome. Always the last word of a request.
    virtual void OnRequestDone() = 0;
};
