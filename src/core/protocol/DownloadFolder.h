#pragma once

#include <QString>
#include <QStringList>

// The folder the user chose for a download, held open for the whole download so that every
// sub-folder and file is reached relative to it, one component at a time, never following a
// symbolic link: whatever the device names and whatever is planted in the folder meanwhile,
// nothing is written outside it.
class CDownloadFolder final
{
public:
    explicit CDownloadFolder(const QString& path);
    ~CDownloadFolder();
    Q_DISABLE_COPY_MOVE(CDownloadFolder)

    bool IsOpen() const { return m_fd >= 0; }
    // Opens the folder that components name below the held one, creating what is missing; a
    // descriptor the caller closes, or -1 when the way is blocked (a link, a file, no right).
    int OpenFolder(const QStringList& components) const;
    // The same, but the descriptor stays owned here and open for the next call: the files of
    // a folder arrive one after another, and opening the way again for each one cost more
    // system calls than writing the file. Valid until the next call; -1 when blocked.
    int HeldFolder(const QStringList& components);

private:
    int m_fd = -1;
    QStringList m_heldComponents;
    int m_heldFd = -1;
};
