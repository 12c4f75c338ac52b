#pragma once

#include <QByteArrayView>
#include <QStringList>

// Reads a device listing one message at a time, from the bytes alone: the exchange loop
// receives, hands each message here and does what comes back. No socket inside, so that tests
// and the fuzzer drive it directly.
class CListingReader final
{
public:
    enum class Next
    {
        kAnswer, // an entry: answer "OK" and read the next message
        kReadOn, // not an entry: answer nothing and read the next message
        kDone,   // "EndDeviceFiles": answer "OK"; Entries() is the listing
        kFail    // the device is flooding, dripping or gone: the listing failed
    };

    // message: what one receive brought (empty when the device closed the connection).
    Next Take(QByteArrayView message);
    // The entries so far, converted from the code page, in the order they came.
    const QStringList& Entries() const { return m_entries; }

private:
    QStringList m_entries;
    int m_messages = 0;
    int m_ignoredInARow = 0;
};
