#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <memory>

// One path's size as counted: a file's length, or the sum of every file below a folder.
struct CCountedSize
{
    QString path;
    quint64 bytes = 0;
    bool folder = false;
    bool exists = false;
};

// Finds the sizes of queue entries off the window's thread: a file is looked up (never opened,
// so a FIFO or a device cannot block anything), a folder walked without following links.
// Results come back on the counter's thread in batches. Destruction stops every walk and
// joins its threads.
class CSizeCounter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CSizeCounter)
public:
    explicit CSizeCounter(QObject* parent = nullptr);
    ~CSizeCounter() override;

    void Count(const QStringList& paths);
    // Ends every walk at its next entry and waits for the threads.
    void Stop();

    // The sum of the sizes below folder; links are neither counted nor followed. Gives up with
    // what it has when stop is set.
    static quint64 FolderBytes(const QString& folder, const std::atomic<bool>& stop);

Q_SIGNALS:
    void Counted(const QList<CCountedSize>& sizes);

private:
    void Post(QList<CCountedSize> sizes);

    std::shared_ptr<std::atomic<bool>> m_stop;
    QThreadPool m_pool;
};
