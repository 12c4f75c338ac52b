#pragma once

#include <cstdio>
#include <cstdlib>

// Ends the run when an invariant does not hold: the fuzzer keeps the input as a crash, and the
// message says which invariant it broke.
inline void CheckInvariant(bool holds, const char* invariant)
{
    if (holds)
        return;
    std::fprintf(stderr, "invariant broken: %s\n", invariant);
    std::abort();
}
