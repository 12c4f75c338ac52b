#pragma once

#include <QByteArrayView>
#include <QString>

// Reads the device's side of a folder download ("DirectorySend" …) one message at a time,
// from the bytes alone: the exchange loop receives, acknowledges every message with "OK" as
// the device expects, and does what comes back. No socket inside, so that tests and the
// fuzzer drive it directly.
class CDownloadReader final
{
public:
    enum class Next
    {
        kReadCommand, // read the next device command
        kReadPath,    // read the path that the command just taken announced
        kMakeFolder,  // create the folder at path, then read the next command
        kReceiveFile, // receive a file body into path, then read the next command
        kDone,        // "EndDirectory": the download is whole
        kFail         // the device is flooding, dripping or gone
    };
    struct Step
    {
        Next next;
        QString path; // for kMakeFolder and kReceiveFile, as the device sent it
    };

    // Whether the next message is a command (else a path).
    bool ExpectsCommand() const { return m_pending == Pending::kCommand; }
    // message: what one receive brought (empty when the device closed the connection).
    Step Take(QByteArrayView message);

private:
    enum class Pending
    {
        kCommand,
        kFolderPath,
        kFilePath
    };
    Pending m_pending = Pending::kCommand;
    int m_messages = 0;
    int m_unknownInARow = 0;
};
