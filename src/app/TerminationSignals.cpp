/*
 * Carries SIGTERM and SIGINT to the UI thread through a connected socket pair. The handler writes
 * one byte to one end, and a socket notifier on the other end reads it in the event loop and emits
 * Received. The pair lives at file scope, so only one object can own it.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the pipe wakes the UI thread.
void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

void SetHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

CTerminationSignals::CTerminationSignals(QObject* parent) : QObject(parent)
{
    // If the pair cannot be made, no handler is installed and m_notifier stays null, so the
    // destructor does nothing.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        // Reading the byte drains the socket; left unread, the notifier would keep firing.
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        Q_EMIT Received();
    });
    SetHandler(OnTerminationSignal);
}

CTerminationSignals::~CTerminationSignals()
{
    if (!m_notifier)
        return;
    // The default actions return before the descriptors close, so a late signal never writes to a
    // closed descriptor.
    SetHandler(SIG_DFL);
    delete m_notifier;
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
}
