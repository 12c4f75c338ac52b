#pragma once

#include "InstanceGuard.h"
#include "ShellCommands.h"
#include "dialogs/GetPasswordDlg.h"
#include "link/LinkConfig.h"
#include "store/PasswordStore.h"

#include <QObject>
#include <QPointer>
#include <memory>

class CLinkNotices;
class CMainFrame;
class CSyncSession;

// The program from start to end: one instance per user session, the password prompt when a
// password is stored, the main window with the link behind it, and the orderly end (queue
// saved, every link thread joined, the instance released).
class CHarborlinkApp final : public QObject
{
    Q_OBJECT
public:
    // runtimeFolder: where the instance lock lives; empty means the user's runtime folder.
    explicit CHarborlinkApp(const CLinkConfig& config = {}, const QString& runtimeFolder = {});
    ~CHarborlinkApp() override;
    Q_DISABLE_COPY_MOVE(CHarborlinkApp)

    // Start-up up to the prompt, or up to the main window when no password is stored. False
    // when the process is to end at once with ExitCode() (another instance took the paths, or
    // there is no instance lock to be had). arguments: the paths given on the command line.
    bool InitInstance(const QStringList& arguments);
    // The end, once Finished() was emitted: saves the queue, stops the link and joins its
    // threads, closes the window and releases the instance. Returns the exit code.
    int ExitInstance();
    int ExitCode() const { return m_exitCode; }

    // A termination signal: ends through the same road as closing the window, also at the
    // prompt and while a dialog is open.
    void Terminate();

    CMainFrame* MainFrame() const { return m_frame.get(); }
    CGetPasswordDlg* Prompt() const { return m_prompt; }
    CSyncSession* Session() const { return m_session.get(); }
    CPasswordStore& Passwords() { return m_passwords; }

Q_SIGNALS:
    // The program is done (the prompt was refused, or the window closed): the caller leaves its
    // event loop and calls ExitInstance().
    void Finished(int exitCode);

private:
    void OnPromptFinished(int result);
    void CreateMainWindow();
    void OnHandOver(const QStringList& paths);
    void Finish(int exitCode);

    const CLinkConfig m_config;
    CInstanceGuard m_guard;
    CPasswordStore m_passwords;
    CShellCommands m_commands;
    QPointer<CGetPasswordDlg> m_prompt;
    std::unique_ptr<CMainFrame> m_frame;
    QPointer<CLinkNotices> m_notices;
    std::unique_ptr<CSyncSession> m_session;
    // Paths waiting for the main window: from the command line, or handed over at the prompt.
    QStringList m_pendingPaths;
    bool m_finished = false;
    int m_exitCode = 0;
};
