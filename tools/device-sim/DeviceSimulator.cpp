/*
 * Runs the simulated device. Run opens the listening port, starts a thread that accepts the
 * connections the desktop opens back, then finds the desktop and serves the command channel on the
 * calling thread, looping only with retry. Each served socket is registered in m_live under
 * m_lock, so Stop, called from another thread, can shut every live socket, the listener and any
 * pause. Only the first connection of each channel kind gets the close-after and stall-after
 * settings. Run closes the listener and joins the accept thread, which first joins every
 * back-channel thread.
 */
#include "DeviceSimulator.h"

#include "CommandLoop.h"
#include "EventLine.h"
#include "SimChannel.h"
#include "SimOptions.h"

#include <algorithm>

namespace {

// Connecting on this machine succeeds or fails at once; the bound only matters for a desktop
// elsewhere that does not answer.
constexpr int kLongestConnectMs = 10000;
constexpr int kRetryPauseMs = 1000;

QByteArray Endpoint(const QByteArray& address, quint16 port)
{
    return address + ':' + QByteArray::number(port);
}

} // namespace

CDeviceSimulator::CDeviceSimulator(const CSimOptions& options, CDeviceStore& store,
                                   CWireTrace* trace)
    : m_options(options), m_store(store), m_trace(trace)
{
}

CDeviceSimulator::~CDeviceSimulator()
{
    Stop();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
}

int CDeviceSimulator::Run()
{
    {
        // Stop shuts whatever m_listener holds when it runs, so checking m_stopping under the same
        // lock covers a Stop that came before the listener existed.
        const std::lock_guard guard(m_lock);
        m_listener = CSocket::ListenOn(m_options.bind, m_options.port);
        if (m_stopping)
            m_listener.Shutdown();
    }
    if (!m_listener.IsValid()) {
        PrintProblem("cannot listen on " + Endpoint(m_options.bind, m_options.port));
        return 1;
    }
    PrintEvent("listening " + QByteArray::number(m_listener.LocalPort()));
    m_acceptThread = std::thread([this] { AcceptBackChannels(); });

    int status = 0;
    while (!m_stopping) {
        const auto desktop = FindDesktop();
        CSocket socket;
        if (desktop) {
            // The connect wait is the smaller of the timeout option and kLongestConnectMs: a 30000
            // ms timeout gives 10000 ms.
            socket = CSocket::ConnectTo(
                desktop->address, desktop->port,
                CSocket::Millis{std::min(m_options.timeoutMs, kLongestConnectMs)}, m_options.bind);
            if (!socket.IsValid() && !m_stopping)
                PrintProblem("cannot connect to " + Endpoint(desktop->address, desktop->port));
        }
        if (socket.IsValid()) {
            PrintEvent("connected " + Endpoint(desktop->address, desktop->port));
            Serve(socket, "cmd");
            PrintEvent("closed cmd");
        } else if (!m_options.retry) {
            // Without retry, a failed search or connect gives 2, or 0 when a stop caused it. With
            // retry the status stays 0.
            status = m_stopping ? 0 : 2;
        }
        // Pause returns false on a stop, which ends a retry loop at once.
        if (!m_options.retry || !Pause(kRetryPauseMs))
            break;
    }

    // The desktop opens its connection back only after admitting the device on the command
    // channel, so nothing new arrives now; the open ones end when the desktop closes them.
    CloseListener();
    m_acceptThread.join();
    return status;
}

void CDeviceSimulator::Stop()
{
    const std::lock_guard guard(m_lock);
    m_stopping = true;
    // Setting this before the shutdown lets the accept thread tell the Accept failure that ends it
    // from a passing one.
    m_listenerClosed = true;
    m_listener.Shutdown();
    for (const CSocket* socket : m_live)
        socket->Shutdown();
    m_wake.notify_all();
}

std::optional<CServiceBrowser::Endpoint> CDeviceSimulator::FindDesktop()
{
    if (!m_options.host.isEmpty())
        return CServiceBrowser::Endpoint{m_options.host, m_options.desktopPort};
    QString error;
    auto endpoint =
        CServiceBrowser::Find(m_options.serviceName, m_options.browseTimeoutMs, m_stopping, &error);
    if (!endpoint && !m_stopping)
        PrintProblem(error.toLocal8Bit());
    return endpoint;
}

void CDeviceSimulator::AcceptBackChannels()
{
    for (;;) {
        QByteArray address;
        quint16 port = 0;
        CSocket socket = m_listener.Accept(&address, &port);
        if (!socket.IsValid()) {
            // Shutting the listener down is what ends this wait; anything else (a connection
            // reset before it was taken, no descriptors left) passes.
            if (m_listenerClosed)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        PrintEvent("accepted " + Endpoint(address, port));
        // The socket moves into the thread's lambda, which owns it while serving. The threads are
        // joined only after the accept loop ends.
        m_backThreads.emplace_back([this, socket = std::move(socket)]() mutable {
            Serve(socket, "back");
            PrintEvent("closed back");
        });
    }
    for (std::thread& thread : m_backThreads)
        thread.join();
}

void CDeviceSimulator::Serve(CSocket& socket, const QByteArray& channel)
{
    // Registering before serving lets a Stop during the session shut this socket. Unwatch drops
    // the pointer before the socket goes out of scope.
    Watch(&socket);
    const bool command = channel == "cmd";
    const auto which = m_options.misbehaviourChannels;
    const bool chosen = which == CSimOptions::Channels::Both ||
                        (which == CSimOptions::Channels::Command) == command;
    std::atomic<bool>& misbehaved = command ? m_commandMisbehaved : m_backMisbehaved;
    // exchange returns the old flag while setting it, so only the first connection of each kind
    // misbehaves, even when back channels start at once.
    const bool misbehave = chosen && !misbehaved.exchange(true);

    CSimChannel::Settings settings;
    settings.name = channel;
    settings.timeoutMs = m_options.timeoutMs;
    settings.idleTimeoutMs = m_options.idleTimeoutMs;
    settings.dripMs = m_options.dripMs;
    if (misbehave) {
        settings.closeAfter = m_options.closeAfter;
        settings.stallAfter = m_options.stallAfter;
    }
    CSimChannel simChannel(socket, settings, m_trace, m_stopping);
    CCommandLoop(simChannel, m_store, m_options).Run();
    Unwatch(&socket);
}

void CDeviceSimulator::CloseListener()
{
    const std::lock_guard guard(m_lock);
    m_listenerClosed = true;
    m_listener.Shutdown();
}

bool CDeviceSimulator::Pause(int ms)
{
    std::unique_lock lock(m_lock);
    // With a predicate, wait_for returns true once m_stopping is set, so Pause gives false on a
    // stop and true after the full wait. Stop notifies under this lock, so the wake cannot slip in
    // between the check and the wait.
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms),
                            [this] { return m_stopping.load(); });
}

void CDeviceSimulator::Watch(const CSocket* socket)
{
    const std::lock_guard guard(m_lock);
    m_live.push_back(socket);
    // A socket that arrives after Stop has walked m_live is shut here instead.
    if (m_stopping)
        socket->Shutdown();
}

void CDeviceSimulator::Unwatch(const CSocket* socket)
{
    const std::lock_guard guard(m_lock);
    m_live.erase(std::remove(m_live.begin(), m_live.end(), socket), m_live.end());
}
