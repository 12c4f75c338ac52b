/*
 * Sets up the two ends of each bench link. CCoreRig runs the Satchel sync session inside this
 * process on a loopback port and starts the device simulator as a child program aimed at it. It
 * then drives sends, downloads and listings through the session and reads their outcomes from
 * counters in m_device. CReferenceRig starts the reference device program, reads its port from its
 * output and connects a socket for RefDesktop. Both constructors record a failure in m_problem,
 * which callers check before use.
 */
#include "BenchRig.h"

#include "FreePort.h"
#include "RefDesktop.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

constexpr int kStartMs = 10000;
constexpr int kStopMs = 5000;

} // namespace

CCoreRig::CCoreRig(const QString& workDir, const QStringList& simArguments)
{
    CLinkConfig config;
    config.listenAddress = "127.0.0.1";
    // Port 0 lets the system choose the session's port; ListeningPort reads it back, and it is
    // passed to the simulator.
    config.listenPort = 0;
    config.devicePort = FreePort();
    config.advertise = false;
    m_session = std::make_unique<CSyncSession>(config, m_passwords, &m_noWindow,
                                               workDir + QStringLiteral("/SKData.xml"));
    m_session->SetDeviceNotifier(&m_device);
    if (!m_session->StartLink()) {
        m_problem = QStringLiteral("the session does not listen");
        return;
    }
    const QStringList arguments = {QStringLiteral("--host"),
                                   QStringLiteral("127.0.0.1"),
                                   QStringLiteral("--desktop-port"),
                                   QString::number(m_session->ListeningPort()),
                                   QStringLiteral("--port"),
                                   QString::number(config.devicePort),
                                   QStringLiteral("--bind"),
                                   QStringLiteral("127.0.0.1"),
                                   QStringLiteral("--idle-timeout-ms"),
                                   QStringLiteral("0")};
    m_sim = std::make_unique<CChildProgram>(QStringLiteral(SATCHEL_DEVICE_SIM_PATH),
                                            arguments + simArguments,
                                            workDir + QStringLiteral("/sim-output.txt"),
                                            workDir + QStringLiteral("/sim-output.txt.err"));
    // The simulator's output is added to the problem to show why it was not admitted within 10 s.
    if (!WaitUntilIdle(kStartMs))
        m_problem = QStringLiteral("the simulator was not admitted: ") + m_sim->Output();
}

// The reset in the body ends the session before any member is destroyed, whatever their
// declaration order, so the simulator's child program object still exists then.
CCoreRig::~CCoreRig()
{
    // The session says "EndConnection", which ends the simulator's command loop.
    m_session.reset();
}

bool CCoreRig::WaitUntilIdle(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Admitted, connected back, and the admission's own queue pass has ended.
        if (m_session->IsIdle())
            return true;
        // Polls every 5 ms until the deadline passes.
        QThread::msleep(5);
    }
    return false;
}

bool CCoreRig::SendPass(const QString& path)
{
    if (!m_session->Queue().Add(path))
        return false;
    m_session->PumpQueue();
    const bool sent = m_session->Queue().Count() == 0;
    // The path is removed after every pass, sent or not, so each repetition starts from a queue
    // without it.
    m_session->Queue().Remove(path);
    // errors is never reset here, so one error makes this pass and every later one report failure.
    return sent && m_device.errors.load() == 0;
}

bool CCoreRig::Download(const QString& devicePath, const QString& destination)
{
    const int before = m_device.arrivals.load();
    m_session->RunRequest(kRequestDownload, devicePath, destination);
    // Success needs exactly one new arrival. Refusals and errors count from the start of the rig.
    return m_device.arrivals.load() == before + 1 && m_device.refusals.load() == 0 &&
           m_device.errors.load() == 0;
}

int CCoreRig::Listing()
{
    const int before = m_device.listings.load();
    m_session->RefreshDeviceFiles();
    if (m_device.listings.load() != before + 1 || m_device.errors.load() != 0)
        return -1;
    int total = 0;
    // Sums the catalogue's seven categories, 0 to 6, after the refresh. The -1 above marks a
    // listing that did not arrive or that came with an error.
    for (int category = 0; category < 7; ++category)
        total += m_session->Catalogue().CountInCategory(category);
    return total;
}

CReferenceRig::CReferenceRig(const QString& workDir, const QStringList& deviceArguments)
{
    m_device =
        std::make_unique<CChildProgram>(QStringLiteral(SATCHEL_REF_DEVICE_PATH), deviceArguments,
                                        workDir + QStringLiteral("/ref-output.txt"),
                                        workDir + QStringLiteral("/ref-output.txt.err"));
    const QString listening = m_device->WaitForLine(QStringLiteral("listening "), kStartMs);
    if (listening.isNull()) {
        m_problem = QStringLiteral("the reference device did not start: ") + m_device->Output();
        return;
    }
    // The port is the second space-separated word of the line: "listening 40123" gives 40123.
    m_fd = RefDesktop::Connect(listening.section(u' ', 1, 1).toInt());
    if (m_fd < 0)
        m_problem = QStringLiteral("cannot connect to the reference device");
}

CReferenceRig::~CReferenceRig()
{
    // The device program is waited for only when a connection was made.
    if (m_fd >= 0) {
        RefDesktop::Close(m_fd);
        m_device->WaitForExit(kStopMs);
    }
}
