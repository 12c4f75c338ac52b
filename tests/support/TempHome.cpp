/*
 * Saves HOME and both XDG variables, makes .config and .local/share inside a fresh temporary
 * folder, and points the variables there. The destructor puts the saved values back.
 */
#include "TempHome.h"

#include <QDir>
#include <QtGlobal>

CTempHome::CTempHome()
    : m_oldHome(qgetenv("HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME")),
      m_oldData(qgetenv("XDG_DATA_HOME"))
{
    QDir(m_dir.path()).mkpath(QStringLiteral(".config"));
    QDir(m_dir.path()).mkpath(QStringLiteral(".local/share"));
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/.local/share")));
}

CTempHome::~CTempHome()
{
    qputenv("HOME", m_oldHome);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    qputenv("XDG_DATA_HOME", m_oldData);
}

QString CTempHome::Documents() const
{
    return m_dir.path() + QStringLiteral("/Documents");
}
