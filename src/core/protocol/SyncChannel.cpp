#include "SyncChannel.h"

#include "link/Socket.h"
#include "protocol/Codec.h"
#include "protocol/CommandWords.h"
#include "protocol/DesktopNotifier.h"
#include "protocol/DeviceNotifier.h"
#include "protocol/SizeText.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr double kProgressScale = 300.0;
constexpr double kSmallestProgressStep = 1.0;

// Closes the descriptor it holds when it goes out of scope.
class FileDescriptor final
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool IsValid() const { return m_fd >= 0; }
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Opens a regular file for reading and returns its size through size. Non-blocking, so that a
// FIFO or a device put in the queue cannot hang the sending thread inside open(); anything but
// a regular file is treated as unreadable.
int OpenForReading(const QString& path, qint64* size)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    *size = qint64(st.st_size);
    return fd;
}

// Reads until n bytes arrived or the file ends; the count read, or -1 on a read error.
qint64 ReadFully(int fd, char* buffer, qint64 n)
{
    qint64 got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, buffer + got, size_t(n - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

bool WriteFully(int fd, const char* buffer, qint64 n)
{
    qint64 done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd, buffer + done, size_t(n - done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        done += w;
    }
    return true;
}

// One message out and its two-byte acknowledgement back. The acknowledgement's bytes are not
// judged, only that both arrived: a peer that closed or went silent ends the exchange.
bool SendAndAwaitAck(const CSocket& socket, QByteArrayView message)
{
    if (socket.Send(message) != message.size())
        return false;
    std::array<char, Wire::kAckSize> ack;
    return socket.ReceiveExactly(ack.data(), Wire::kAckSize) == Wire::kAckSize;
}

// The body being received. It is written into an unnamed file in the destination folder that
// gets its name only once complete, so no moment (not even a crash) shows half a file under the
// final name, and an earlier file is never spoilt. Linking the unnamed file in costs no more than
// creating it under its name did; a temporary name and a rename cost a folder of small files
// noticeably more. Where the file system has no unnamed files, a temporary name beside the file
// is used instead. Everything happens relative to the held folder and nothing follows a link:
// a link planted under the final name is replaced, never written through.
class PartFile final
{
public:
    // folder: the folder that receives the file (not owned, -1 for none); name: the file's
    // name in it.
    PartFile(int folder, const QByteArray& name) : m_folder(folder), m_target(name)
    {
        if (m_folder < 0 || m_target.isEmpty())
            return;
        m_fd = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd < 0)
            m_fd = OpenTemporaryName();
    }
    ~PartFile() { Discard(); }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // A failed write gives the file up at once (on a full disk that frees the space again).
    void Write(const char* data, qint64 n)
    {
        if (m_fd >= 0 && !WriteFully(m_fd, data, n))
            Discard();
    }

    bool Commit()
    {
        if (m_fd < 0)
            return false;
        // No fsync here, as with other copying tools: forcing every file to the disk cost
        // milliseconds a file, ten times the wire time of a folder of small files.
        bool done = false;
        if (m_path.isEmpty()) {
            // The unnamed file takes the final name if it is free; otherwise it is named
            // beside it first and renamed over what is there.
            done = LinkAs(m_target);
            if (!done && errno == EEXIST) {
                for (int attempt = 0; attempt < 16 && m_path.isEmpty(); ++attempt) {
                    const QByteArray name = TemporaryName();
                    if (LinkAs(name))
                        m_path = name;
                    else if (errno != EEXIST)
                        break;
                }
            }
        }
        if (!done && !m_path.isEmpty())
            done = ::renameat(m_folder, m_path.constData(), m_folder, m_target.constData()) == 0;
        if (done)
            m_path.clear();
        if (::close(std::exchange(m_fd, -1)) != 0 && done) {
            // The bytes may not all have reached the file: do not leave it looking whole.
            ::unlinkat(m_folder, m_target.constData(), 0);
            done = false;
        }
        if (!done)
            Discard();
        return done;
    }

    void Discard()
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
        if (!m_path.isEmpty())
            ::unlinkat(m_folder, m_path.constData(), 0);
        m_path.clear();
    }

private:
    static QByteArray TemporaryName()
    {
        return ".satchel-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
               ".part";
    }

    int OpenTemporaryName()
    {
        for (int attempt = 0; attempt < 16; ++attempt) {
            m_path = TemporaryName();
            const int fd = ::openat(m_folder, m_path.constData(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd >= 0)
                return fd;
            if (errno != EEXIST)
                break;
        }
        m_path.clear();
        return -1;
    }

    // Gives the unnamed file a name in the folder; fails with EEXIST if the name is taken.
    bool LinkAs(const QByteArray& name) const
    {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        return ::linkat(AT_FDCWD, self.constData(), m_folder, name.constData(),
                        AT_SYMLINK_FOLLOW) == 0;
    }

    int m_folder;
    QByteArray m_target;
    QByteArray m_path;
    int m_fd = -1;
};

} // namespace

