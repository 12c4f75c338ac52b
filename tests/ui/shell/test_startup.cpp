/*
 * Runs CHarborlinkApp inside the test process and checks what start-up leaves behind: whether a
 * prompt or main window exists, the Finished signal and its code, ExitInstance's result, and the
 * lock file in a per-test runtime folder. Start returns null when InitInstance refuses, so every
 * test first verifies it got an app. LockIsFree probes the lock without waiting, which shows
 * whether the app still holds it. laterStartHandsItsPathsOver launches the real program named by
 * an environment variable, with the same home and runtime folders, so that both instances meet the
 * same lock.
 */
#include "HarborlinkApp.h"
#include "MainFrame.h"
#include "SeamRecorder.h"
#include "ShellFixture.h"
#include "TempHome.h"
#include "TestFiles.h"
#include "dialogs/GetPasswordDlg.h"
#include "protocol/SyncSession.h"

#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The start-up of the program inside the test process: the prompt, the window, the end, and
// the instance lock, with later starts made by the real program.
class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void noStoredPasswordOpensTheWindow_data();
    void noStoredPasswordOpensTheWindow();
    void refusedPromptEndsTheProgram_data();
    void refusedPromptEndsTheProgram();
    void signalWhileABoxIsOpenAtThePrompt();
    void rightPasswordOpensTheWindow();
    void commandLinePathsAreQueued();
    void laterStartHandsItsPathsOver_data();
    void laterStartHandsItsPathsOver();
    void closingTheWindowEnds_data();
    void closingTheWindowEnds();

private:
    // The app gets a loopback link from ShellFixture and the per-test runtime folder, which is
    // where LockIsFree looks for the lock.
    std::unique_ptr<CHarborlinkApp> Start(const QStringList& arguments = {});
    bool LockIsFree() const;

    CTempHome m_home;
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QTemporaryDir> m_files;
};

void TestStartup::init()
{
    ShellFixture::StorePassword({});
    // Replacing the pointers deletes the previous temporary folders, so each test gets fresh
    // runtime and file folders and no lock is left from an earlier run.
    m_runtime = std::make_unique<QTemporaryDir>();
    m_files = std::make_unique<QTemporaryDir>();
}

std::unique_ptr<CHarborlinkApp> TestStartup::Start(const QStringList& arguments)
{
    auto app = std::make_unique<CHarborlinkApp>(ShellFixture::LoopbackLink(), m_runtime->path());
    if (!app->InitInstance(arguments))
        return nullptr;
    return app;
}

bool TestStartup::LockIsFree() const
{
    QLockFile lock(m_runtime->filePath(u"Satchel.lock"_s));
    // tryLock(0) answers at once. The QLockFile destructor unlocks, so the probe never keeps the
    // lock.
    return lock.tryLock(0);
}

void TestStartup::noStoredPasswordOpensTheWindow_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("first run") << QString();
    // A null string and an empty string must both count as no saved password.
    QTest::newRow("password removed") << u""_s;
}

void TestStartup::noStoredPasswordOpensTheWindow()
{
    QFETCH(QString, stored);
    ShellFixture::StorePassword(stored);
    auto app = Start();
    QVERIFY(app);
    QVERIFY(!app->Prompt());
    QVERIFY(app->MainFrame());
    QVERIFY(app->MainFrame()->isVisible());
    QCOMPARE(app->Passwords().GetActivePassword(), QString());
    // The lock stays held while the instance runs.
    QVERIFY(!LockIsFree());
}

void TestStartup::refusedPromptEndsTheProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Quit") << u"Quit"_s;
    QTest::newRow("Esc") << u"Esc"_s;
    QTest::newRow("close box") << u"close"_s;
    QTest::newRow("termination signal") << u"signal"_s;
}

// One wrong try comes first, so the program must still end cleanly after a refused attempt. Each
// way out emits Finished once with code 0, never opens the window, and releases the lock after
// ExitInstance.
void TestStartup::refusedPromptEndsTheProgram()
{
    QFETCH(QString, how);
    ShellFixture::StorePassword(u"Secret"_s);
    CSeamRecorder seam;
    auto app = Start();
    QVERIFY(app);
    QSignalSpy finished(app.get(), &CHarborlinkApp::Finished);
    CGetPasswordDlg* prompt = app->Prompt();
    QVERIFY(prompt);
    QVERIFY(QTest::qWaitForWindowExposed(prompt));
    QVERIFY(!app->MainFrame());
    prompt->findChild<QLineEdit*>(u"password"_s)->setText(u"wrong"_s);
    QTest::mouseClick(prompt->findChild<QPushButton*>(u"ok"_s), Qt::LeftButton);
    QCOMPARE(seam.Texts(), QStringList{u"Password is invalid."_s});

    if (how == u"Quit")
        QTest::mouseClick(prompt->findChild<QPushButton*>(u"quit"_s), Qt::LeftButton);
    else if (how == u"Esc")
        QTest::keyClick(prompt, Qt::Key_Escape);
    else if (how == u"close")
        prompt->close();
    else
        app->Terminate();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), 0);
    QVERIFY(!app->MainFrame());
    QCOMPARE(app->ExitInstance(), 0);
    QVERIFY(LockIsFree());
}

