#pragma once

#include <QtGlobal>

class CSimChannel;
class QIODevice;

// File bodies in both directions: the size as decimal text, then chunks of 4096 bytes, each
// answered by "OK". Only the desktop's bodies carry a continue flag after every full chunk.
class CBodyStream final
{
public:
    static constexpr qint64 kChunk = 4096;

    enum class Outcome
    {
        Done,
        Cancelled,
        Failed
    };

    // Receives size bytes from the desktop into sink (null: read and drop). The last "OK" (of
    // the last chunk, or of the continue flag after it or after a "0") is left to the caller,
    // so that the device has kept or dropped the file before the desktop sees its end.
    static Outcome Receive(CSimChannel& channel, qint64 size, QIODevice* sink);

    // Sends the size text and the contents of source (null or unreadable: size 0), waiting for
    // "OK" after each message. A file that shrinks meanwhile is padded, so that the desktop gets
    // the number of bytes it was promised.
    static bool Send(CSimChannel& channel, QIODevice* source);

    // Sends size pattern bytes as chunks, each answered by "OK" (the script's @body), or in
    // one send with no wait (@raw).
    static bool SendPattern(CSimChannel& channel, qint64 size, bool chunked);
};
