/*
 * Sends arrival notifications to the freedesktop notification service on the session bus and
 * remembers, for each notification the service accepted, the folder it offers. The service answers
 * Notify with the notification id, which is stored when the asynchronous call finishes; the
 * ActionInvoked and NotificationClosed signals then look up or forget that id.
 */
#include "DesktopNotifications.h"

#include "UserSeam.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kOpenAction = QStringLiteral("open-folder");
// How long a notification stays up, where the service honours it.
constexpr int kExpireMs = 10000;

} // namespace

CDesktopNotifications& CDesktopNotifications::Instance()
{
    static CDesktopNotifications instance;
    return instance;
}

void CDesktopNotifications::Connect()
{
    // The signal subscriptions are made once, on the first notification sent while a session bus
    // exists.
    if (m_connected)
        return;
    m_connected = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(OnActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(OnClosed(uint, uint)));
}

void CDesktopNotifications::NotifyArrival(const QString& summary, const QString& body,
                                          const QString& folder)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    Connect();
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Actions come as key and label pairs; "default" is the key the service reports when the
    // notification itself is clicked, so a click opens the folder just as the button does.
    const QStringList actions{QStringLiteral("default"), tr("Open folder"), kOpenAction,
                              tr("Open folder")};
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName());
    // Arguments in the order Notify takes them: application name, id to replace (0 asks for a new
    // notification), icon name, summary, body, actions, hints and the expiry in milliseconds.
    call << QStringLiteral("Satchel") << uint(0) << QStringLiteral("folder-download") << summary
         << body << actions << hints << kExpireMs;
    // Asked without waiting for the answer: a missing or slow service must not hold the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, folder](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<uint> reply = *finished;
                if (!reply.isError())
                    m_folders.insert(reply.value(), folder);
                finished->deleteLater();
            });
}

void CDesktopNotifications::OnActionInvoked(uint id, const QString& action)
{
    const auto found = m_folders.constFind(id);
    if (found == m_folders.constEnd())
        return;
    if (action == kOpenAction || action == QStringLiteral("default"))
        IUserSeam::Current().OpenFolder(*found);
}

// A closed notification can raise no further action, so its folder entry is dropped.
void CDesktopNotifications::OnClosed(uint id, uint)
{
    m_folders.remove(id);
}
