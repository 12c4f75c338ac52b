#include "DesktopBus.h"

#include "UserSeam.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

namespace {

// Answers come fast or not at all; a file manager that is still starting gets this long.
constexpr int kCallTimeoutMs = 5000;

} // namespace

namespace DesktopBus {

bool Available()
{
    // Without an address the bus library would try to start a bus of its own on the display.
    const bool addressed =
        !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
        QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus"));
    return addressed && QDBusConnection::sessionBus().isConnected();
}

void ShowItem(const QString& path, QObject* context)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!Available()) {
        IUserSeam::Current().OpenFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(call, kCallTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [folder](QDBusPendingCallWatcher* done) {
                         if (done->isError())
                             IUserSeam::Current().OpenFolder(folder);
                         done->deleteLater();
                     });
}

void Notify(const QString& summary, const QString& body)
{
    if (!Available())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QStringLiteral("Satchel") << 0u << QStringLiteral("org.brindlewood.Satchel") << summary
         << body << QStringList() << QVariantMap() << -1;
    // Nobody may answer: the call is sent and forgotten.
    call.setAutoStartService(false);
    QDBusConnection::sessionBus().asyncCall(call, kCallTimeoutMs);
}

} // namespace DesktopBus
