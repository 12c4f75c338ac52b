#include "ShellCommands.h"

#include "PathArguments.h"
#include "UserGuide.h"
#include "UserSeam.h"
#include "dialogs/SetPasswordCommand.h"
#include "protocol/SyncSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

CShellCommands::CShellCommands(CPasswordStore& passwords) : m_passwords(passwords) {}

void CShellCommands::Attach(CSyncSession* session, QWidget* owner)
{
    m_session = session;
    m_owner = owner;
}

void CShellCommands::QueuePaths(const QStringList& paths)
{
    if (!m_session)
        return;
    for (const QString& path : CPathArguments::Existing(paths))
        m_session->Queue().Add(path);
    m_session->StartTransfer();
}

void CShellCommands::OnAddFiles()
{
    // A cancelled dialog still starts a pass, which finds nothing new to do.
    QueuePaths(IUserSeam::Current().ChooseFiles(m_owner, QStringLiteral("Add")));
}

void CShellCommands::OnSetPassword()
{
    RunSetPassword(m_passwords, m_owner);
}

void CShellCommands::OnUserGuide()
{
    // A missing guide opens nothing and says nothing.
    // Beside the program in the build tree, in the shared data folder once installed.
    const QString guide = UserGuide::Find(QCoreApplication::applicationDirPath());
    if (!guide.isEmpty())
        IUserSeam::Current().OpenDocument(guide);
}

QString CShellCommands::UserGuidePath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("Satchel-UserGuide.pdf"));
}
