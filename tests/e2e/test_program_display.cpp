#include "DeviceSim.h"
#include "SideProgram.h"
#include "TestFiles.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The right end of the progress bar's fill on the screen: the last column holding its colours
// (the vertical gradient from RGB(84, 160, 171) to RGB(43, 117, 131)); -1 when none shows.
int BarRight(const QImage& screen)
{
    int right = -1;
    for (int y = 0; y < std::min(screen.height(), 300); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            const bool teal = c.red() >= 40 && c.red() <= 88 && c.green() >= 112 &&
                              c.green() <= 164 && c.blue() >= 128 && c.blue() <= 175 &&
                              c.green() - c.red() >= 70;
            if (teal)
                right = std::max(right, x);
        }
    }
    return right;
}

QImage Screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

} // namespace

// The real program on a virtual X display with its real ports: files given on its command line
// reach the device byte for byte, while the bar in the first row of the queue grows.
class TestProgramDisplay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandLineFilesReachTheDevice();
};

void TestProgramDisplay::commandLineFilesReachTheDevice()
{
    QTemporaryDir home;
    QTemporaryDir runtime;
    QTemporaryDir files;
    QTemporaryDir store;
    const QByteArray big = TestFiles::Random(48 << 20, 5);
    const QString movie = TestFiles::Write(files.filePath(u"talk.mp4"_s), big);
    const QString notes = TestFiles::Write(files.filePath(u"notes.txt"_s), "the notes");
    const QString photo =
        TestFiles::Write(files.filePath(u"trip/beach.jpg"_s), TestFiles::Random(70000, 9));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home.path());
    env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u".config"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    env.insert(u"AVAHI_COMPAT_NOWARN"_s, u"1"_s);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(qEnvironmentVariable("SATCHEL_PROGRAM"),
                  {movie, notes, files.filePath(u"trip"_s)});
    QVERIFY(program.waitForStarted(10000));

    // The device that connects on the real ports, once the program listens.
    std::unique_ptr<CDeviceSim> device;
    for (int attempt = 0; attempt < 50 && !device; ++attempt) {
        device = std::make_unique<CDeviceSim>(
            QStringList{u"--host"_s, u"127.0.0.1"_s, u"--desktop-port"_s, u"6698"_s, u"--port"_s,
                        u"6699"_s, u"--store"_s, store.path(), u"--idle-timeout-ms"_s, u"0"_s});
        if (device->WaitForLine(u"accepted"_s, 2000).isNull()) {
            device.reset();
            QTest::qWait(200);
        }
    }
    QVERIFY2(device, "the device was never admitted");

    // Caught on its way, the device holding still while the screen is read: the bar shows,
    // and after the device went on for a moment it is longer.
    QTRY_VERIFY2_WITH_TIMEOUT(device->TraceLines("cmd").count(u"> <chunk 4096 bytes>"_s) > 400,
                              qPrintable(device->TraceLines().mid(0, 60).join(u'\n')), 20000);
    const pid_t pid = pid_t(device->ProcessId());
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    QTest::qWait(500);
    const int first = BarRight(Screen());
    QCOMPARE(::kill(pid, SIGCONT), 0);
    QTest::qWait(150);
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    QTest::qWait(500);
    const int second = BarRight(Screen());
    QCOMPARE(::kill(pid, SIGCONT), 0);
    QVERIFY2(first > 23, qPrintable(QString::number(first)));
    QVERIFY2(second > first, qPrintable(u"%1 then %2"_s.arg(first).arg(second)));
    QVERIFY(second <= 323);

    QTRY_VERIFY_WITH_TIMEOUT(device->TraceLines("cmd").contains(u"> EndFiles"_s), 30000);
    QVERIFY2(
        TestFiles::Read(store.filePath(u"Video/talk.mp4"_s)) == big,
        qPrintable(
            TestFiles::Snapshot(store.path()).join(u' ') + u"\n"_s +
            device->TraceLines("cmd").filter(QRegularExpression(u"^> [A-Z0-9-]"_s)).join(u' ')));
    QCOMPARE(TestFiles::Read(store.filePath(u"Documents/notes.txt"_s)), QByteArray("the notes"));
    QCOMPARE(TestFiles::Read(store.filePath(u"Folders/trip/beach.jpg"_s)),
             TestFiles::Random(70000, 9));
    // The pass over, the bar is gone.
    QTRY_COMPARE(BarRight(Screen()), -1);

    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 0);
}

int main(int argc, char* argv[])
{
    // The virtual display the test and the program share; started before the test's own
    // application, which draws nothing but reads the screen.
    const CSideProgram display(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s,
                                           u"1024x768x24"_s, u"-nolisten"_s, u"tcp"_s});
    if (display.Address().isEmpty()) {
        std::fputs("FAIL: no virtual X display (Xvfb) could be started\n", stderr);
        return 1;
    }
    qputenv("DISPLAY", ":" + display.Address());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestProgramDisplay test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_program_display.moc"
