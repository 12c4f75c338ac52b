#pragma once

#include "link/DesktopNotifier.h"
#include "link/DeviceNotifier.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <atomic>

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
    void OnRegistrationError(const QString& text) override;
    void OnNamesReplaced(const QStringList& originals, const QStringList& sentAs) override;
    void OnFileUnreadable(const QString& path) override;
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
    // On the UI thread, for each notice of names the device will show otherwise.
    void NamesReplaced(const QStringList& originals, const QStringList& sentAs);

private:
    template <typename F> void OnUiThread(F&& f);
    void ShowLinkError(LinkError error);
    void ShowReplacedNames();

    QPointer<QWidget> m_owner;
    std::atomic<bool> m_detached{false};
    bool m_passwordBoxOpen = false; // UI thread only
    // Replaced names told since the box last went up (UI thread only): the notices of one
    // drop of many files make one box.
    QStringList m_replaced;
};
