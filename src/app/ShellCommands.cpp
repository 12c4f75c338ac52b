#include "ShellCommands.h"

#include "PathArguments.h"
#include "UserGuide.h"
#include "UserSeam.h"
#include "dialogs/SetPasswordCommand.h"
#include "protocol/SyncSession.h"
#include "views/DesktopView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

CShellCommands::CShellCommands(CPasswordStore& passwords) : m_passwords(passwords) {}

void CShellCommands::Attach(CSyncSession* session, QWidget* owner, CDesktopView* desktop)
{
    m_session = session;
    m_owner = owner;
    m_desktop = desktop;
}

void CShellCommands::QueuePaths(const QStringList& paths)
{
    if (!m_session)
        return;
    const QStringList existing = CPathArguments::Existing(paths);
    if (m_desktop) {
        m_desktop->AddPaths(existing);
    } else {
        for (const QString& path : existing)
            m_session->Queue().Add(path);
    }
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
