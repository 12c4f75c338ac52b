/*
 * Generates the input files of the benches under the work folder's data directory, and reuses them
 * on later runs. It writes a single file of repeated pseudo-random megabyte blocks and a folder of
 * small files cut from one 64 KiB noise block, and can make hard-link copies of either. Each
 * generated item carries its size or count in its name, so a later run with the same options finds
 * it and skips the writing. The tree counts as made only once its .done marker exists. Noise uses
 * a fixed seed, so the same options give the same bytes on every run.
 */
#include "BenchFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <unistd.h>

namespace BenchFiles {

namespace {

QByteArray Noise(qint64 size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    // fillRange writes size / 4 32-bit words, so a size of 1 << 20 fills all 1,048,576 bytes with
    // 262,144 words.
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

} // namespace

QString BigFile(const QString& workDir, qint64 mib)
{
    const QString path = workDir + QStringLiteral("/data/big-%1.bin").arg(mib);
    // An existing file of exactly mib MiB is reused: for mib = 256 that is 256 << 20 = 268,435,456
    // bytes. A file of any other size is rewritten from the start.
    if (QFileInfo(path).size() == mib << 20)
        return path;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // One 1 MiB block is written mib times, so the file repeats the same megabyte.
    const QByteArray block = Noise(1 << 20, 7);
    for (qint64 i = 0; i < mib; ++i)
        file.write(block);
    return path;
}

QString Tree(const QString& workDir, int count)
{
    const QString folder = workDir + QStringLiteral("/data/tree-%1").arg(count);
    const QString done = folder + QStringLiteral(".done");
    // The marker is created only after every file was written in full. A tree left half-made by an
    // interrupted or failed run has no marker, so it is removed and rebuilt.
    if (QFileInfo::exists(done))
        return folder;
    Remove(folder);
    QDir().mkpath(folder);
    const QByteArray noise = Noise(64 << 10, 11);
    // 7919 is prime, so i * 7919 % count takes each value 0..count-1 once when count is not a
    // multiple of it; that value is then scaled onto 0..63 KiB. For count = 300, i = 1 gives 119,
    // and 1024 + 119 * 64512 / 299 = 26,699 bytes. qMax keeps a count of 1 from dividing by zero.
    for (int i = 0; i < count; ++i) {
        // 1 KiB to 64 KiB, every size class equally often, in a shuffled order.
        const qint64 size = 1024 + (qint64(i) * 7919 % count) * (63 << 10) / qMax(1, count - 1);
        // Names are zero-padded to five digits (f00000.dat upward), so they sort in creation
        // order.
        QFile file(folder + QStringLiteral("/f%1.dat").arg(i, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(noise.constData(), size) != size)
            return {};
    }
    QFile(done).open(QIODevice::WriteOnly);
    return folder;
}

qint64 TreeBytes(const QString& folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

bool SparseFile(const QString& path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(bytes);
}

bool LinkFile(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    // ::link adds a second directory entry for the same data, so no bytes are copied. It fails
    // when the two paths lie on different file systems or when to already exists.
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool LinkTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Replacing from's prefix with to keeps each entry's relative place in the copy.
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
            continue;
        }
        // Existing targets are kept, so a rerun over a partly linked tree only adds what is
        // missing.
        if (QFileInfo::exists(target))
            continue;
        if (!LinkFile(source, target))
            return false;
    }
    return true;
}

QList<QByteArray> ListingEntries(int count)
{
    static const char* const words[] = {"Documents", "Video",  "Music",  "Images",
                                        "Email",     "Others", "Folders"};
    static const char* const kinds[] = {".docx", ".mp4", ".mp3", ".jpg", ".mail", ".bin", ""};
    QList<QByteArray> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Entry i falls in category i % 7, so the seven categories get counts that differ by at
        // most one. The Folders entry carries no extension.
        const int c = i % 7;
        entries.append(QByteArray(words[c]) + "/Holiday item number " + QByteArray::number(i) +
                       kinds[c]);
    }
    return entries;
}

QString FreshFolder(const QString& workDir, const QString& name)
{
    const QString folder = workDir + u'/' + name;
    Remove(folder);
    QDir().mkpath(folder);
    return folder;
}

void Remove(const QString& path)
{
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace BenchFiles
