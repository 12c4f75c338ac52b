#include "LinkNotices.h"

#include "UserSeam.h"

#include <QMetaObject>
#include <utility>

namespace {

const QString kTitle = QStringLiteral("Satchel");

} // namespace

CLinkNotices::CLinkNotices(QWidget* owner) : QObject(owner), m_owner(owner) {}

template <typename F> void CLinkNotices::OnUiThread(F&& f)
{
    if (m_detached)
        return;
    QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::QueuedConnection);
}

void CLinkNotices::OnTransferProgress(double step)
{
    CEntryBytes bytes;
    {
        std::lock_guard lock(m_bytesLock);
        bytes = std::exchange(m_bytes, {});
    }
    OnUiThread([this, step, bytes] {
        if (bytes.pending)
            Q_EMIT EntryBytes(bytes.entry, bytes.done, bytes.total);
        Q_EMIT TransferProgress(step);
    });
}

void CLinkNotices::OnEntryBytes(const QString& entry, qint64 done, qint64 total)
{
    // The start of an entry goes at once; a later count rides with the progress step that
    // follows it, so that each step wakes the window once, not twice.
    if (done == 0) {
        OnUiThread([this, entry, total] { Q_EMIT EntryBytes(entry, 0, total); });
        return;
    }
    std::lock_guard lock(m_bytesLock);
    m_bytes = {entry, done, total, true};
}

void CLinkNotices::OnQueuePassEnded(const QStringList& delivered)
{
    OnUiThread([this, delivered] { Q_EMIT QueuePassEnded(delivered); });
}

void CLinkNotices::OnRegistrationError(const QString& text)
{
    OnUiThread([this, text] {
        IUserSeam::Current().ShowMessage(m_owner, QStringLiteral("Registration Error"), text,
                                         IUserSeam::Icon::Information);
    });
}

void CLinkNotices::SetHeaderText(const QString& text)
{
    OnUiThread([this, text] { Q_EMIT HeaderTextChanged(text); });
}

void CLinkNotices::RefreshFileList() {}
void CLinkNotices::RefreshCategories() {}
void CLinkNotices::RemoveDeletedItem(int, const QString&) {}

void CLinkNotices::OnLinkError(LinkError error)
{
    OnUiThread([this, error] { ShowLinkError(error); });
}

void CLinkNotices::ShowLinkError(LinkError error)
{
    if (error == kPasswordMismatch) {
        // One box at a time: notices that arrive while it is open are dropped.
        if (m_passwordBoxOpen)
            return;
        m_passwordBoxOpen = true;
        IUserSeam::Current().ShowMessage(
            m_owner, kTitle,
            QStringLiteral("The password set in Desktop application does not match with "
                           "password set on the device. Tap on 'Settings' option to Set "
                           "Password on the device."),
            IUserSeam::Icon::Stop);
        m_passwordBoxOpen = false;
        return;
    }
    IUserSeam::Current().ShowMessage(
        m_owner, kTitle,
        QStringLiteral("There was an error while transferring files.\nConnection to the device "
                       "was lost."),
        IUserSeam::Icon::Stop);
}

void CLinkNotices::ExploreFolder(const QString& folder)
{
    OnUiThread([folder] { IUserSeam::Current().OpenFolder(folder); });
}

void CLinkNotices::OnItemsRefused(const QStringList& items)
{
    OnUiThread([this, items] {
        IUserSeam::Current().ShowMessage(
            m_owner, kTitle, QStringLiteral("Some items could not be saved:\n") + items.join(u'\n'),
            IUserSeam::Icon::Stop);
    });
}

void CLinkNotices::OnRequestDone() {}
