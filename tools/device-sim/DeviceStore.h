#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

// A body being received, under a name of its own in the store's root until CommitFile moves it
// into place; removed if it never is.
class CArrivingFile final : public QFile
{
public:
    using QFile::QFile;
    ~CArrivingFile() override
    {
        if (!m_committed)
            remove();
    }
    Q_DISABLE_COPY_MOVE(CArrivingFile)

    void SetCommitted() { m_committed = true; }
    // Written under its own name already: committing only keeps it.
    void SetInPlace() { m_inPlace = true; }
    bool IsInPlace() const { return m_inPlace; }

private:
    bool m_committed = false;
    bool m_inPlace = false;
};

// The device's own files: one folder per category under a root folder. Wire paths are 8-bit
// text ("Documents/report.docx") read as Latin-1, so that every byte stands for one character
// of the local name and back. A wire path is only ever mapped inside the root: it must start
// with a category word and may not hold empty, "." or ".." parts.
//
// Both channel threads use the store at once (a listing on the back-channel while a file
// arrives on the command channel); one lock keeps each change whole.
class CDeviceStore final
{
public:
    struct Item
    {
        bool folder = false;
        QByteArray devicePath;
        QString localPath;
    };

    explicit CDeviceStore(QString root);
    Q_DISABLE_COPY_MOVE(CDeviceStore)

    static const QList<QByteArray>& Categories();

    // "<Category>/<name>" for the entries of every category folder, in category order and by
    // name within a category; names too long for a listing message are left out.
    QList<QByteArray> ListEntries() const;

    // The local path of a wire path, or nothing when it would leave its category folder.
    std::optional<QString> LocalPath(QByteArrayView devicePath) const;

    bool MakeFolder(QByteArrayView devicePath);

    // An empty file to write the arriving body of devicePath into, where no listing shows it
    // while partial. CommitFile puts it at its wire path, replacing a file; a file not
    // committed is removed.
    std::unique_ptr<CArrivingFile> BeginFile(QByteArrayView devicePath) const;
    bool CommitFile(CArrivingFile& file, QByteArrayView devicePath);

    // The item at a wire path with, for a folder, everything under it: the folder first, then
    // its files, then its sub-folders in the same way, each level by name. Empty when missing.
    QList<Item> Tree(QByteArrayView devicePath) const;

    bool Delete(QByteArrayView devicePath);

private:
    void AddTree(const QString& localPath, const QByteArray& devicePath, QList<Item>* out) const;

    QString m_root;
    mutable std::mutex m_lock;
};
