#pragma once

#include <QString>

// The sizes of one bench run. Full size by default; --quick shrinks everything for a check
// that the benches work, not for figures.
struct CBenchOptions final
{
    QString workDir;       // --work DIR: generated files and the stores
    int reps = 5;          // --reps N: paired runs (reference, then Satchel) per figure
    bool quick = false;    // --quick
    qint64 fileMiB = 256;  // the single file of the send and download figures
    int treeFiles = 10000; // the folder of 1 to 64 KiB files
    int listingEntries = 10000;
    qint64 memoryMiB = 1024; // the memory runs
    int startupEntries = 10000;
    // --cpu N (default: the first this process may use), or --cpu any. Both ends of a link on
    // one processor: a wake-up across processors costs several times a loopback round trip on
    // a virtual machine, and where the scheduler puts each end would decide the figures.
    int cpu = -1;

    // Parses the program's arguments; the HOME of the run is moved into the work folder so
    // that nothing touches the user's own settings or data folder.
    static CBenchOptions Parse();
};
