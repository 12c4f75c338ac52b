#pragma once

#include "ChildProgram.h"
#include "protocol/DesktopNotifier.h"
#include "protocol/DeviceNotifier.h"
#include "protocol/SyncSession.h"
#include "store/PasswordStore.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

// What the device pane would be told, kept only as counts.
class CDeviceCounter final : public IDeviceNotifier
{
public:
    void SetHeaderText(const QString&) override {}
    void RefreshFileList() override { ++listings; }
    void RefreshCategories() override {}
    void RemoveDeletedItem(CDeviceCategory, const QString&) override {}
    void OnLinkError(LinkError) override { ++errors; }
    void ExploreFolder(const QString&) override { ++arrivals; }
    void OnItemsRefused(const QStringList&) override { ++refusals; }
    void OnBytesReceived(qint64) override {}
    void OnRequestDone() override {}

    std::atomic<int> listings{0};
    std::atomic<int> errors{0};
    std::atomic<int> arrivals{0};
    std::atomic<int> refusals{0};
};

// Progress with no window: every notification is counted and dropped.
class CProgressCounter final : public IDesktopNotifier
{
public:
    void OnTransferProgress(double) override { ++notifications; }
    void OnRegistrationError(const QString&) override {}

    std::atomic<qint64> notifications{0};
};

// The core on loopback (no DNS-SD) with satchel-device as its device, admitted and idle.
class CCoreRig final
{
public:
    // workDir holds the simulator's output; simArguments add to the connection arguments.
    CCoreRig(const QString& workDir, const QStringList& simArguments);
    ~CCoreRig();
    Q_DISABLE_COPY_MOVE(CCoreRig)

    // Empty when the device was admitted; otherwise what went wrong.
    QString Problem() const { return m_problem; }
    CSyncSession& Session() { return *m_session; }
    CDeviceCounter& Device() { return m_device; }
    double DeviceCpuSeconds() const { return m_sim ? m_sim->CpuSeconds() : 0.0; }
    void SetDesktop(IDesktopNotifier* desktop) { m_session->Channel().SetDesktopNotifier(desktop); }

    // One queue pass with path queued; true when the device took it (the queue is empty).
    bool SendPass(const QString& path);
    // A download of devicePath into destination; true when it arrived whole.
    bool Download(const QString& devicePath, const QString& destination);
    // A listing refresh over the back-channel; the number of entries catalogued, -1 on failure.
    int Listing();

private:
    bool WaitUntilIdle(int timeoutMs);

    CPasswordStore m_passwords;
    CDeviceCounter m_device;
    CProgressCounter m_noWindow;
    std::unique_ptr<CSyncSession> m_session;
    std::unique_ptr<CChildProgram> m_sim;
    QString m_problem;
};

// The reference device and a connection of the reference desktop to it.
class CReferenceRig final
{
public:
    CReferenceRig(const QString& workDir, const QStringList& deviceArguments);
    ~CReferenceRig();
    Q_DISABLE_COPY_MOVE(CReferenceRig)

    QString Problem() const { return m_problem; }
    int Socket() const { return m_fd; }
    double DeviceCpuSeconds() const { return m_device ? m_device->CpuSeconds() : 0.0; }

private:
    std::unique_ptr<CChildProgram> m_device;
    int m_fd = -1;
    QString m_problem;
};
