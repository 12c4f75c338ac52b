#include "MainFrame.h"

#include "AboutDlg.h"
#include "UserSeam.h"
#include "views/DesktopView.h"
#include "views/SyncBottomView.h"
#include "views/iPhoneView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 566;
constexpr int kDesktopPaneHeight = 200;

} // namespace

CMainFrame::CMainFrame(IPaneCommands& shared, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Satchel"));
    setWindowTitle(QStringLiteral("Harborlink"));
    resize(kWidth, kHeight);
    setMinimumSize(kWidth, kHeight);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_splitter = new QSplitter(Qt::Vertical, client);
    m_splitter->setChildrenCollapsible(false);
    m_desktopPane = new CDesktopView(shared);
    m_devicePane = new CiPhoneView(shared, IUserSeam::Forwarder());
    m_devicePane->setObjectName(QStringLiteral("devicePane"));
    m_splitter->addWidget(m_desktopPane);
    m_splitter->addWidget(m_devicePane);
    // The desktop pane keeps its ideal height; the device pane takes the rest.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({kDesktopPaneHeight, kHeight - kDesktopPaneHeight});
    layout->addWidget(m_splitter, 1);

    m_bottomBar = new CSyncBottomView(client);
    layout->addWidget(m_bottomBar);
    connect(m_bottomBar, &CSyncBottomView::AddClicked, this,
            [this] { m_desktopPane->OnAddFiles(); });
    // The import is the device pane's request; the pane tells the bar its status and busy mark.
    connect(m_bottomBar, &CSyncBottomView::ImportClicked, m_devicePane,
            &CiPhoneView::OnImportAddressBook);
    connect(m_devicePane, &CiPhoneView::StatusTextChanged, m_bottomBar,
            &CSyncBottomView::SetStatusText);
    connect(m_devicePane, &CiPhoneView::BusyChanged, m_bottomBar, &CSyncBottomView::SetBusy);
    setCentralWidget(client);

    CreateMenu();
    CreateKeys();
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame()
{
    // The focus moves while the widgets inside are destroyed, after this frame's own part is
    // gone: from here on, nothing of it may hear of the application's focus or events.
    disconnect(m_focusWatch);
    qApp->removeEventFilter(this);
}

void CMainFrame::CreateMenu()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* add = file->addAction(QStringLiteral("&Add"));
    add->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(add, &QAction::triggered, this, [this] { ActivePane().OnAddFiles(); });
    QAction* password = file->addAction(QStringLiteral("Set &Password"));
    password->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(password, &QAction::triggered, this, [this] { ActivePane().OnSetPassword(); });
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* about = help->addAction(QStringLiteral("&About Satchel..."));
    connect(about, &QAction::triggered, this, [this] {
        CAboutDlg dialog(this);
        dialog.exec();
    });
    QAction* guide = help->addAction(QStringLiteral("&User Guide..."));
    connect(guide, &QAction::triggered, this, [this] { ActivePane().OnUserGuide(); });
}

QList<QKeySequence> CMainFrame::ConsumedKeys()
{
    return {
        // Document open and save: the document holds nothing, so they have nothing to do.
        QKeySequence(Qt::CTRL | Qt::Key_O),
        QKeySequence(Qt::CTRL | Qt::Key_S),
        // Copy, cut, paste and undo, in both their spellings, and Enter: bound, not handled.
        QKeySequence(Qt::CTRL | Qt::Key_C),
        QKeySequence(Qt::CTRL | Qt::Key_Insert),
        QKeySequence(Qt::CTRL | Qt::Key_X),
        QKeySequence(Qt::SHIFT | Qt::Key_Delete),
        QKeySequence(Qt::CTRL | Qt::Key_V),
        QKeySequence(Qt::SHIFT | Qt::Key_Insert),
        QKeySequence(Qt::CTRL | Qt::Key_Z),
        QKeySequence(Qt::ALT | Qt::Key_Backspace),
        QKeySequence(Qt::Key_Return),
        QKeySequence(Qt::Key_Enter),
    };
}

void CMainFrame::CreateKeys()
{
    auto* next = new QAction(this);
    next->setShortcut(QKeySequence(Qt::Key_F6));
    connect(next, &QAction::triggered, this, [this] { ActivatePane((m_activePane + 1) % 2); });
    addAction(next);
    auto* previous = new QAction(this);
    previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    connect(previous, &QAction::triggered, this, [this] { ActivatePane((m_activePane + 1) % 2); });
    addAction(previous);

    m_consumed = ConsumedKeys();
    for (const QKeySequence& key : m_consumed) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        addAction(action);
    }
}

IPaneCommands& CMainFrame::ActivePane() const
{
    if (m_activePane == 1)
        return *m_devicePane;
    return *m_desktopPane;
}

void CMainFrame::ActivatePane(int index)
{
    m_activePane = index;
    QWidget* pane = index == 1 ? static_cast<QWidget*>(m_devicePane) : m_desktopPane;
    pane->setFocus(Qt::ShortcutFocusReason);
}

void CMainFrame::OnFocusChanged(QWidget* now)
{
    if (!now)
        return;
    if (m_devicePane->isAncestorOf(now) || now == m_devicePane)
        m_activePane = 1;
    else if (m_desktopPane->isAncestorOf(now) || now == m_desktopPane)
        m_activePane = 0;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A control that wants a key for itself (an edit's copy, a button's Enter) claims it before
    // the window's shortcuts see it. The window's bindings come first here, so the key is
    // refused to the control and the binding, which does nothing, takes it.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == this) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter on the keypad is the same Enter.
            const QKeySequence pressed(
                QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
            if (m_consumed.contains(pressed)) {
                event->ignore();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT Closed();
}
