/*
 * Runs each piece of work on its own thread with a shared done flag that the thread sets after the
 * work returns. Start() joins finished threads under the lock before adding one. Close() marks the
 * set closed, takes the whole list under the lock and joins outside it.
 */
#include "WorkerSet.h"

bool CWorkerSet::Start(std::function<void()> work)
{
    std::lock_guard lock(m_lock);
    if (m_closed)
        return false;
    ReapLocked();
    // Shared because both the thread and the list entry read it, and the thread may finish before
    // push_back returns.
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_workers.push_back({std::thread([work = std::move(work), done] {
                             work();
                             done->store(true);
                         }),
                         done});
    return true;
}

void CWorkerSet::Close()
{
    std::list<CWorker> workers;
    {
        std::lock_guard lock(m_lock);
        m_closed = true;
        // Joining outside the lock lets Running() and refused Start() calls proceed while workers
        // finish.
        workers.swap(m_workers);
    }
    for (CWorker& worker : workers) {
        if (worker.thread.joinable())
            worker.thread.join();
    }
}

int CWorkerSet::Running() const
{
    std::lock_guard lock(m_lock);
    int running = 0;
    for (const CWorker& worker : m_workers)
        running += worker.done->load() ? 0 : 1;
    return running;
}

void CWorkerSet::ReapLocked()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->done->load()) {
            // Done is set as the work's last step, so this join waits only for the thread to exit.
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}
