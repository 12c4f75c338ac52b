#pragma once

#include "link/Socket.h"

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// A slow network between a device and the desktop: every connection made to Port() is passed
// on to the target, each segment held back for the delay in either direction, so that every
// round trip costs two delays. The onward connection comes from sourceAddress, so that the
// desktop sees the device's own address.
class CDelayRelay final
{
public:
    CDelayRelay(const QByteArray& targetAddress, quint16 targetPort,
                std::chrono::milliseconds delay, const QByteArray& sourceAddress);
    // Closes every connection and joins every thread.
    ~CDelayRelay();
    Q_DISABLE_COPY_MOVE(CDelayRelay)

    quint16 Port() const { return m_listener.LocalPort(); }

private:
    void Accept();
    void Pump(std::shared_ptr<CSocket> from, std::shared_ptr<CSocket> to);

    const QByteArray m_targetAddress;
    const quint16 m_targetPort;
    const std::chrono::milliseconds m_delay;
    const QByteArray m_sourceAddress;
    CSocket m_listener;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock; // guards m_sockets and m_pumps
    std::list<std::shared_ptr<CSocket>> m_sockets;
    std::list<std::thread> m_pumps;
    std::thread m_acceptor;
};
