#pragma once

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// The files and folders ready for transfer, in the order they were added: shared by the link
// (which sends them and takes off what the device received) and the desktop pane (which shows
// and edits them). Every operation may be called from any thread; the signals are emitted on
// the thread that made the change.
class CTransferQueue final : public QObject
{
    Q_OBJECT
public:
    explicit CTransferQueue(QObject* parent = nullptr);

    // A copy of the queue, in order.
    QStringList Entries() const;
    int Count() const;
    bool Contains(const QString& path) const;

    // Appends path unless an entry with the same last component (ignoring case) is queued.
    // Returns false when refused.
    bool Add(const QString& path);
    // Takes an entry off the queue by path (the device received it, or the user removed it).
    // Returns false when it was not queued.
    bool Remove(const QString& path);

Q_SIGNALS:
    void EntryAdded(const QString& path, int index);
    void EntryRemoved(const QString& path, int index);

private:
    mutable QMutex m_lock;
    QStringList m_entries;
    // The device names of the entries, case-folded: one lookup decides whether a new entry
    // would land on the place of a queued one.
    QSet<QString> m_names;
};
