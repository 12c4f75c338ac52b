#pragma once

#include <QtGlobal>

// A port that nothing listens on, for a device or a desktop started by a test or a bench.
// Taken below the kernel's ephemeral range: a port from that range can be taken at any moment
// as the source port of some other program's connection, and whoever is started on it later
// then cannot listen. Free on every address at the time of asking.
quint16 FreePort();
