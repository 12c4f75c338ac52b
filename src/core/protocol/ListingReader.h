#pragma once

#include <QByteArrayView>
#include <QList>
#include <QStringList>

// Reads a device listing one message at a time, from the bytes alone: the exchange loop
// receives, hands each message here and does what comes back. No socket inside, so that tests
// and the fuzzer drive it directly. Each entry is sorted into its category as it arrives, its
// name kept byte for byte, so that a download or a delete names the very item.
class CListingReader final
{
public:
    enum class Next
    {
        kAnswer, // an entry: answer "OK" and read the next message
        kReadOn, // not an entry: answer nothing and read the next message
        kDone,   // "EndDeviceFiles": answer "OK"; Categories() is the listing
        kFail    // the device is flooding, dripping or gone: the listing failed
    };

    // previous: the categories of the last listing. A name that it had at the same place is
    // shared with it rather than made anew, so a listing that did not change allocates nothing.
    explicit CListingReader(const QList<QStringList>& previous = {});

    // message: what one receive brought (empty when the device closed the connection).
    Next Take(QByteArrayView message);
    // The listing so far: the seven categories' names, each in the order they came. An entry
    // whose first part names no category is answered but kept nowhere.
    const QList<QStringList>& Categories() const { return m_categories; }
    QList<QStringList> TakeCategories() { return std::move(m_categories); }

private:
    void Add(QByteArrayView message);

    QList<QStringList> m_previous;
    QList<QStringList> m_categories;
    int m_messages = 0;
    int m_ignoredInARow = 0;
};