// The real message box runs a loop of its own inside the prompt's; a termination signal then
// still ends the program, the box first.
void TestStartup::signalWhileABoxIsOpenAtThePrompt()
{
    ShellFixture::StorePassword(u"Secret"_s);
    auto app = Start();
    QVERIFY(app && app->Prompt());
    QSignalSpy finished(app.get(), &CHarborlinkApp::Finished);
    QString box;
    // Posted before the click, this runs inside the message box's own loop. WaitForModal finds the
    // box, and Terminate is called while it is open.
    QTimer::singleShot(0, this, [&box, &app] {
        if (QWidget* modal = ShellFixture::WaitForModal()) {
            box = QString::fromLatin1(modal->metaObject()->className());
            app->Terminate();
        }
    });
    app->Prompt()->findChild<QLineEdit*>(u"password"_s)->setText(u"wrong"_s);
    QTest::mouseClick(app->Prompt()->findChild<QPushButton*>(u"ok"_s), Qt::LeftButton);
    QCOMPARE(box, u"QMessageBox"_s);
    QCOMPARE(finished.size(), 1);
    // No modal widget remains, so Terminate also closed the box.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!app->MainFrame());
    QCOMPARE(app->ExitInstance(), 0);
    QVERIFY(LockIsFree());
}

void TestStartup::rightPasswordOpensTheWindow()
{
    ShellFixture::StorePassword(u"Secret"_s);
    CSeamRecorder seam;
    auto app = Start();
    QVERIFY(app && app->Prompt());
    // keyClicks sends real key events, so the text arrives the way typing would.
    QTest::keyClicks(app->Prompt()->findChild<QLineEdit*>(u"password"_s), u"Secret"_s);
    QTest::keyClick(app->Prompt()->findChild<QLineEdit*>(u"password"_s), Qt::Key_Return);
    QVERIFY(app->MainFrame());
    QVERIFY(app->MainFrame()->isVisible());
    // The window's first showing makes the stored password the one the link sends.
    QCOMPARE(app->Passwords().GetActivePassword(), u"Secret"_s);
    QVERIFY(seam.messages.isEmpty());
}

void TestStartup::commandLinePathsAreQueued()
{
    const QString file = TestFiles::Write(m_files->filePath(u"report.txt"_s), "report");
    QDir().mkpath(m_files->filePath(u"trip"_s));
    // Relative arguments resolve against this folder. The working directory is not restored
    // afterwards.
    QDir::setCurrent(m_files->path());
    auto app =
        Start({u"report.txt"_s, u"missing.txt"_s, u"file://"_s + m_files->filePath(u"trip"_s)});
    QVERIFY(app);
    // Of the three arguments, "missing.txt" is dropped and the file URL becomes a local path,
    // which leaves two entries in argument order.
    QCOMPARE(app->Session()->Queue().Entries(), (QStringList{file, m_files->filePath(u"trip"_s)}));
}

void TestStartup::laterStartHandsItsPathsOver_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("while the window shows") << QString();
    QTest::newRow("while the prompt waits") << u"Secret"_s;
}

// A later start of the real program hands its path to this one and ends at once; at the
// prompt, the path waits for the right password.
void TestStartup::laterStartHandsItsPathsOver()
{
    QFETCH(QString, stored);
    ShellFixture::StorePassword(stored);
    const QString file = TestFiles::Write(m_files->filePath(u"notes.txt"_s), "notes");
    auto app = Start();
    QVERIFY(app);
    // Another window has the focus when the later start comes.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    QProcess later;
    later.setProcessEnvironment(ShellFixture::ProgramEnvironment(m_home.Path(), m_runtime->path()));
    later.start(qEnvironmentVariable("SATCHEL_PROGRAM"), {file});
    QVERIFY(later.waitForStarted(10000));
    // Waiting serves this instance's events, so that it can answer the hand-over.
    QTRY_COMPARE_WITH_TIMEOUT(later.state(), QProcess::NotRunning, 15000);
    QCOMPARE(later.exitStatus(), QProcess::NormalExit);
    QCOMPARE(later.exitCode(), 0);
    QCOMPARE(later.readAllStandardError(), QByteArray());

    // The running instance comes forward: its window, or its prompt while it asks.
    QWidget* front = stored.isEmpty() ? static_cast<QWidget*>(app->MainFrame()) : app->Prompt();
    QTRY_VERIFY(front->isActiveWindow());

    if (!stored.isEmpty()) {
        QVERIFY(!app->MainFrame());
        QVERIFY(app->Prompt()->isVisible());
        app->Prompt()->findChild<QLineEdit*>(u"password"_s)->setText(stored);
        QTest::mouseClick(app->Prompt()->findChild<QPushButton*>(u"ok"_s), Qt::LeftButton);
        QVERIFY(app->MainFrame());
    }
    // QTRY is needed because the handed-over path may only reach the queue on a later event.
    QTRY_COMPARE(app->Session()->Queue().Entries(), QStringList{file});
}

void TestStartup::closingTheWindowEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << u"close"_s;
    QTest::newRow("termination signal") << u"signal"_s;
}

// A path given at start-up must still be in the queue saved under the home folder after the window
// closes or Terminate is called, with Finished emitted once, ExitInstance returning 0 and the lock
// released.
void TestStartup::closingTheWindowEnds()
{
    QFETCH(QString, how);
    const QString file = TestFiles::Write(m_files->filePath(u"kept.txt"_s), "kept");
    auto app = Start({file});
    QVERIFY(app && app->MainFrame());
    QSignalSpy finished(app.get(), &CHarborlinkApp::Finished);
    if (how == u"close")
        app->MainFrame()->close();
    else
        app->Terminate();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(app->ExitInstance(), 0);
    QVERIFY(!app->MainFrame());
    QVERIFY(LockIsFree());
    // The queue outlives the run.
    QCOMPARE(ShellFixture::SavedQueue(m_home.Path()), QStringList{file});
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
