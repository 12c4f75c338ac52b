/*
 * Plays a wire script's steps in order on a channel and stops at the first step that fails. Close
 * and Stall steps always end the play with false, which makes the caller end the connection.
 */
#include "ScriptPlayer.h"

#include "BodyStream.h"
#include "SimChannel.h"
#include "WireScript.h"

#include <chrono>
#include <thread>

bool CScriptPlayer::Play(CSimChannel& channel, const CWireScript& script, bool acknowledgeEntries)
{
    using Kind = CWireScript::Kind;
    for (const CWireScript::Step& step : script.Steps()) {
        bool ok = true;
        switch (step.kind) {
        case Kind::Send:
            // With acknowledgeEntries, as for a listing, only a message holding '/' waits for the
            // desktop's "OK": "Music/a.mp3" waits, a bare word does not.
            ok = channel.Send(step.bytes) &&
                 (!acknowledgeEntries || !step.bytes.contains('/') || channel.ReceiveAck());
            break;
        case Kind::WaitOk:
            ok = channel.ReceiveAck();
            break;
        case Kind::Body:
        case Kind::Raw:
            ok = CBodyStream::SendPattern(channel, step.count, step.kind == Kind::Body);
            break;
        case Kind::Sleep:
            std::this_thread::sleep_for(std::chrono::milliseconds(step.count));
            break;
        case Kind::Close:
            channel.Close();
            ok = false;
            break;
        case Kind::Stall:
            channel.Stall();
            ok = false;
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}