CSyncChannel::CSyncChannel(IDesktopNotifier* desktop) : m_desktop(desktop) {}

Outcome CSyncChannel::SendFile(const CSocket& socket, const QString& localPath,
                               const QString& deviceName)
{
    // The size announced is measured on the descriptor that is then read, so that what the
    // device is told and what it gets come from the same file.
    qint64 size = -1;
    FileDescriptor file(OpenForReading(localPath, &size));
    const bool readable = file.IsValid() && size <= Wire::kLargestFileSize;

    if (!SendAndAwaitAck(socket, Codec::ToWireName(deviceName, Wire::kMaxNameBytes)))
        return Outcome::kFailed;
    // "-1" tells the device that no body follows, which keeps both sides in step.
    if (!SendAndAwaitAck(socket, FormatSizeText(readable ? size : -1)))
        return Outcome::kFailed;
    if (!readable)
        return Outcome::kRefused;

    const double increment = kProgressScale / m_chunkCount;
    std::array<char, Wire::kChunkSize> buffer;
    for (qint64 remaining = size; remaining > 0;) {
        const qint64 length = std::min<qint64>(remaining, Wire::kChunkSize);
        // A file that shrank since it was measured cannot fill what was announced; padding or
        // waiting for it would deliver something other than the file.
        if (ReadFully(file.Get(), buffer.data(), length) != length)
            return Outcome::kUnreadable;
        if (!SendAndAwaitAck(socket, QByteArrayView(buffer.data(), length)))
            return Outcome::kFailed;
        if (length == Wire::kChunkSize) {
            const bool cancel = m_cancel.exchange(false);
            if (!SendAndAwaitAck(socket, cancel ? Wire::kCancel : Wire::kContinue))
                return Outcome::kFailed;
            if (cancel)
                return Outcome::kCancelled;
        }
        remaining -= length;
        m_bytesDone += length;
        AddProgress(increment);
    }
    return Outcome::kDone;
}

