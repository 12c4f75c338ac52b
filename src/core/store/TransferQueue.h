#pragma once

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// The files and folders ready for transfer, in the order they were added: shared by the link
// (which sends them and takes off what the device received) and the desktop pane (which shows
// and edits them). Every operation may be called from any thread; the signals are emitted on
// the thread that made the change.
class CTransferQueue final : public QObject
{
    Q_OBJECT
public:
    // The name a local file or folder name will have where the entries go; two entries whose
    // names become the same there are one entry too many.
    using NameRule = std::function<QString(const QString& localName)>;

    // Without a rule, names are compared as they are.
    explicit CTransferQueue(NameRule deviceName = {}, QObject* parent = nullptr);

    // A copy of the queue, in order.
    QStringList Entries() const;
    int Count() const;
    bool Contains(const QString& path) const;

    // Appends path unless an entry whose last component becomes the same name (ignoring case)
    // is queued. Returns false when refused.
    bool Add(const QString& path);
    // Takes an entry off the queue by path (the device received it, or the user removed it).
    // Returns false when it was not queued.
    bool Remove(const QString& path);

Q_SIGNALS:
    void EntryAdded(const QString& path, int index);
    void EntryRemoved(const QString& path, int index);

private:
    QString NameKey(const QString& path) const;

    const NameRule m_deviceName;
    mutable QMutex m_lock;
    QStringList m_entries;
    // The device names of the entries, case-folded: one lookup decides whether a new entry
    // would land on the place of a queued one.
    QSet<QString> m_names;
};
