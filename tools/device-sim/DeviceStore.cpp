#include "DeviceStore.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>

namespace {

// Longest listing message the desktop reads in one go.
constexpr qsizetype kLongestEntry = 200;

constexpr QDir::Filters kEverything =
    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

} // namespace

CDeviceStore::CDeviceStore(QString root) : m_root(std::move(root))
{
    QDir().mkpath(m_root);
}

const QList<QByteArray>& CDeviceStore::Categories()
{
    static const QList<QByteArray> words{"Documents", "Video",  "Music",  "Images",
                                         "Email",     "Others", "Folders"};
    return words;
}

QList<QByteArray> CDeviceStore::ListEntries() const
{
    const std::lock_guard guard(m_lock);
    QList<QByteArray> entries;
    for (const QByteArray& category : Categories()) {
        const QDir folder(m_root + u'/' + QString::fromLatin1(category));
        for (const QString& name : folder.entryList(kEverything, QDir::Name)) {
            const QByteArray entry = category + '/' + name.toLatin1();
            if (entry.size() <= kLongestEntry)
                entries.append(entry);
        }
    }
    return entries;
}

std::optional<QString> CDeviceStore::LocalPath(QByteArrayView devicePath) const
{
    const QList<QByteArray> parts = devicePath.toByteArray().split('/');
    if (parts.size() < 2 || !Categories().contains(parts.first()))
        return std::nullopt;
    QString path = m_root;
    for (const QByteArray& part : parts) {
        if (part.isEmpty() || part == "." || part == ".." || part.contains('\0'))
            return std::nullopt;
        path += u'/' + QString::fromLatin1(part);
    }
    return path;
}

bool CDeviceStore::MakeFolder(QByteArrayView devicePath)
{
    const auto path = LocalPath(devicePath);
    const std::lock_guard guard(m_lock);
    return path && QDir().mkpath(*path);
}

std::unique_ptr<CArrivingFile> CDeviceStore::BeginFile(QByteArrayView devicePath) const
{
    // A file below the top level of its category is never listed by itself (a listing names
    // only the top level), so a new one is written in place: moving every file of a folder in
    // from elsewhere cost more than its bytes.
    if (devicePath.count('/') >= 2) {
        if (const auto path = LocalPath(devicePath)) {
            auto file = std::make_unique<CArrivingFile>(*path);
            if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                file->SetInPlace();
                return file;
            }
            file->SetCommitted(); // not ours: leave it be
        }
    }
    // Elsewhere, a plain file under a fresh name out of every category folder (an unnamed
    // temporary file would cost the file system an orphan entry and a link for every file).
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto file = std::make_unique<CArrivingFile>(
            m_root + QStringLiteral("/.arriving-") +
            QString::number(QRandomGenerator::global()->generate64(), 16));
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file;
        file->SetCommitted(); // not ours: leave it be
    }
    return nullptr;
}

bool CDeviceStore::CommitFile(CArrivingFile& file, QByteArrayView devicePath)
{
    const auto path = LocalPath(devicePath);
    if (!path)
        return false;
    const std::lock_guard guard(m_lock);
    file.close();
    if (file.IsInPlace()) {
        file.SetCommitted();
        return true;
    }
    const QByteArray from = QFile::encodeName(file.fileName());
    const QByteArray to = QFile::encodeName(*path);
    // rename() replaces a file already there in one step and refuses a folder; the folders on
    // the way are made only when missing, which spares every file a look at them.
    bool renamed = ::rename(from.constData(), to.constData()) == 0;
    if (!renamed && errno == ENOENT && QDir().mkpath(QFileInfo(*path).absolutePath()))
        renamed = ::rename(from.constData(), to.constData()) == 0;
    if (renamed)
        file.SetCommitted();
    return renamed;
}

QList<CDeviceStore::Item> CDeviceStore::Tree(QByteArrayView devicePath) const
{
    QList<Item> items;
    const auto path = LocalPath(devicePath);
    if (!path)
        return items;
    const std::lock_guard guard(m_lock);
    const QFileInfo info(*path);
    if (info.isDir())
        AddTree(*path, devicePath.toByteArray(), &items);
    else if (info.isFile())
        items.append({false, devicePath.toByteArray(), *path});
    return items;
}

void CDeviceStore::AddTree(const QString& localPath, const QByteArray& devicePath,
                           QList<Item>* out) const
{
    out->append({true, devicePath, localPath});
    const QDir folder(localPath);
    const auto entries = [&](QDir::Filters kind) {
        return folder.entryInfoList(kind | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                    QDir::Name);
    };
    for (const QFileInfo& file : entries(QDir::Files))
        out->append({false, devicePath + '/' + file.fileName().toLatin1(), file.filePath()});
    // A link to a folder elsewhere would carry the download out of the store.
    for (const QFileInfo& sub : entries(QDir::Dirs | QDir::NoSymLinks))
        AddTree(sub.filePath(), devicePath + '/' + sub.fileName().toLatin1(), out);
}

bool CDeviceStore::Delete(QByteArrayView devicePath)
{
    const auto path = LocalPath(devicePath);
    if (!path)
        return false;
    const std::lock_guard guard(m_lock);
    const QFileInfo info(*path);
    if (info.isDir() && !info.isSymLink())
        return QDir(*path).removeRecursively();
    if (info.exists() || info.isSymLink())
        return QFile::remove(*path);
    return false;
}
