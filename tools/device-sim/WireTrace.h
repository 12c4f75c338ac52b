#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <mutex>

// Appends one line per wire message to a file, so that a test can check the order of the
// messages on each channel after the fact:
//
//   <channel> <dir> <escaped bytes>      cmd > UserPassword
//   <channel> <dir> <chunk N bytes>      back < <chunk 4096 bytes>
//
// channel is "cmd" or "back"; dir is ">" for desktop to device and "<" for device to desktop.
// Every line is flushed at once, so a reader never sees half of one. Both channel threads write
// here, hence the lock.
class CWireTrace final
{
public:
    CWireTrace() = default;
    Q_DISABLE_COPY_MOVE(CWireTrace)

    bool Open(const QString& path);

    void RecordMessage(QByteArrayView channel, char dir, QByteArrayView bytes);
    void RecordChunk(QByteArrayView channel, char dir, qint64 size);

private:
    void WriteLine(const QByteArray& line);

    std::mutex m_lock;
    QFile m_file;
};
