#pragma once

#include <functional>

// Runs the work on a thread of its own while this thread waits for SIGTERM or SIGINT; a signal
// calls stop, which must make the work return soon. The signal handler only writes a byte to a
// pipe, the one thing a handler may safely do.
class CSignalWatch final
{
public:
    static int Run(const std::function<int()>& work, const std::function<void()>& stop);
};
