#pragma once

#include "DeviceSim.h"
#include "NoticeRecorder.h"
#include "TempHome.h"
#include "protocol/SyncSession.h"
#include "store/PasswordStore.h"

#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

// A desktop session on loopback (no DNS-SD, a port of its own, short timeouts) with its
// notices recorded, and devices played by the simulator from addresses 127.0.0.x.
class CLinkFixture final
{
public:
    explicit CLinkFixture(std::chrono::milliseconds receiveTimeout = std::chrono::seconds(3),
                          const std::function<void(CLinkConfig&)>& adjust = {});
    ~CLinkFixture();

    CSyncSession& Session() { return *m_session; }
    CNoticeRecorder& Notices() { return m_notices; }
    CPasswordStore& Passwords() { return m_passwords; }
    QString Home() const { return m_home->Path(); }
    quint16 DevicePort() const { return m_devicePort; }

    // A device that connects from bindAddress and listens there for our back-channel.
    std::unique_ptr<CDeviceSim> StartDevice(const QStringList& arguments = {},
                                            const QByteArray& bindAddress = "127.0.0.2");
    // Waits until the device's admission (or any later pass) ended with "EndFiles" answered.
    static bool WaitForPassEnd(const CDeviceSim& device, int passes = 1, int timeoutMs = 10000);
    // Waits until the device's command-channel trace holds line (as "> EndFiles").
    static bool WaitForTrace(const CDeviceSim& device, const QString& channel, const QString& line,
                             int times = 1, int timeoutMs = 10000);
    // Ends the session now (as the program does when it closes).
    void EndSession() { m_session.reset(); }

private:
    std::unique_ptr<CTempHome> m_home;
    CPasswordStore m_passwords;
    CNoticeRecorder m_notices;
    quint16 m_devicePort = 0;
    std::unique_ptr<CSyncSession> m_session;
};
