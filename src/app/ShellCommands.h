#pragma once

#include "views/PaneCommands.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class CDesktopView;
class CPasswordStore;
class CSyncSession;

// The handling of the pane commands that both panes share, and the one road by which paths
// join the desktop queue from outside a pane (the command line, a later start's hand-over).
class CShellCommands final : public IPaneCommands
{
public:
    explicit CShellCommands(CPasswordStore& passwords);

    // The session whose queue paths join, the window that owns the dialogs, and the desktop
    // pane through which paths join (it refuses what cannot be sent, in one box).
    void Attach(CSyncSession* session, QWidget* owner, CDesktopView* desktop = nullptr);

    // Queues every path that exists (one line on standard error for each that does not) and
    // starts a queue pass, as a drop does.
    void QueuePaths(const QStringList& paths);

    void OnAddFiles() override;
    void OnSetPassword() override;
    void OnUserGuide() override;

    // Where the user guide is looked for: beside the program.
    static QString UserGuidePath();

private:
    CPasswordStore& m_passwords;
    CSyncSession* m_session = nullptr;
    QPointer<QWidget> m_owner;
    QPointer<CDesktopView> m_desktop;
};
