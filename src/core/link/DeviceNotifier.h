#pragma once

#include <QString>
#include <QStringList>

// What the link tells the device pane. Called on link threads (and on the thread that runs a
// listing refresh); an implementation must never make the caller wait for a person.
class IDeviceNotifier
{
public:
    enum LinkError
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
    // The device confirmed a deletion; the catalogue no longer holds the item.
    virtual void RemoveDeletedItem(int category, const QString& name) = 0;
    // A password mismatch, or a lost connection (reported at most once per admitted device).
    virtual void OnLinkError(LinkError error) = 0;
    // A download or import finished: show the folder that holds what arrived.
    virtual void ExploreFolder(const QString& folder) = 0;
    // Some items of a download were refused (unsafe paths, unwritable destination); what
    // could be saved was saved and the link goes on.
    virtual void OnItemsRefused(const QStringList& items) = 0;
    // A device request ended, whatever its outcome. Always the last word of a request.
    virtual void OnRequestDone() = 0;
};
