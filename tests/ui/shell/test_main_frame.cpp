/*
 * Runs the real program's application object inside the test process and drives its main window
 * with keys, clicks and menu actions. A CSeamRecorder is installed before the application starts,
 * so every message box, file dialog and opened document is recorded and answered instead of shown.
 * One application and one frame serve every test function; init clears the recorder's message,
 * file-dialog and document records and makes the desktop pane active, and tests that add files
 * remove them from the session queue again. Modal dialogs are caught by a zero-delay timer armed
 * before the triggering key or click, which runs inside the dialog's own event loop, notes the
 * dialog and closes it.
 */
#include "HarborlinkApp.h"
#include "MainFrame.h"
#include "NoCommands.h"
#include "SeamRecorder.h"
#include "ShellCommands.h"
#include "ShellFixture.h"
#include "TempHome.h"
#include "TestFiles.h"
#include "controls/ColorButton.h"
#include "protocol/SyncSession.h"
#include "views/DesktopView.h"
#include "views/SyncBottomView.h"
#include "views/iPhoneView.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Counts the key presses that reach a widget.
class CKeyCounter final : public QObject
{
public:
    // Modifier keys are left out, so one Ctrl+C, for example, counts as one press.
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The modifier keys themselves come first as presses of their own.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt)
                ++presses;
        }
        // Returning false lets the event through; the filter only counts.
        return false;
    }
};

} // namespace

// The main window of the real program (started in the test process with no stored password):
// its geometry, menu, keys and the routing of commands to the active pane.
class TestMainFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void geometry();
    void menu_data();
    void menu();
    void unhandledKeysReachNoControl_data();
    void unhandledKeysReachNoControl();
    void f6MovesBetweenThePanes();
    void addGoesToTheDesktopQueueFromEitherPane_data();
    void addGoesToTheDesktopQueueFromEitherPane();
    void replacedNamesAreToldOnce();
    void setPasswordFromEitherPane_data();
    void setPasswordFromEitherPane();
    void userGuide_data();
    void userGuide();
    void aboutBox();
    void bottomBarAddAndEmail();
    void bottomBarImportAndStatus();
    void destroyedWithTheFocusInside();

private:
    void ActivatePane(int index);

    CTempHome m_home;
    QTemporaryDir m_runtime;
    QTemporaryDir m_files;
    // Created first so that it is installed before the application can show anything.
    std::unique_ptr<CSeamRecorder> m_seam;
    std::unique_ptr<CHarborlinkApp> m_app;
    // Owned by m_app; valid from initTestCase until ExitInstance.
    CMainFrame* m_frame = nullptr;
};

void TestMainFrame::initTestCase()
{
    // The recorder must exist before InitInstance so any box shown during start-up is recorded,
    // not displayed.
    m_seam = std::make_unique<CSeamRecorder>();
    m_app = std::make_unique<CHarborlinkApp>(ShellFixture::LoopbackLink(), m_runtime.path());
    QVERIFY(m_app->InitInstance({}));
    m_frame = m_app->MainFrame();
    QVERIFY(m_frame);
    // The key tests send to the frame and need its window active.
    QVERIFY(QTest::qWaitForWindowActive(m_frame));
}

void TestMainFrame::cleanupTestCase()
{
    // Runs once, after all tests, since every test shares the same application.
    m_app->ExitInstance();
}

void TestMainFrame::init()
{
    m_seam->messages.clear();
    m_seam->fileDialogs = 0;
    m_seam->documentsOpened.clear();
    // A dialog that was open may have left another window active.
    m_frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frame));
    // Tests such as f6MovesBetweenThePanes assume the desktop pane is active at their start.
    ActivatePane(0);
}

