/*
 * Sets up a desktop sync session on loopback for end-to-end tests and starts simulated devices
 * that talk to it. The constructor gives each fixture its own temporary home and a free device
 * port. It fills a CLinkConfig with loopback values and short timeouts, lets the caller adjust it,
 * then creates the session with its data file in that home and starts the link. StartDevice points
 * the simulator at the session's actual listening port, and the wait helpers poll a device's trace
 * until a line appears enough times.
 */
#include "LinkFixture.h"

#include "FreePort.h"

#include <QTest>

namespace {

// One home for the whole test executable: Qt keeps some of its paths once asked.
CTempHome& SharedHome()
{
    // Constructed on the first call and kept until the program exits.
    static CTempHome home;
    return home;
}

} // namespace

CLinkFixture::CLinkFixture(std::chrono::milliseconds receiveTimeout,
                           const std::function<void(CLinkConfig&)>& adjust)
{
    (void)SharedHome();
    // The shared home is created first; after that each fixture gets its own home, which holds the
    // session's SKData.xml.
    m_home = std::make_unique<CTempHome>();
    m_devicePort = FreePort();
    CLinkConfig config;
    config.listenAddress = "127.0.0.1";
    // Port 0 lets the system choose; StartDevice reads the real port back through ListeningPort.
    config.listenPort = 0;
    config.devicePort = m_devicePort;
    config.receiveTimeout = receiveTimeout;
    config.connectTimeout = std::chrono::seconds(2);
    config.advertise = false;
    // Runs after every default is set, so the caller's changes override any of them.
    if (adjust)
        adjust(config);
    // m_session is declared last in the class, so it is destroyed before the recorder and password
    // store it was given.
    m_session = std::make_unique<CSyncSession>(config, m_passwords, &m_notices,
                                               m_home->Path() + QStringLiteral("/SKData.xml"));
    m_session->SetDeviceNotifier(&m_notices);
    // The link starts here, so ListeningPort is already valid when StartDevice builds the
    // simulator's arguments.
    m_session->StartLink();
}

CLinkFixture::~CLinkFixture() = default;

std::unique_ptr<CDeviceSim> CLinkFixture::StartDevice(const QStringList& arguments,
                                                      const QByteArray& bindAddress)
{
    QStringList all = {QStringLiteral("--host"),
                       QStringLiteral("127.0.0.1"),
                       QStringLiteral("--desktop-port"),
                       QString::number(m_session->ListeningPort()),
                       QStringLiteral("--port"),
                       QString::number(m_devicePort),
                       QStringLiteral("--bind"),
                       QString::fromLatin1(bindAddress),
                       QStringLiteral("--idle-timeout-ms"),
                       QStringLiteral("0")};
    // The caller's arguments are placed after the fixture's defaults.
    return std::make_unique<CDeviceSim>(all + arguments);
}

bool CLinkFixture::WaitForTrace(const CDeviceSim& device, const QString& channel,
                                const QString& line, int times, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Counts trace lines that equal line exactly, so a line that only contains it does not
        // count.
        if (device.TraceLines(channel.toLatin1()).count(line) >= times)
            return true;
        // qWait keeps processing events between checks, so the session and the simulator can move
        // on during the wait.
        QTest::qWait(20);
    }
    return false;
}

bool CLinkFixture::WaitForPassEnd(const CDeviceSim& device, int passes, int timeoutMs)
{
    // The device's "OK" to "EndFiles" is traced before it is sent; give it a moment to land.
    if (!WaitForTrace(device, QStringLiteral("cmd"), QStringLiteral("> EndFiles"), passes,
                      timeoutMs))
        return false;
    // This second wait gets a full timeout of its own, on top of the time the first wait used.
    return WaitForTrace(device, QStringLiteral("cmd"), QStringLiteral("< OK"), 1, timeoutMs);
}
