#pragma once

#include "link/DesktopNotifier.h"
#include "link/DeviceNotifier.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <mutex>

// Brings what the link says to the window: called on link threads, it hands each notice to
// the UI thread and returns at once, so that no link thread ever waits for a person.
class CLinkNotices final : public QObject, public IDesktopNotifier, public IDeviceNotifier
{
    Q_OBJECT
public:
    explicit CLinkNotices(QWidget* owner);

    // Stops forwarding: called before the session's workers are joined at shutdown.
    void Detach() { m_detached = true; }

    // IDesktopNotifier
    void OnTransferProgress(double step) override;
    void OnEntryBytes(const QString& entry, qint64 done, qint64 total) override;
    void OnQueuePassEnded(const QStringList& delivered) override;
    void OnRegistrationError(const QString& text) override;
    // IDeviceNotifier
    void SetHeaderText(const QString& text) override;
    void RefreshFileList() override;
    void RefreshCategories() override;
    void RemoveDeletedItem(int category, const QString& name) override;
    void OnLinkError(LinkError error) override;
    void ExploreFolder(const QString& folder) override;
    void OnItemsRefused(const QStringList& items) override;
    void OnRequestDone() override;

Q_SIGNALS:
    void HeaderTextChanged(const QString& text);
    // The desktop pane's notices, on the UI thread and in the link's order.
    void TransferProgress(double step);
    void EntryBytes(const QString& entry, qint64 done, qint64 total);
    void QueuePassEnded(const QStringList& delivered);

private:
    template <typename F> void OnUiThread(F&& f);
    void ShowLinkError(LinkError error);

    // The latest byte count of the entry being sent, waiting for the progress step that the
    // link tells right after it: the two reach the window in one hop.
    struct CEntryBytes
    {
        QString entry;
        qint64 done = 0;
        qint64 total = 0;
        bool pending = false;
    };

    QPointer<QWidget> m_owner;
    std::mutex m_bytesLock; // guards m_bytes
    CEntryBytes m_bytes;
    std::atomic<bool> m_detached{false};
    bool m_passwordBoxOpen = false; // UI thread only
};