void TestMainFrame::ActivatePane(int index)
{
    // The cast gives the conditional one pointer type, since the two pane getters return different
    // types.
    QWidget* pane =
        index == 0 ? static_cast<QWidget*>(m_frame->GetDesktopPane()) : m_frame->GetDevicePane();
    QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(pane->width() / 2, pane->height() / 2));
    // Polled, because the click's activation may land only after further events are processed.
    QTRY_COMPARE(m_frame->ActivePaneIndex(), index);
}

void TestMainFrame::geometry()
{
    QCOMPARE(m_frame->windowTitle(), u"Harborlink"_s);
    QCOMPARE(m_frame->size(), QSize(800, 566));
    m_frame->resize(640, 400);
    // Resizing below 800 by 566 is refused, while a larger size (1000 by 700) is accepted.
    QCOMPARE(m_frame->size(), QSize(800, 566));
    m_frame->resize(1000, 700);
    QCOMPARE(m_frame->size(), QSize(1000, 700));
    // Restores the default size so the following checks and tests see the usual layout.
    m_frame->resize(800, 566);

    // Desktop pane over device pane; the first keeps its ideal height of 200.
    QSplitter* splitter = m_frame->Splitter();
    QCOMPARE(splitter->orientation(), Qt::Vertical);
    QCOMPARE(splitter->count(), 2);
    QCOMPARE(splitter->widget(0), m_frame->GetDesktopPane());
    QCOMPARE(splitter->widget(1), m_frame->GetDevicePane());
    // Polled, since the splitter sizes settle only after layout runs.
    QTRY_COMPARE(splitter->sizes().first(), 200);
    // The bottom bar spans the window under the splitter.
    QWidget* bar = m_frame->GetBottomBar();
    QCOMPARE(bar->width(), m_frame->centralWidget()->width());
    // The bar's bottom pixel row is the last row of the central widget, so nothing lies below it.
    QCOMPARE(bar->geometry().bottom(), m_frame->centralWidget()->height() - 1);
    QVERIFY(bar->geometry().top() > splitter->geometry().bottom());
    // No tool bar, no status bar.
    QVERIFY(m_frame->findChildren<QToolBar*>().isEmpty());
    QVERIFY(m_frame->findChildren<QStatusBar*>().isEmpty());
}

void TestMainFrame::menu_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Add") << u"&File"_s << u"&Add"_s << QKeySequence(u"Ctrl+D"_s);
    QTest::newRow("Set Password") << u"&File"_s << u"Set &Password"_s << QKeySequence(u"Ctrl+P"_s);
    QTest::newRow("Exit") << u"&File"_s << u"E&xit"_s << QKeySequence();
    QTest::newRow("About") << u"&Help"_s << u"&About Satchel..."_s << QKeySequence();
    QTest::newRow("User Guide") << u"&Help"_s << u"&User Guide..."_s << QKeySequence();
}

void TestMainFrame::menu()
{
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QKeySequence, keys);
    QAction* found = nullptr;
    // Menu and item texts are compared with their & mnemonics; if an item appears twice the last
    // match wins.
    for (QAction* top : m_frame->menuBar()->actions()) {
        if (top->text() != menu || !top->menu())
            continue;
        for (QAction* action : top->menu()->actions())
            if (action->text() == item)
                found = action;
    }
    QVERIFY2(found, qPrintable(item));
    // Items without a shortcut must have an empty key sequence, not just any.
    QCOMPARE(found->shortcut(), keys);
}

void TestMainFrame::unhandledKeysReachNoControl_data()
{
    QTest::addColumn<QKeySequence>("keys");
    for (const QKeySequence& keys : CMainFrame::ConsumedKeys())
        QTest::newRow(qPrintable(keys.toString())) << keys;
    // Keypad Enter carries the keypad modifier, a different combination from plain Enter, so it
    // gets a row of its own.
    QTest::newRow("keypad Enter") << QKeySequence(Qt::KeypadModifier | Qt::Key_Enter);
}

