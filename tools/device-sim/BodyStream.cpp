/*
 * Moves a file body over the simulator's channel in pieces of at most kChunk bytes. Receive reads
 * an incoming body into an optional sink. Send announces a device's size and then streams it.
 * SendPattern streams generated bytes from CWireScript::BodyByte. Each full chunk is paired with
 * acknowledgements so both ends stay in step.
 */
#include "BodyStream.h"

#include "SimChannel.h"
#include "WireScript.h"

#include <QIODevice>

CBodyStream::Outcome CBodyStream::Receive(CSimChannel& channel, qint64 size, QIODevice* sink)
{
    qint64 remaining = size;
    while (remaining > 0) {
        const qint64 length = qMin(remaining, kChunk);
        // Each full chunk is answered with OK, then a one-byte flag is read: "0" cancels, "1" goes
        // on, and any other value closes the channel and fails.
        const auto chunk = channel.ReceiveExactly(length, true);
        if (!chunk)
            return Outcome::Failed;
        if (sink && sink->write(*chunk) != length)
            sink = nullptr; // a full disk: keep the wire in step, the file is refused later
        remaining -= length;
        // The "OK" of a short chunk ends the file; it is the caller's to send.
        if (length < kChunk)
            break;
        if (!channel.Send("OK"))
            return Outcome::Failed;
        const auto flag = channel.ReceiveExactly(1, false);
        if (!flag)
            return Outcome::Failed;
        if (*flag == "0")
            return Outcome::Cancelled;
        if (*flag != "1") {
            channel.Close();
            return Outcome::Failed;
        }
        // For a body that is an exact multiple of kChunk, the last flag leaves remaining at 0 and
        // the loop ends with no further OK sent here.
        if (remaining > 0 && !channel.Send("OK"))
            return Outcome::Failed;
    }
    return Outcome::Done;
}

bool CBodyStream::Send(CSimChannel& channel, QIODevice* source)
{
    // With no source, the size announced is 0; otherwise it is capped at 0x7fffffff.
    const qint64 size = source ? qMin<qint64>(source->size(), 0x7fffffff) : 0;
    if (!channel.Send(QByteArray::number(size)) || !channel.ReceiveAck())
        return false;
    QByteArray buffer(kChunk, '\0');
    for (qint64 remaining = size; remaining > 0;) {
        const qint64 length = qMin(remaining, kChunk);
        const qint64 got = source->read(buffer.data(), length);
        // A short read is padded with zeros so exactly the announced number of bytes goes out.
        if (got < length)
            std::fill(buffer.begin() + qMax<qint64>(got, 0), buffer.begin() + length, '\0');
        if (!channel.SendChunk(QByteArrayView(buffer.constData(), length)) || !channel.ReceiveAck())
            return false;
        remaining -= length;
    }
    return true;
}

bool CBodyStream::SendPattern(CSimChannel& channel, qint64 size, bool chunked)
{
    qint64 sent = 0;
    while (sent < size) {
        // Unchunked sends the whole body as one piece and waits for no acknowledgements.
        const qint64 length = chunked ? qMin(size - sent, kChunk) : size;
        QByteArray bytes(length, '\0');
        for (qint64 i = 0; i < length; ++i)
            bytes[i] = CWireScript::BodyByte(sent + i);
        if (!channel.SendChunk(bytes))
            return false;
        if (chunked && !channel.ReceiveAck())
            return false;
        sent += length;
    }
    return true;
}
