/*
 * Bridges signals to a stop request through a self-pipe. The signal handler and the worker each
 * write one byte, and this thread reads the bytes in order: the first signal byte calls stop, and
 * the worker's finished byte ends the wait.
 */
#include "SignalWatch.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

constexpr char kSignalled = 's';
constexpr char kFinished = 'f';

void OnSignal(int)
{
    // errno is saved and restored so that the handler's write cannot disturb errno in the
    // interrupted code.
    const int saved = errno;
    [[maybe_unused]] const auto n = ::write(g_pipe[1], &kSignalled, 1);
    errno = saved;
}

} // namespace

int CSignalWatch::Run(const std::function<int()>& work, const std::function<void()>& stop)
{
    // Without the pipe, the work runs on this thread with no signal handling.
    if (::pipe2(g_pipe, O_CLOEXEC) != 0)
        return work();
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    int status = 0;
    std::thread worker([&] {
        status = work();
        [[maybe_unused]] const auto n = ::write(g_pipe[1], &kFinished, 1);
    });
    bool stopped = false;
    for (;;) {
        pollfd p{g_pipe[0], POLLIN, 0};
        if (::poll(&p, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        char byte = 0;
        if (::read(g_pipe[0], &byte, 1) != 1)
            continue;
        if (byte == kFinished)
            break;
        // Later signals are read and ignored, so stop runs at most once.
        if (!stopped) {
            stopped = true;
            stop();
        }
    }
    worker.join();
    return status;
}
