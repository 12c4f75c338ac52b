#pragma once

#include "protocol/DesktopNotifier.h"
#include "protocol/DeviceNotifier.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <mutex>

class IUserSeam;

// Brings what the link says to the window. Called on link threads, it queues each notice for
// the UI thread and returns at once, so that no link thread ever waits for the window or for a
// person; one thread's notices arrive in the order they were made. On the UI thread a notice
// becomes one of the signals below, or a message box: the two link-error boxes each with its
// guard, the registration error, the refused items.
class CLinkNotices final : public QObject, public IDesktopNotifier, public IDeviceNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CLinkNotices)
public:
    explicit CLinkNotices(IUserSeam& seam, QObject* parent = nullptr);

    // The window that owns the boxes (the device pane); none until it is set.
    void SetBoxOwner(QWidget* owner) { m_owner = owner; }
    // Stops all delivery, also of notices already queued: called on the UI thread before the
    // session's workers are joined at shutdown, so that nothing reaches panes that are going.
    void Detach() { m_detached = true; }
    bool IsDetached() const { return m_detached; }

    // IDesktopNotifier
    void OnTransferProgress(double step) override;
    void OnEntryBytes(const QString& entry, qint64 done, qint64 total) override;
    void OnQueuePassEnded(const QStringList& delivered) override;
    void OnRegistrationError(const QString& text) override;
    void OnNamesReplaced(const QStringList& originals, const QStringList& sentAs) override;
    void OnFileUnreadable(const QString& path) override;
    // IDeviceNotifier
    void SetHeaderText(const QString& text) override;
    void RefreshFileList() override;
    void RefreshCategories() override;
    void RemoveDeletedItem(CDeviceCategory category, const QString& name) override;
    void OnLinkError(LinkError error) override;
    void ExploreFolder(const QString& folder) override;
    void OnItemsRefused(const QStringList& items) override;
    void OnBytesReceived(qint64 bytes) override;
    void OnRequestDone() override;

Q_SIGNALS:
    // All emitted on the UI thread, each in its sender's order.
    void TransferProgress(double step);
    void HeaderTextChanged(const QString& text);
    void FileListRefreshed();
    void CategoriesRefreshed();
    void ItemDeleted(CDeviceCategory category, const QString& name);
    void FolderArrived(const QString& folder);
    void BytesReceived(qint64 bytes);
    void RequestDone();
    // On the UI thread, for each notice of names the device will show otherwise.
    void NamesReplaced(const QStringList& originals, const QStringList& sentAs);
    void EntryBytes(const QString& entry, qint64 done, qint64 total);
    void QueuePassEnded(const QStringList& delivered);

private:
    template <typename F> void OnUiThread(F&& f);
    void ShowLinkError(LinkError error);
    void ShowReplacedNames();

    IUserSeam& m_seam;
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
    // UI thread only. A box runs its own event loop, in which later notices are delivered;
    // these keep a second box of the same kind from opening over the first.
    bool m_passwordBoxOpen = false;
    bool m_lossBoxOpen = false;
    // Replaced names told since the box last went up (UI thread only): the notices of one
    // drop of many files make one box.
    QStringList m_replaced;
};
