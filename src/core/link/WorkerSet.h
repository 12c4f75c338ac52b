#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// The link's worker threads. Finished threads are joined when the next one starts; Close()
// refuses new ones and joins all. The caller wakes blocked workers (shuts their sockets down)
// before closing, so the join is bounded by the sockets' timeouts at worst.
class CWorkerSet final
{
public:
    CWorkerSet() = default;
    ~CWorkerSet() { Close(); }
    Q_DISABLE_COPY_MOVE(CWorkerSet)

    // False when the set is closed (nothing is started).
    bool Start(std::function<void()> work);
    void Close();
    int Running() const;

private:
    struct CWorker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void ReapLocked();

    mutable std::mutex m_lock;
    std::list<CWorker> m_workers;
    bool m_closed = false;
};
