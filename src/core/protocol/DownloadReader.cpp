#include "DownloadReader.h"

#include "protocol/Codec.h"
#include "protocol/CommandWords.h"

namespace {

// A download cannot hold more items than this; past it the device is flooding us.
constexpr int kMaxDownloadMessages = 1'000'000;
// Unknown words are skipped, but a run this long is a device dripping bytes, not talking.
constexpr int kMaxUnknownInARow = 64;

} // namespace

CDownloadReader::Step CDownloadReader::Take(QByteArrayView message)
{
    if (message.isEmpty() || ++m_messages > kMaxDownloadMessages)
        return {Next::kFail, {}};
    if (m_pending != Pending::kCommand) {
        const Next next =
            m_pending == Pending::kFolderPath ? Next::kMakeFolder : Next::kReceiveFile;
        m_pending = Pending::kCommand;
        return {next, Codec::FromAnsi(message)};
    }
    if (message == Wire::kEndDirectory)
        return {Next::kDone, {}};
    if (message == Wire::kDirectoryName || message == Wire::kFileSend) {
        m_unknownInARow = 0;
        m_pending = message == Wire::kDirectoryName ? Pending::kFolderPath : Pending::kFilePath;
        return {Next::kReadPath, {}};
    }
    // An unknown word is acknowledged and skipped.
    return {++m_unknownInARow <= kMaxUnknownInARow ? Next::kReadCommand : Next::kFail, {}};
}
