#include "TransferQueue.h"

#include <QDir>
#include <QMutexLocker>

CTransferQueue::CTransferQueue(NameRule deviceName, QObject* parent)
    : QObject(parent), m_deviceName(std::move(deviceName))
{
}

// The name the entry will have on the device (the last component, also for a folder given
// with a trailing separator, as the rule makes it), folded so that names differing only in
// case are one key.
QString CTransferQueue::NameKey(const QString& path) const
{
    const QString name = QDir::cleanPath(path).section(u'/', -1);
    return (m_deviceName ? m_deviceName(name) : name).toCaseFolded();
}

QStringList CTransferQueue::Entries() const
{
    QMutexLocker locker(&m_lock);
    return m_entries;
}

int CTransferQueue::Count() const
{
    QMutexLocker locker(&m_lock);
    return int(m_entries.size());
}

bool CTransferQueue::Contains(const QString& path) const
{
    QMutexLocker locker(&m_lock);
    return m_entries.contains(path);
}

bool CTransferQueue::Add(const QString& path)
{
    const QString name = NameKey(path);
    if (name.isEmpty())
        return false;
    int index = 0;
    {
        QMutexLocker locker(&m_lock);
        // Two entries with the same name would land on the same place on the device.
        if (m_names.contains(name))
            return false;
        m_names.insert(name);
        index = int(m_entries.size());
        m_entries.append(path);
    }
    // Emitted outside the lock so that a receiver may call back into the queue.
    Q_EMIT EntryAdded(path, index);
    return true;
}

bool CTransferQueue::Remove(const QString& path)
{
    int index = -1;
    {
        QMutexLocker locker(&m_lock);
        index = int(m_entries.indexOf(path));
        if (index < 0)
            return false;
        m_entries.removeAt(index);
        m_names.remove(NameKey(path));
    }
    Q_EMIT EntryRemoved(path, index);
    return true;
}
