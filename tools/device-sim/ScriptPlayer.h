#pragma once

class CSimChannel;
class CWireScript;

// Plays a script file's steps on a channel (see CWireScript for the steps).
class CScriptPlayer final
{
public:
    // With acknowledgeEntries (a listing), every message holding a "/" is followed by a wait for
    // the desktop's "OK", since the desktop answers those entries and no others. False when the
    // channel failed or the script closed or stalled it.
    static bool Play(CSimChannel& channel, const CWireScript& script, bool acknowledgeEntries);
};
