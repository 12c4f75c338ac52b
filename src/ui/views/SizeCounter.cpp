#include "SizeCounter.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMetaObject>

namespace {

// Files are answered in batches, so that ten thousand of them make a few updates of the list,
// not ten thousand.
constexpr int kBatch = 2000;

} // namespace

CSizeCounter::CSizeCounter(QObject* parent)
    : QObject(parent), m_stop(std::make_shared<std::atomic<bool>>(false))
{
    m_pool.setMaxThreadCount(2);
}

CSizeCounter::~CSizeCounter()
{
    Stop();
}

void CSizeCounter::Stop()
{
    m_stop->store(true);
    m_pool.clear();
    m_pool.waitForDone();
}

void CSizeCounter::Post(QList<CCountedSize> sizes)
{
    QMetaObject::invokeMethod(
        this, [this, sizes = std::move(sizes)] { Q_EMIT Counted(sizes); }, Qt::QueuedConnection);
}

void CSizeCounter::Count(const QStringList& paths)
{
    if (paths.isEmpty() || m_stop->load())
        return;
    const auto stop = m_stop;
    m_pool.start([this, paths, stop] {
        QList<CCountedSize> files;
        for (const QString& path : paths) {
            if (stop->load())
                return;
            const QFileInfo info(path);
            if (info.isDir()) {
                // Each folder on its own, so that a large tree holds up no file behind it.
                m_pool.start([this, path, stop] {
                    const quint64 bytes = FolderBytes(path, *stop);
                    if (!stop->load())
                        Post({{path, bytes, true, true}});
                });
                continue;
            }
            const bool regular = info.isFile();
            files.append({path, regular ? quint64(info.size()) : 0, false, info.exists()});
            if (files.size() >= kBatch)
                Post(std::exchange(files, {}));
        }
        if (!files.isEmpty())
            Post(std::move(files));
    });
}

quint64 CSizeCounter::FolderBytes(const QString& folder, const std::atomic<bool>& stop)
{
    quint64 total = 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext() && !stop.load()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // A link to a large tree (or to a folder above) would count what is not sent.
        if (info.isSymLink())
            continue;
        if (info.isFile())
            total += quint64(info.size());
    }
    return total;
}
