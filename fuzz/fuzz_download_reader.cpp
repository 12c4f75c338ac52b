// The device's side of a folder download, read by the download reader without a socket: the
// input is split into messages at each "\n", each cut to what one download receive can bring.
// Invariants: a folder or a file only ever follows the command that announced it, its path is
// the message that came, and nothing goes on after the end or a failure.
#include "FuzzCheck.h"
#include "protocol/Codec.h"
#include "protocol/CommandWords.h"
#include "protocol/DownloadReader.h"

#include <QByteArray>
#include <QList>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    CDownloadReader reader;
    for (const QByteArray& message : input.split('\n')) {
        const QByteArray cut = message.left(Wire::kDownloadMessageSize);
        const bool command = reader.ExpectsCommand();
        const CDownloadReader::Step step = reader.Take(cut);
        using Next = CDownloadReader::Next;
        const bool item = step.next == Next::kMakeFolder || step.next == Next::kReceiveFile;
        CheckInvariant(item != command || (cut.isEmpty() && step.next == Next::kFail),
                       "a path is read exactly when a command announced one");
        CheckInvariant(!item || step.path == Codec::FromAnsi(cut), "the path is what came");
        CheckInvariant(step.next != Next::kDone || cut == Wire::kEndDirectory,
                       "only the end word ends a download");
        if (step.next == Next::kDone || step.next == Next::kFail)
            break;
    }
    return 0;
}
