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

void CLinkNotices::OnTransferProgress(double) {}

void CLinkNotices::OnRegistrationError(const QString& text)
{
    OnUiThread([this, text] {
        IUserSeam::Current().ShowMessage(m_owner, QStringLiteral("Registration Error"), text,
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
