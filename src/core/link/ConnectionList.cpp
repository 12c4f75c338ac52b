/*
 * Owns its records as unique pointers in a vector. Lookup and removal scan in insertion order by
 * address, so among equal addresses the first one added is found and removed.
 */
#include "ConnectionList.h"

#include <algorithm>

CDeviceConnection* CConnectionList::Add(std::unique_ptr<CDeviceConnection> record)
{
    m_records.push_back(std::move(record));
    // The pointer stays valid until the record is removed, because vector growth moves only the
    // unique pointers.
    return m_records.back().get();
}

CDeviceConnection* CConnectionList::FindByAddress(const QByteArray& address) const
{
    for (const auto& record : m_records) {
        if (record->address == address)
            return record.get();
    }
    return nullptr;
}

void CConnectionList::RemoveByAddress(const CDeviceConnection* record)
{
    if (!record)
        return;
    // Copied because record may be the very element erased below.
    const QByteArray address = record->address; // record dies below
    const auto it = std::find_if(m_records.begin(), m_records.end(),
                                 [&](const auto& r) { return r->address == address; });
    if (it != m_records.end())
        m_records.erase(it);
}

void CConnectionList::CloseAll()
{
    for (const auto& record : m_records) {
        // The shutdown wakes threads blocked on the socket; a thread holding its own share keeps
        // the descriptor.
        if (record->socket)
            record->socket->Shutdown();
    }
    m_records.clear();
}
