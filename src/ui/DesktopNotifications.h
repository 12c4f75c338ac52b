#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// Desktop notifications through the freedesktop notification service on the session bus.
// Each one may offer to open a folder: when the user picks that action, the folder is opened
// through the user seam. Without a session bus or a service nothing is shown and nothing
// waits. UI thread only.
class CDesktopNotifications final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CDesktopNotifications)
public:
    static CDesktopNotifications& Instance();

    void NotifyArrival(const QString& summary, const QString& body, const QString& folder);

private Q_SLOTS:
    // The service's signals, connected by name (the bus knows no member pointers).
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

private:
    CDesktopNotifications() = default;
    void Connect();

    bool m_connected = false;
    QHash<uint, QString> m_folders; // notification id -> the folder it offers
};
