/*
 * Runs the program from start to end. InitInstance claims the single instance, then shows the
 * password prompt or builds the main window at once. CreateMainWindow wires the session, notices,
 * panes and commands, then restores the queue and starts the link. Paths from the command line or
 * from later starts wait in m_pendingPaths until a session exists. Finish marks the end once and
 * emits Finished, and ExitInstance then takes everything down in order.
 */
#include "HarborlinkApp.h"

#include "MainFrame.h"
#include "PathArguments.h"
#include "UserSeam.h"
#include "dialogs/EmailDlg.h"
#include "dialogs/GetPasswordDlg.h"
#include "protocol/SyncSession.h"
#include "views/DesktopView.h"
#include "views/LinkNotices.h"
#include "views/SyncBottomView.h"
#include "views/iPhoneView.h"

#include <QApplication>
#include <cstdio>
#include <utility>

// m_passwords is declared before m_commands, so the store exists when the commands are built from
// it.
CHarborlinkApp::CHarborlinkApp(const CLinkConfig& config, const QString& runtimeFolder)
    : m_config(config), m_guard(runtimeFolder), m_commands(m_passwords)
{
    connect(&m_guard, &CInstanceGuard::HandOverReceived, this, &CHarborlinkApp::OnHandOver);
}

CHarborlinkApp::~CHarborlinkApp()
{
    // A second call finds the session and frame already reset and only releases the guard again.
    ExitInstance();
}

bool CHarborlinkApp::InitInstance(const QStringList& arguments)
{
    // Paths are checked here, in the process that was given them, so that a start that hands
    // them over still names the missing ones on its own standard error.
    const QStringList paths = CPathArguments::Existing(CPathArguments::Absolute(arguments));
    switch (m_guard.Claim(paths)) {
    case CInstanceGuard::Outcome::First:
        break;
    // Another instance took the paths: this process ends with code 0. A failed claim prints one
    // line and ends with 1.
    case CInstanceGuard::Outcome::HandedOver:
        m_exitCode = 0;
        return false;
    case CInstanceGuard::Outcome::Failed: {
        const QByteArray line =
            QStringLiteral("satchel: %1\n").arg(m_guard.ErrorText()).toLocal8Bit();
        std::fputs(line.constData(), stderr);
        m_exitCode = 1;
        return false;
    }
    }
    m_pendingPaths = paths;

    // No stored password means no prompt: the window is built at once.
    if (CPasswordStore::GetStoredPassword().isEmpty()) {
        CreateMainWindow();
        return true;
    }
    // Shown without an event loop of its own, so that hand-overs and termination signals are
    // still served while the prompt waits.
    m_prompt = new CGetPasswordDlg;
    // Closing must not delete the dialog; OnPromptFinished schedules its deletion instead.
    m_prompt->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(m_prompt, &QDialog::finished, this, &CHarborlinkApp::OnPromptFinished);
    m_prompt->open();
    return true;
}

void CHarborlinkApp::OnPromptFinished(int result)
{
    if (m_prompt)
        m_prompt->deleteLater();
    // Once the program is finishing, a late prompt result must not build the main window.
    if (m_finished)
        return;
    if (result != QDialog::Accepted) {
        Finish(0);
        return;
    }
    CreateMainWindow();
}

void CHarborlinkApp::CreateMainWindow()
{
    // The frame comes first because the notices are parented to it, and the session takes the
    // notices.
    m_frame = std::make_unique<CMainFrame>(m_commands);
    connect(m_frame.get(), &CMainFrame::Closed, this, [this] { Finish(0); });
    m_notices = new CLinkNotices(IUserSeam::Forwarder(), m_frame.get());
    m_session = std::make_unique<CSyncSession>(m_config, m_passwords, m_notices);
    m_session->SetDeviceNotifier(m_notices);
    CDesktopView* desktop = m_frame->GetDesktopPane();
    desktop->Attach(m_session.get());
    connect(m_notices, &CLinkNotices::TransferProgress, desktop, &CDesktopView::OnTransferProgress);
    connect(m_notices, &CLinkNotices::EntryBytes, desktop, &CDesktopView::OnEntryBytes);
    connect(m_notices, &CLinkNotices::QueuePassEnded, desktop, &CDesktopView::OnQueuePassEnded);
    connect(desktop, &CDesktopView::TransferTextChanged, m_frame->GetBottomBar(),
            &CSyncBottomView::SetTransferText);
    m_frame->GetDevicePane()->Attach(m_session.get(), m_notices);
    m_commands.Attach(m_session.get(), m_frame.get(), desktop);
    connect(m_frame->GetBottomBar(), &CSyncBottomView::EmailClicked, this, [this] {
        CEmailDlg composer(CEmailDlg::SessionOutbox(*m_session), m_frame.get());
        composer.exec();
    });
    // The stored password becomes active before the queue is restored and the link starts.
    m_passwords.SetActivePassword(CPasswordStore::GetStoredPassword());
    m_session->RestoreQueue();
    m_session->StartLink();
    m_frame->show();
    m_frame->GetDesktopPane()->setFocus(Qt::OtherFocusReason);
    // std::exchange empties the pending list, so each path is queued only once.
    if (!m_pendingPaths.isEmpty())
        m_commands.QueuePaths(std::exchange(m_pendingPaths, {}));
}

void CHarborlinkApp::OnHandOver(const QStringList& paths)
{
    // The frame if it exists, otherwise the prompt, which may already be gone.
    QWidget* front = m_frame ? static_cast<QWidget*>(m_frame.get()) : m_prompt.data();
    if (front) {
        if (front->isMinimized())
            front->showNormal();
        front->raise();
        front->activateWindow();
    }
    // Without a session (still at the prompt), paths wait for CreateMainWindow.
    if (m_session)
        m_commands.QueuePaths(paths);
    else
        m_pendingPaths += paths;
}

void CHarborlinkApp::Terminate()
{
    // Dialogs first, the innermost on top: each one's own loop ends as the calls unwind.
    QWidget* last = nullptr;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        // A modal widget that stays active after close would repeat forever, so the loop stops.
        if (modal == last)
            break;
        last = modal;
        modal->close();
    }
    if (m_prompt && m_prompt->isVisible())
        m_prompt->reject();
    if (m_frame)
        m_frame->close();
    // Finish ignores repeat calls, so the window's Closed signal may already have ended the
    // program.
    Finish(0);
}

void CHarborlinkApp::Finish(int exitCode)
{
    if (m_finished)
        return;
    m_finished = true;
    m_exitCode = exitCode;
    // No later start can hand paths to an instance that is ending; it waits for the lock.
    m_guard.StopListening();
    Q_EMIT Finished(exitCode);
}

int CHarborlinkApp::ExitInstance()
{
    // Notices are detached and the panes and commands let go of the session before it is
    // destroyed; the queue is saved while the session still exists.
    if (m_session) {
        if (m_notices)
            m_notices->Detach();
        if (m_frame)
            m_frame->GetDevicePane()->Attach(nullptr, nullptr);
        m_session->SaveQueue();
        m_commands.Attach(nullptr, nullptr);
        if (m_frame)
            m_frame->GetDesktopPane()->Attach(nullptr);
        m_session.reset();
    }
    if (m_frame) {
        m_frame->hide();
        m_frame.reset();
    }
    delete m_prompt;
    // Releasing the lock lets a later start become the instance.
    m_guard.Release();
    return m_exitCode;
}
