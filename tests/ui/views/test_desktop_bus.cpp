#include "NoCommands.h"
#include "SeamRecorder.h"
#include "SideProgram.h"
#include "TempHome.h"
#include "TestFiles.h"
#include "controls/DesktopListCtrl.h"
#include "protocol/SyncSession.h"
#include "store/PasswordStore.h"
#include "views/DesktopView.h"
#include "views/PaneCommands.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The desktop's notification service and file manager, as far as the pane uses them.
class CFakeNotifications final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList shown;

public Q_SLOTS:
    uint Notify(const QString& app, uint, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int)
    {
        shown.append(app + u" | "_s + summary + u" | "_s + body);
        return uint(shown.size());
    }
};

class CFakeFileManager final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

} // namespace

// The pane and the desktop's session bus: one notification for a pass that ends while the
// window is not active, and "show in folder" through the file manager when one answers.
class TestDesktopBus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void notificationOnlyWhileInactive();
    void showInFolderAsksTheFileManager();

private:
    CTempHome m_home;
    QDBusConnection m_services = QDBusConnection(u"none"_s);
    CFakeNotifications m_notifications;
    CFakeFileManager m_fileManager;
};

void TestDesktopBus::initTestCase()
{
    m_services = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"services"_s);
    QVERIFY(m_services.isConnected());
    QVERIFY(m_services.registerObject(u"/org/freedesktop/Notifications"_s, &m_notifications,
                                      QDBusConnection::ExportAllSlots));
    QVERIFY(m_services.registerService(u"org.freedesktop.Notifications"_s));
}

void TestDesktopBus::notificationOnlyWhileInactive()
{
    CNoCommands commands;
    CDesktopView pane(commands);
    QStringList delivered{u"/home/u/report.docx"_s, u"/home/u/trip"_s};
    // Not shown, so not active: someone away from the window is told.
    pane.OnQueuePassEnded(delivered);
    QTRY_COMPARE(m_notifications.shown,
                 QStringList{u"Satchel | Sent to the handheld | \"report.docx\" and \"trip\" "
                             u"reached the handheld."_s});
    // Nothing reached the device: nothing to tell.
    pane.OnQueuePassEnded({});
    // Someone at the window sees it for themselves.
    pane.resize(800, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QApplication::setActiveWindow(&pane);
    QVERIFY(QTest::qWaitForWindowActive(&pane));
    pane.OnQueuePassEnded(delivered);
    QTest::qWait(300);
    QCOMPARE(m_notifications.shown.size(), 1);
}

void TestDesktopBus::showInFolderAsksTheFileManager()
{
    CSeamRecorder seam;
    QTemporaryDir files;
    const QString file = TestFiles::Write(files.filePath(u"in/note.txt"_s), "n");
    CPasswordStore passwords;
    CLinkConfig config;
    config.advertise = false;
    CSyncSession session(config, passwords, nullptr, files.filePath(u"SKData.xml"_s));
    CNoCommands commands;
    CDesktopView pane(commands);
    pane.Attach(&session);
    QCOMPARE(pane.AddPaths({file}), 1);

    // No file manager on the bus: its folder opens instead.
    pane.ExploreEntry(0);
    QTRY_COMPARE(seam.foldersOpened, QStringList{files.filePath(u"in"_s)});

    QVERIFY(m_services.registerObject(u"/org/freedesktop/FileManager1"_s, &m_fileManager,
                                      QDBusConnection::ExportAllSlots));
    QVERIFY(m_services.registerService(u"org.freedesktop.FileManager1"_s));
    pane.ExploreEntry(0);
    QTRY_COMPARE(m_fileManager.shown, QStringList{QUrl::fromLocalFile(file).toString()});
    QTest::qWait(200);
    QCOMPARE(seam.foldersOpened.size(), 1);
    pane.Attach(nullptr);
}

int main(int argc, char* argv[])
{
    // A session bus of the test's own, started before the application so that the pane finds it.
    const CSideProgram bus(u"dbus-daemon"_s,
                           {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    if (bus.Address().isEmpty()) {
        std::fputs("FAIL: no session bus (dbus-daemon) could be started\n", stderr);
        return 1;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    QApplication app(argc, argv);
    TestDesktopBus test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_desktop_bus.moc"