// A line edit inside a pane would take every one of these keys for itself (copy, paste, undo,
// Enter); the window's bindings take them first, and they do nothing.
void TestMainFrame::unhandledKeysReachNoControl()
{
    QFETCH(QKeySequence, keys);
    // Parented to the desktop pane and placed in its layout so it can be shown and take the focus.
    auto* probe = new QLineEdit(u"typed"_s, m_frame->GetDesktopPane());
    m_frame->GetDesktopPane()->layout()->addWidget(probe);
    probe->show();
    probe->setFocus();
    // With all the text selected, a copy, cut, paste or typed key would change the text or the
    // clipboard.
    probe->selectAll();
    QTRY_COMPARE(QApplication::focusWidget(), probe);
    // A known clipboard value shows whether a copy or cut reached the line edit.
    QApplication::clipboard()->setText(u"clipboard"_s);
    CKeyCounter counter;
    probe->installEventFilter(&counter);
    bool entered = false;
    connect(probe, &QLineEdit::returnPressed, this, [&entered] { entered = true; });

    // Only the first combination of the sequence is clicked.
    const QKeyCombination key = keys[0];
    QTest::keyClick(probe, key.key(), key.keyboardModifiers());
    // Gives any queued handling of the key time to run before the checks.
    QTest::qWait(50);

    QCOMPARE(counter.presses, 0);
    QCOMPARE(probe->text(), u"typed"_s);
    QVERIFY(!entered);
    QCOMPARE(QApplication::clipboard()->text(), u"clipboard"_s);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_seam->fileDialogs, 0);
    // Deleting the widget also takes it out of the pane's layout, so later rows start without it.
    delete probe;
}

void TestMainFrame::f6MovesBetweenThePanes()
{
    QCOMPARE(m_frame->ActivePaneIndex(), 0);
    // With two panes F6 and Shift+F6 both alternate, so each press toggles the index and moves the
    // focus.
    QTest::keyClick(m_frame, Qt::Key_F6);
    QCOMPARE(m_frame->ActivePaneIndex(), 1);
    QVERIFY(m_frame->GetDevicePane()->hasFocus());
    QTest::keyClick(m_frame, Qt::Key_F6);
    QCOMPARE(m_frame->ActivePaneIndex(), 0);
    QVERIFY(m_frame->GetDesktopPane()->hasFocus());
    QTest::keyClick(m_frame, Qt::Key_F6, Qt::ShiftModifier);
    QCOMPARE(m_frame->ActivePaneIndex(), 1);
    QTest::keyClick(m_frame, Qt::Key_F6, Qt::ShiftModifier);
    QCOMPARE(m_frame->ActivePaneIndex(), 0);
}

void TestMainFrame::addGoesToTheDesktopQueueFromEitherPane_data()
{
    QTest::addColumn<int>("presses");
    QTest::newRow("desktop pane") << 0;
    QTest::newRow("after F6: device pane") << 1;
}

