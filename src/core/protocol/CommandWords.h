#pragma once

#include <QByteArrayView>

// The words of the wire protocol and the largest message that each position may carry.
namespace Wire {

inline constexpr QByteArrayView kOk{"OK"};
inline constexpr QByteArrayView kUserPassword{"UserPassword"};
inline constexpr QByteArrayView kSendDeviceName{"SendDeviceName"};
inline constexpr QByteArrayView kSendDeviceFiles{"SendDeviceFiles"};
inline constexpr QByteArrayView kEndDeviceFiles{"EndDeviceFiles"};
inline constexpr QByteArrayView kFileSend{"FileSend"};
inline constexpr QByteArrayView kDirectorySend{"DirectorySend"};
inline constexpr QByteArrayView kDirectoryName{"DirectoryName"};
inline constexpr QByteArrayView kEndDirectory{"EndDirectory"};
inline constexpr QByteArrayView kEndFiles{"EndFiles"};
inline constexpr QByteArrayView kFileReceive{"FileReceive"};
inline constexpr QByteArrayView kFileDelete{"FileDelete"};
inline constexpr QByteArrayView kSendContacts{"SendContacts"};
inline constexpr QByteArrayView kEndConnection{"EndConnection"};
inline constexpr QByteArrayView kContinue{"1"};
inline constexpr QByteArrayView kCancel{"0"};
inline constexpr QByteArrayView kValid{"Valid"};
inline constexpr QByteArrayView kInvalid{"Invalid"};
// Sent in place of an empty password: the device decides whether it matches its own setting.
inline constexpr QByteArrayView kNoPassword{"BE_QZIHZZJA_MUU"};

// Largest message per position, in bytes.
inline constexpr qsizetype kAckSize = 2;
inline constexpr qsizetype kVerdictSize = 7;
inline constexpr qsizetype kDeviceNameSize = 199;
inline constexpr qsizetype kListingEntrySize = 200;
inline constexpr qsizetype kSizeTextSize = 32;
inline constexpr qsizetype kDownloadMessageSize = 1024;
inline constexpr qsizetype kChunkSize = 4096;
// Names and paths that the desktop sends are cut to this many bytes.
inline constexpr qsizetype kMaxNameBytes = 1023;
// The device reads a file's size as a signed 32-bit number: nothing larger can be sent.
inline constexpr qint64 kLargestFileSize = 0x7fffffff;

} // namespace Wire
