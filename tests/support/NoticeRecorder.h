#pragma once

#include "protocol/DesktopNotifier.h"
#include "protocol/DeviceNotifier.h"

#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// Records what the link tells the panes, as lines such as "header Connected to "X"",
// "linkError 0", "progress 0.245", "requestDone". Safe to call from any thread.
class CNoticeRecorder final : public IDesktopNotifier, public IDeviceNotifier
{
public:
    void OnTransferProgress(double step) override;
    void OnRegistrationError(const QString& text) override;
    // "replaced <original> -> <sent as>" for each name.
    void OnNamesReplaced(const QStringList& originals, const QStringList& sentAs) override;
    // "unreadable <path>"
    void OnFileUnreadable(const QString& path) override;
    void SetHeaderText(const QString& text) override;
    void RefreshFileList() override;
    void RefreshCategories() override;
    void RemoveDeletedItem(CDeviceCategory category, const QString& name) override;
    void OnLinkError(LinkError error) override;
    void ExploreFolder(const QString& folder) override;
    void OnItemsRefused(const QStringList& items) override;
    // Kept as a sum, not as lines: how often it comes depends on the clock.
    void OnBytesReceived(qint64 bytes) override;
    void OnRequestDone() override;

    QStringList Lines() const;
    // Lines that start with prefix.
    QStringList Lines(const QString& prefix) const;
    int Count(const QString& line) const;
    // Waits until a line equal to line has been recorded at least times times.
    bool WaitFor(const QString& line, int times = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    QString Header() const;
    qint64 BytesReceived() const;
    void Clear();
    // Runs on the sending thread after every progress step is recorded (a test's way to act
    // in the middle of a transfer, as a user would).
    void SetProgressHook(std::function<void(double step)> hook);

private:
    void Record(const QString& line);

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    QStringList m_lines;
    QString m_header;
    qint64 m_bytesReceived = 0;
    std::function<void(double)> m_progressHook;
};