void TestMainFrame::addGoesToTheDesktopQueueFromEitherPane()
{
    QFETCH(int, presses);
    // The number of F6 presses equals the index of the pane that is then active.
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(m_frame, Qt::Key_F6);
    QCOMPARE(m_frame->ActivePaneIndex(), presses);
    const QString file =
        TestFiles::Write(m_files.filePath(u"added-%1.txt"_s.arg(presses)), "added");
    m_seam->filesToChoose = {file};
    // Ctrl+D opens the file dialog, which the recorder answers with filesToChoose.
    QTest::keyClick(m_frame, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(m_seam->fileDialogs, 1);
    QVERIFY(m_app->Session()->Queue().Contains(file));
    // Emptied again so the shared session's queue does not carry into later tests.
    m_app->Session()->RemoveQueued(file);
}

void TestMainFrame::replacedNamesAreToldOnce()
{
    // Several files added at once whose names the device cannot hold: one box tells of all.
    const QStringList files = {
        TestFiles::Write(m_files.filePath(u"\u65e5\u672c.txt"_s), "a"),
        TestFiles::Write(m_files.filePath(u"plain.txt"_s), "b"),
        TestFiles::Write(m_files.filePath(u"\u03a9\u03bc\u03ad\u03b3\u03b1.pdf"_s), "c")};
    m_seam->filesToChoose = files;
    QTest::keyClick(m_frame, Qt::Key_D, Qt::ControlModifier);
    // Waits for the box, then waits a little more to make sure no second box follows.
    QTRY_COMPARE(m_seam->messages.size(), 1);
    QTest::qWait(50);
    QCOMPARE(m_seam->messages.size(), 1);
    const CSeamRecorder::Message& box = m_seam->messages.first();
    QCOMPARE(box.title, u"Satchel"_s);
    QCOMPARE(box.icon, IUserSeam::Icon::Information);
    // Each character the device cannot hold becomes one underscore: a two-character stem gives __
    // and a five-character stem gives _____; the replacements follow a blank line, one per line.
    QVERIFY2(box.text.endsWith(u"\n\n\u65e5\u672c.txt \u2192 __.txt\n"
                               u"\u03a9\u03bc\u03ad\u03b3\u03b1.pdf \u2192 _____.pdf"_s),
             qPrintable(box.text));
    for (const QString& file : files)
        m_app->Session()->RemoveQueued(file);
}

void TestMainFrame::setPasswordFromEitherPane_data()
{
    QTest::addColumn<int>("pane");
    QTest::newRow("desktop pane") << 0;
    QTest::newRow("device pane") << 1;
}

void TestMainFrame::setPasswordFromEitherPane()
{
    QFETCH(int, pane);
    ActivatePane(pane);
    QString shown;
    // Armed before the key: the dialog runs its own event loop, the zero-delay timer fires inside
    // it, notes the dialog's class and closes it so keyClick can return.
    QTimer::singleShot(0, this, [&shown] {
        if (QWidget* modal = ShellFixture::WaitForModal()) {
            shown = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    QTest::keyClick(m_frame, Qt::Key_P, Qt::ControlModifier);
    // The same dialog class is expected whichever pane was active.
    QCOMPARE(shown, u"CSetPasswordNoOldDlg"_s);
}

void TestMainFrame::userGuide_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("missing guide: nothing") << false;
    QTest::newRow("guide opened") << true;
}

void TestMainFrame::userGuide()
{
    QFETCH(bool, present);
    const QString guide = CShellCommands::UserGuidePath();
    // The guide must be absent at first, or the missing row would not test the missing case.
    QVERIFY(!QFileInfo::exists(guide));
    if (present)
        TestFiles::Write(guide, "%PDF-1.4");
    for (int pane : {0, 1}) {
        ActivatePane(pane);
        // Called on the active pane directly, once per pane.
        m_frame->ActivePane().OnUserGuide();
    }
    // Removed before the comparison, since a failing QCOMPARE returns at once and would leave the
    // file for the next row.
    if (present)
        QFile::remove(guide);
    // One opened document per pane when present; none, and no message, when missing.
    QCOMPARE(m_seam->documentsOpened, present ? (QStringList{guide, guide}) : QStringList());
    QVERIFY(m_seam->messages.isEmpty());
}

void TestMainFrame::aboutBox()
{
    QStringList texts;
    QString title;
    QTimer::singleShot(0, this, [&texts, &title] {
        if (QWidget* modal = ShellFixture::WaitForModal()) {
            title = modal->windowTitle();
            // Only labels with text count; empty ones are left out.
            for (QLabel* label : modal->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts.append(label->text());
            modal->close();
        }
    });
    QAction* about = nullptr;
    for (QAction* top : m_frame->menuBar()->actions())
        if (top->menu())
            for (QAction* action : top->menu()->actions())
                if (action->text() == u"&About Satchel...")
                    about = action;
    QVERIFY(about);
    // Triggered directly, without opening the menu.
    about->trigger();
    QCOMPARE(title, u"About Satchel"_s);
    // Exactly two labels with text, the first being the version line.
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.first(), u"Satchel Version 2.0"_s);
}

// The bar's "Add" is the desktop pane's Add, from whichever pane is active; its "Email" opens
// the composer over the window.
void TestMainFrame::bottomBarAddAndEmail()
{
    // The device pane is made active to show that the bar's Add still fills the desktop queue.
    ActivatePane(1);
    const QString file = TestFiles::Write(m_files.filePath(u"from-the-bar.txt"_s), "bar");
    m_seam->filesToChoose = {file};
    QTest::mouseClick(m_frame->GetBottomBar()->AddButton(), Qt::LeftButton);
    QCOMPARE(m_seam->fileDialogs, 1);
    QVERIFY(m_app->Session()->Queue().Contains(file));
    m_app->Session()->RemoveQueued(file);

    QString shown;
    QWidget* parent = nullptr;
    QTimer::singleShot(0, this, [&shown, &parent] {
        if (QWidget* modal = ShellFixture::WaitForModal()) {
            shown = QString::fromLatin1(modal->metaObject()->className());
            // The parent is noted to check that the composer is shown over the main window.
            parent = modal->parentWidget();
            modal->close();
        }
    });
    QTest::mouseClick(m_frame->GetBottomBar()->EmailButton(), Qt::LeftButton);
    QCOMPARE(shown, u"CEmailDlg"_s);
    QCOMPARE(parent, m_frame);
}

// The bar's "Import Address Book" is the device pane's import; the pane's status and busy
// mark show on the bar.
void TestMainFrame::bottomBarImportAndStatus()
{
    CSyncBottomView& bar = *m_frame->GetBottomBar();
    QTest::mouseClick(bar.ImportButton(), Qt::LeftButton);
    // With no device connected, Import shows only this box; init cleared earlier messages, so it
    // is the only one.
    QCOMPARE(m_seam->Texts(), QStringList{u"Satchel on the device is not connected.\nOpen Satchel "
                                          u"on the device to perform import."_s});
    // Nothing reaches the save dialog when the device is not connected.
    QCOMPARE(m_seam->saveDialogs.size(), 0);

    CiPhoneView& pane = *m_frame->GetDevicePane();
    // The pane's signals are emitted directly; the bar must mirror both the text and the busy
    // mark, and clear them again.
    Q_EMIT pane.StatusTextChanged(u"Downloading \"x.txt\""_s);
    Q_EMIT pane.BusyChanged(true);
    QCOMPARE(bar.StatusText(), u"Downloading \"x.txt\""_s);
    QVERIFY(bar.IsBusy());
    Q_EMIT pane.StatusTextChanged(QString());
    Q_EMIT pane.BusyChanged(false);
    QCOMPARE(bar.StatusText(), QString());
    QVERIFY(!bar.IsBusy());
}

void TestMainFrame::destroyedWithTheFocusInside()
{
    // The focus leaves a control inside while the window's widgets are destroyed, after the
    // frame's own part is gone: the frame must no longer hear of it (a call into a destroyed
    // object, which the sanitizer run reports).
    CNoCommands none;
    // A separate frame with no commands, so destroying it leaves the shared application's frame in
    // place.
    auto frame = std::make_unique<CMainFrame>(none);
    frame->show();
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    frame->GetDevicePane()->setFocus();
    // The focus may land on the pane itself or on a control inside it, depending on the platform.
    QTRY_VERIFY(frame->GetDevicePane()->isAncestorOf(QApplication::focusWidget()) ||
                frame->GetDevicePane()->hasFocus());
    frame.reset();
    // After destruction the focus is either gone or inside the shared frame, never on a widget of
    // the destroyed one.
    QVERIFY(QApplication::focusWidget() == nullptr ||
            m_frame->isAncestorOf(QApplication::focusWidget()));
}

// QTEST_MAIN provides the QApplication that the widgets and the clipboard need.
QTEST_MAIN(TestMainFrame)
#include "test_main_frame.moc"
