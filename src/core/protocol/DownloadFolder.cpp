/*
 * Holds a descriptor of the download root and opens sub-folders relative to it. Each component is
 * created with mkdirat and opened with O_NOFOLLOW, so a symbolic link at any component makes the
 * open fail. HeldFolder() keeps the last opened folder and its components, so files in one folder
 * reuse it; the object closes both descriptors.
 */
#include "DownloadFolder.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CDownloadFolder::CDownloadFolder(const QString& path)
    : m_fd(path.isEmpty()
               ? -1
               : ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

CDownloadFolder::~CDownloadFolder()
{
    if (m_heldFd >= 0)
        ::close(m_heldFd);
    if (m_fd >= 0)
        ::close(m_fd);
}

int CDownloadFolder::OpenFolder(const QStringList& components) const
{
    if (m_fd < 0)
        return -1;
    // A duplicate, so closing each step's descriptor never closes m_fd; with no components the
    // caller gets this duplicate and must close it.
    int current = ::dup(m_fd);
    for (const QString& component : components) {
        if (current < 0)
            return -1;
        const QByteArray name = QFile::encodeName(component);
        // An existing entry is accepted here; the openat below then fails if it is not a folder.
        if (::mkdirat(current, name.constData(), 0777) != 0 && errno != EEXIST) {
            ::close(current);
            return -1;
        }
        const int next =
            ::openat(current, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(current);
        current = next;
    }
    return current;
}

int CDownloadFolder::HeldFolder(const QStringList& components)
{
    if (m_heldFd >= 0 && components == m_heldComponents)
        return m_heldFd;
    if (m_heldFd >= 0)
        ::close(m_heldFd);
    // On failure m_heldFd is -1 but the components are still recorded, so the next identical call
    // tries again.
    m_heldFd = OpenFolder(components);
    m_heldComponents = components;
    return m_heldFd;
}
