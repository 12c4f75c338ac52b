#include "LinkNotices.h"

#include "UserSeam.h"

#include <QMetaObject>
#include <utility>

namespace {

const QString kTitle = QStringLiteral("Satchel");

} // namespace

CLinkNotices::CLinkNotices(IUserSeam& seam, QObject* parent) : QObject(parent), m_seam(seam) {}

template <typename F> void CLinkNotices::OnUiThread(F&& f)
{
    if (m_detached)
        return;
    // Queued even when called on the UI thread, so that a notice never runs inside the code
    // that sent it. Checked again on arrival: Detach() also drops what is already on its way.
    QMetaObject::invokeMethod(
        this,
        [this, f = std::forward<F>(f)] {
            if (!m_detached)
                f();
        },
        Qt::QueuedConnection);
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
        m_seam.ShowMessage(m_owner, QStringLiteral("Registration Error"), text,
                           IUserSeam::Icon::Information);
    });
}

void CLinkNotices::OnNamesReplaced(const QStringList& originals, const QStringList& sentAs)
{
    OnUiThread([this, originals, sentAs] {
        Q_EMIT NamesReplaced(originals, sentAs);
        const bool boxDue = m_replaced.isEmpty();
        for (qsizetype i = 0; i < originals.size(); ++i) {
            const QString as = sentAs.value(i);
            m_replaced.append(as.isEmpty()
                                  ? originals.at(i) + QStringLiteral(" (not sent: its folder "
                                                                     "already has an item of "
                                                                     "that name on the device)")
                                  : originals.at(i) + QStringLiteral(" \u2192 ") + as);
        }
        // Shown once the notices queued with this one are in.
        if (boxDue && !m_replaced.isEmpty())
            QMetaObject::invokeMethod(this, &CLinkNotices::ShowReplacedNames, Qt::QueuedConnection);
    });
}

void CLinkNotices::ShowReplacedNames()
{
    // A box cannot show thousands of lines; the first ones say what happens.
    constexpr qsizetype kMostLines = 20;
    const QStringList lines = std::exchange(m_replaced, {});
    QString text = QStringLiteral("The device cannot hold some names as they are. They are sent "
                                  "with the characters it cannot show replaced by \"_\":\n\n") +
                   lines.mid(0, kMostLines).join(u'\n');
    if (lines.size() > kMostLines)
        text += QStringLiteral("\n\nand %1 more.").arg(lines.size() - kMostLines);
    IUserSeam::Current().ShowMessage(m_owner, kTitle, text, IUserSeam::Icon::Information);
}

void CLinkNotices::OnFileUnreadable(const QString& path)
{
    OnUiThread([this, path] {
        IUserSeam::Current().ShowMessage(
            m_owner, kTitle,
            QStringLiteral("The file \"%1\" could not be read to the end while it was being "
                           "sent (it may have been changed meanwhile). It stays in the list of "
                           "files ready for transfer and is sent again when the device "
                           "reconnects.")
                .arg(path),
            IUserSeam::Icon::Stop);
    });
}

void CLinkNotices::SetHeaderText(const QString& text)
{
    OnUiThread([this, text] { Q_EMIT HeaderTextChanged(text); });
}

void CLinkNotices::RefreshFileList()
{
    OnUiThread([this] { Q_EMIT FileListRefreshed(); });
}

void CLinkNotices::RefreshCategories()
{
    OnUiThread([this] { Q_EMIT CategoriesRefreshed(); });
}

void CLinkNotices::RemoveDeletedItem(CDeviceCategory category, const QString& name)
{
    OnUiThread([this, category, name] { Q_EMIT ItemDeleted(category, name); });
}

void CLinkNotices::OnLinkError(LinkError error)
{
    OnUiThread([this, error] { ShowLinkError(error); });
}

void CLinkNotices::ShowLinkError(LinkError error)
{
    bool* open = nullptr;
    QString text;
    switch (error) {
    case kPasswordMismatch:
        open = &m_passwordBoxOpen;
        text = QStringLiteral("The password set in Desktop application does not match with "
                              "password set on the device. Tap on 'Settings' option to Set "
                              "Password on the device.");
        break;
    case kConnectionLost:
        // The link tells a loss once per admitted device; this guard only keeps a second
        // admission's loss from stacking the same box on one still open.
        open = &m_lossBoxOpen;
        text = QStringLiteral("There was an error while transferring files.\nConnection to the "
                              "device was lost.");
        break;
    }
    if (!open || *open)
        return;
    *open = true;
    m_seam.ShowMessage(m_owner, kTitle, text, IUserSeam::Icon::Stop);
    *open = false;
}

void CLinkNotices::ExploreFolder(const QString& folder)
{
    OnUiThread([this, folder] { Q_EMIT FolderArrived(folder); });
}

void CLinkNotices::OnItemsRefused(const QStringList& items)
{
    OnUiThread([this, items] {
        m_seam.ShowMessage(m_owner, kTitle,
                           QStringLiteral("Some items could not be saved:\n") + items.join(u'\n'),
                           IUserSeam::Icon::Stop);
    });
}

void CLinkNotices::OnBytesReceived(qint64 bytes)
{
    OnUiThread([this, bytes] { Q_EMIT BytesReceived(bytes); });
}

void CLinkNotices::OnRequestDone()
{
    OnUiThread([this] { Q_EMIT RequestDone(); });
}
