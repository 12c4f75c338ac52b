#pragma once

#include "ServiceBrowser.h"
#include "Socket.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class CDeviceStore;
class CWireTrace;
struct CSimOptions;

// The device's lifetime: listen on its own port, find and connect to the desktop, serve the
// command channel on the calling thread and every connection the desktop opens back on a
// thread of its own, until the command channel ends (or, with --retry, until stopped).
class CDeviceSimulator final
{
public:
    CDeviceSimulator(const CSimOptions& options, CDeviceStore& store, CWireTrace* trace);
    ~CDeviceSimulator();
    Q_DISABLE_COPY_MOVE(CDeviceSimulator)

    // The exit status: 0 after a clean end or a stop, 1 when the port cannot be opened, 2 when
    // the desktop cannot be found or reached.
    int Run();
    // From any thread (the signal watcher): wakes every wait and ends every connection.
    void Stop();

private:
    std::optional<CServiceBrowser::Endpoint> FindDesktop();
    void AcceptBackChannels();
    void Serve(CSocket& socket, const QByteArray& channel);
    void CloseListener();
    bool Pause(int ms);

    // Sockets a stop has to shut down; a socket that arrives after the stop is shut at once.
    void Watch(const CSocket* socket);
    void Unwatch(const CSocket* socket);

    const CSimOptions& m_options;
    CDeviceStore& m_store;
    CWireTrace* m_trace;

    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_listenerClosed{false};
    std::atomic<bool> m_commandMisbehaved{false};
    std::atomic<bool> m_backMisbehaved{false};

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<const CSocket*> m_live;

    CSocket m_listener;
    std::thread m_acceptThread;
    std::vector<std::thread> m_backThreads; // touched by the accept thread only
};
