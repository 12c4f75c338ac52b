#pragma once

#include "DeviceConnection.h"

#include <memory>
#include <vector>

// Connection records keyed by the peer's address, in the order they were added. The list owns
// its records. Not locked itself: the link state that holds it guards it.
class CConnectionList final
{
public:
    CConnectionList() = default;
    Q_DISABLE_COPY_MOVE(CConnectionList)

    CDeviceConnection* Add(std::unique_ptr<CDeviceConnection> record);
    // The first record whose address equals address byte for byte; null when none.
    CDeviceConnection* FindByAddress(const QByteArray& address) const;
    // Removes and destroys the record with the same address as record.
    void RemoveByAddress(const CDeviceConnection* record);
    // Shuts down and destroys every record.
    void CloseAll();
    int Count() const { return int(m_records.size()); }

private:
    std::vector<std::unique_ptr<CDeviceConnection>> m_records;
};