Outcome CSyncChannel::ReceiveFile(const CSocket& socket, const QString& localPath)
{
    const QFileInfo target(localPath);
    FileDescriptor folder(localPath.isEmpty() ? -1
                                              : ::open(QFile::encodeName(target.path()).constData(),
                                                       O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return ReceiveFileAt(socket, folder.Get(), target.fileName());
}

Outcome CSyncChannel::ReceiveFileAt(const CSocket& socket, int folder, const QString& name)
{
    std::array<char, Wire::kSizeTextSize> sizeText;
    const qint64 got = socket.Receive(sizeText.data(), Wire::kSizeTextSize);
    if (got <= 0 || socket.Send(Wire::kOk) != Wire::kOk.size())
        return Outcome::kFailed;
    const QByteArrayView text(sizeText.data(), got);
    const std::optional<qint32> size = ParseSizeText(text);
    // Past any other size that cannot be taken, where the body ends is unknown: reading on
    // would take body bytes for messages.
    if (!size)
        return AnnouncesNoBody(text) ? Outcome::kRefused : Outcome::kFailed;

    // When the destination cannot be written, the body is still read and acknowledged in
    // full and thrown away, so the exchange stays in step with the device.
    PartFile part(folder, QFile::encodeName(name));
    std::array<char, Wire::kChunkSize> buffer;
    for (qint64 remaining = *size; remaining > 0;) {
        const qint64 length = std::min<qint64>(remaining, Wire::kChunkSize);
        if (socket.ReceiveExactly(buffer.data(), length) != length ||
            socket.Send(Wire::kOk) != Wire::kOk.size())
            return Outcome::kFailed;
        part.Write(buffer.data(), length);
        remaining -= length;
        AddReceived(length);
    }
    return part.Commit() ? Outcome::kDone : Outcome::kRefused;
}

double CSyncChannel::ChunkCount(const QString& localPath)
{
    qint64 size = -1;
    FileDescriptor file(OpenForReading(localPath, &size));
    if (!file.IsValid())
        size = -1;
    return double(size) / double(Wire::kChunkSize);
}

void CSyncChannel::SetChunkCount(double chunkCount)
{
    m_chunkCount = chunkCount;
    m_pendingProgress = 0.0;
    m_bytesDone = 0;
    m_bytesTotal = chunkCount > 0 ? qint64(std::llround(chunkCount * Wire::kChunkSize)) : 0;
    {
        std::lock_guard lock(m_entryLock);
        m_bytesEntry = m_entry;
    }
    if (IDesktopNotifier* desktop = m_desktop.load(); desktop && !m_bytesEntry.isEmpty())
        desktop->OnEntryBytes(m_bytesEntry, 0, m_bytesTotal);
}

void CSyncChannel::ResetProgress()
{
    m_pendingProgress = 0.0;
    NotifyProgress(0.0);
}

void CSyncChannel::AddProgress(double step)
{
    // The window cannot draw less than a unit of the scale, and every notification makes the
    // link wait for the window: steps are added up until they make a whole unit. What the
    // wire carries is never held back for it.
    m_pendingProgress += step;
    if (m_pendingProgress >= kSmallestProgressStep) {
        if (IDesktopNotifier* desktop = m_desktop.load(); desktop && !m_bytesEntry.isEmpty())
            desktop->OnEntryBytes(m_bytesEntry, m_bytesDone, m_bytesTotal);
        NotifyProgress(m_pendingProgress);
        m_pendingProgress = 0.0;
    }
}

void CSyncChannel::BeginEntry(const QString& queuePath)
{
    std::lock_guard lock(m_entryLock);
    m_entry = queuePath;
    m_cancel.store(false);
}

void CSyncChannel::EndEntry()
{
    std::lock_guard lock(m_entryLock);
    m_entry.clear();
    m_cancel.store(false);
}

void CSyncChannel::CancelEntry(const QString& queuePath)
{
    // Under the same lock as Begin/EndEntry, so a cancel cannot land on the entry that
    // follows the one it was meant for.
    std::lock_guard lock(m_entryLock);
    if (!m_entry.isEmpty() && queuePath == m_entry)
        m_cancel.store(true);
}

void CSyncChannel::BeginReceiving()
{
    m_pendingReceived = 0;
    m_lastReceivedNotice = {};
}

void CSyncChannel::EndReceiving()
{
    IDeviceNotifier* device = m_device.load();
    if (device && m_pendingReceived > 0)
        device->OnBytesReceived(m_pendingReceived);
    m_pendingReceived = 0;
}

void CSyncChannel::AddReceived(qint64 bytes)
{
    // Every notice costs the UI thread an event; a handful a second is all a person can read.
    constexpr auto kNoticeInterval = std::chrono::milliseconds(250);
    m_pendingReceived += bytes;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastReceivedNotice < kNoticeInterval)
        return;
    m_lastReceivedNotice = now;
    if (IDeviceNotifier* device = m_device.load())
        device->OnBytesReceived(m_pendingReceived);
    m_pendingReceived = 0;
}

void CSyncChannel::NotifyProgress(double step)
{
    if (IDesktopNotifier* desktop = m_desktop.load())
        desktop->OnTransferProgress(step);
}
