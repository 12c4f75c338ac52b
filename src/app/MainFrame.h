#pragma once

#include <QKeySequence>
#include <QList>
#include <QMainWindow>

class CDesktopView;
class CiPhoneView;
class CSyncBottomView;
class IPaneCommands;
class QSplitter;

// The program's only top-level window: the desktop pane over the device pane in a splitter,
// the bottom bar's place under them, the menu and the keys. It routes the pane commands to the
// active pane, and takes the keys that are bound to commands without a handler away from
// every control inside it.
class CMainFrame final : public QMainWindow
{
    Q_OBJECT
public:
    // shared: the handling of the pane commands that both panes forward to.
    explicit CMainFrame(IPaneCommands& shared, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Row 0: the desktop pane ("Files ready for transfer").
    CDesktopView* GetDesktopPane() const { return m_desktopPane; }
    // Row 1: the device pane ("Files present on iPhone").
    CiPhoneView* GetDevicePane() const { return m_devicePane; }
    // The bottom bar under the splitter: its "Add" is the desktop pane's Add, its import the
    // device pane's, and it shows the device pane's status.
    CSyncBottomView* GetBottomBar() const { return m_bottomBar; }
    QSplitter* Splitter() const { return m_splitter; }

    // The pane that the menu's commands go to: the one that has or last had the focus.
    IPaneCommands& ActivePane() const;
    int ActivePaneIndex() const { return m_activePane; }

    // The keys bound to commands that have no handler: they do nothing, and no control in the
    // window ever sees them.
    static QList<QKeySequence> ConsumedKeys();

Q_SIGNALS:
    // The window was closed (close box, Alt+F4, File > Exit, a termination signal).
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenu();
    void CreateKeys();
    void ActivatePane(int index);
    void OnFocusChanged(QWidget* now);

    QSplitter* m_splitter;
    CDesktopView* m_desktopPane;
    CiPhoneView* m_devicePane;
    CSyncBottomView* m_bottomBar;
    int m_activePane = 0;
    QList<QKeySequence> m_consumed;
    QMetaObject::Connection m_focusWatch;
};
