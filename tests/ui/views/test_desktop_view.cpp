/*
 * Runs the whole application inside the test process and exercises its desktop pane. Each test
 * gets fresh temporary folders and a CSeamRecorder, which captures message boxes, file dialogs and
 * opened folders. Start then builds a CHarborlinkApp on a loopback link with a free device port.
 * Drops are simulated by sending drag-enter and drop events to the pane. A simulated handheld
 * process, started by StartDevice, connects to the app's listening port and stores what it
 * receives under a temporary store folder. Tests then compare that folder, the device's command
 * trace, the queue model's rows and the bottom bar's text. cleanup exits the app and deletes the
 * saved SKData.xml.
 */
#include "DeviceSim.h"
#include "FreePort.h"
#include "HarborlinkApp.h"
#include "MainFrame.h"
#include "SeamRecorder.h"
#include "ShellFixture.h"
#include "TempHome.h"
#include "TestFiles.h"
#include "controls/DesktopListCtrl.h"
#include "protocol/CommandWords.h"
#include "protocol/SyncSession.h"
#include "store/DataFolder.h"
#include "store/FileCatalogue.h"
#include "views/DesktopView.h"
#include "views/QueueModel.h"
#include "views/SyncBottomView.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The desktop pane of the real program (started in the test process, no stored password):
// what drops and Add put in the list, the sends against the simulated handheld, removal and
// "show in folder".
class TestDesktopView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void sizeTexts_data();
    void sizeTexts();
    void droppedEntriesAreSentAndLeave();
    void duplicateNameInAnotherCaseIsRefused();
    void refusedPathsNamedInOneBox_data();
    void refusedPathsNamedInOneBox();
    void removingRowsDuringASend();
    void restoredQueueOfVanishedFilesShowsEmpty();
    void showInFolderFallsBackToTheFolder();

private:
    void Start();
    void Drop(const QList<QUrl>& urls);
    void DropPaths(const QStringList& paths);
    std::unique_ptr<CDeviceSim> StartDevice(const QStringList& arguments = {});
    // Reached through the main frame on each call, so it always refers to the current m_app, which
    // Start may replace.
    CDesktopView* Pane() const { return m_app->MainFrame()->GetDesktopPane(); }
    QStringList Names() const;

    CTempHome m_home;
    // Raw bytes of a file path that cannot be decoded; refusedPathsNamedInOneBox unlinks that path
    // itself.
    QByteArray m_rawCleanup;
    // Chosen by FreePort in every Start, then passed both to the app's link config and to the
    // simulated device.
    quint16 m_devicePort = 0;
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<QTemporaryDir> m_store;
    std::unique_ptr<CSeamRecorder> m_seam;
    std::unique_ptr<CHarborlinkApp> m_app;
};

// Runs once, before any test builds the app.
void TestDesktopView::initTestCase()
{
    // "Show in folder" must take the fallback here, not reach a file manager on a real bus.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    ShellFixture::StorePassword({});
}

void TestDesktopView::init()
{
    // New folders per test keep files, the app's runtime data and the device's store apart between
    // tests.
    m_runtime = std::make_unique<QTemporaryDir>();
    m_files = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<QTemporaryDir>();
    // The recorder is created before Start, so it exists before the app does.
    m_seam = std::make_unique<CSeamRecorder>();
    Start();
}

void TestDesktopView::Start()
{
    // The receive timeout is set to 5 seconds; InitInstance with no arguments must succeed, and
    // the main window must be exposed before the pane is used.
    CLinkConfig config = ShellFixture::LoopbackLink();
    m_devicePort = FreePort();
    config.devicePort = m_devicePort;
    config.receiveTimeout = std::chrono::seconds(5);
    m_app = std::make_unique<CHarborlinkApp>(config, m_runtime->path());
    QVERIFY(m_app->InitInstance({}));
    QVERIFY(QTest::qWaitForWindowExposed(m_app->MainFrame()));
}

// The app may already be gone when a test reset it itself, hence the check before ExitInstance.
void TestDesktopView::cleanup()
{
    if (m_app)
        m_app->ExitInstance();
    m_app.reset();
    m_seam.reset();
    // Without this, a queue saved by one test would be left in the data folder for the next test's
    // Start.
    QFile::remove(GetDataFolder() + u"/SKData.xml"_s);
}

// An idle timeout of 0 is passed along with the app's listening port, the device port and the
// store folder; any extra arguments go last.
std::unique_ptr<CDeviceSim> TestDesktopView::StartDevice(const QStringList& arguments)
{
    return std::make_unique<CDeviceSim>(
        QStringList{u"--host"_s, u"127.0.0.1"_s, u"--desktop-port"_s,
                    QString::number(m_app->Session()->ListeningPort()), u"--port"_s,
                    QString::number(m_devicePort), u"--store"_s, m_store->path(),
                    u"--idle-timeout-ms"_s, u"0"_s} +
        arguments);
}

// Drops at the pane's centre; the drop is sent only after the drag-enter was accepted, and both
// events share one QMimeData, which is deleted after the drop.
void TestDesktopView::Drop(const QList<QUrl>& urls)
{
    auto* data = new QMimeData;
    data->setUrls(urls);
    const QPoint at(Pane()->width() / 2, Pane()->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(Pane(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(Pane(), &drop);
    QVERIFY(drop.isAccepted());
    delete data;
}

void TestDesktopView::DropPaths(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    Drop(urls);
}

// Collects the display text of column 0 for each row of the pane's queue model, in row order.
QStringList TestDesktopView::Names() const
{
    QStringList names;
    const CQueueModel* model = Pane()->Model();
    for (int row = 0; row < model->RowCount(); ++row)
        names.append(model->index(row, 0).data().toString());
    return names;
}

void TestDesktopView::sizeTexts_data()
{
    // Rows straddle unit boundaries. 1,049,599 bytes is 1024.999 KB and is shown as 1024.99, so
    // the figure is cut off rather than rounded. The 5 GiB folder exceeds the 4 GiB a 32-bit count
    // can hold.
    QTest::addColumn<QList<qint64>>("files"); // one: a file of that size; more: a folder of them
    QTest::addColumn<QString>("text");
    QTest::newRow("empty file") << QList<qint64>{0} << u"0 BYTES"_s;
    QTest::newRow("1024 bytes") << QList<qint64>{1024} << u"1024 BYTES"_s;
    QTest::newRow("1025 bytes") << QList<qint64>{1025} << u"1.00 KB"_s;
    QTest::newRow("1,049,599 bytes") << QList<qint64>{1049599} << u"1024.99 KB"_s;
    QTest::newRow("1,049,600 bytes") << QList<qint64>{1049600} << u"1.00 MB"_s;
    QTest::newRow("largest file the handheld takes")
        << QList<qint64>{Wire::kLargestFileSize} << u"2047.99 MB"_s;
    QTest::newRow("folder of 5 GiB: no wrap")
        << QList<qint64>{qint64(2) << 30, qint64(3) << 30} << u"5.00 GB"_s;
    QTest::newRow("folder of 1,073,742,848 bytes")
        << QList<qint64>{qint64(1) << 30, 1024, 0} << u"1.00 GB"_s;
    QTest::newRow("folder of 1 GiB")
        << QList<qint64>{qint64(1) << 29, qint64(1) << 29, 0} << u"1024.00 MB"_s;
}

// No device is connected, so what is dropped stays listed. The large files are sparse.
void TestDesktopView::sizeTexts()
{
    QFETCH(QList<qint64>, files);
    QFETCH(QString, text);
    // A single size makes data.bin; several make a folder named Trip holding part0, part1 and so
    // on.
    const bool folder = files.size() > 1;
    const QString path = m_files->filePath(folder ? u"Trip"_s : u"data.bin"_s);
    for (int i = 0; i < files.size(); ++i) {
        QFile file(folder ? path + u"/part%1"_s.arg(i) : path);
        QDir().mkpath(QFileInfo(file).path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(files[i]));
    }
    // The hint is shown while the list is empty and must go once the drop adds a row.
    QVERIFY(Pane()->HintShown());
    DropPaths({path});
    QVERIFY(!Pane()->HintShown());
    QCOMPARE(Names(), QStringList{QFileInfo(path).fileName()});
    // A folder shows "...." until its size has been added up; QTRY then polls for the final text.
    if (folder)
        QCOMPARE(Pane()->Model()->SizeTextAt(0), u"...."_s);
    QTRY_COMPARE(Pane()->Model()->SizeTextAt(0), text);
    // No device is running, and every row is a valid entry, so no message box may appear.
    QVERIFY(m_seam->messages.isEmpty());
}

void TestDesktopView::droppedEntriesAreSentAndLeave()
{
    const QByteArray body = TestFiles::Random(70000, 7);
    const QString file = TestFiles::Write(m_files->filePath(u"report.docx"_s), body);
    const QString folder = m_files->filePath(u"trip"_s);
    TestFiles::Write(folder + u"/day1.txt"_s, "first day");
    TestFiles::Write(folder + u"/photos/beach.jpg"_s, TestFiles::Random(9000, 3));
    auto device = StartDevice();
    QVERIFY2(device->IsListening(), qPrintable(device->ErrorOutput()));
    // Waiting for the device's "accepted" line ensures it is connected before anything is dropped.
    QVERIFY(!device->WaitForLine(u"accepted"_s).isNull());

    DropPaths({file, folder});
    QCOMPARE(Names(), (QStringList{u"report.docx"_s, u"trip"_s}));
    // The hint returning means both rows left the list after their sends, which is allowed up to
    // 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(Pane()->HintShown(), 10000);
    QCOMPARE(m_app->Session()->Queue().Count(), 0);
    // Files arrive under Documents and folders under Folders, with the folder's subtree kept
    // intact.
    QCOMPARE(TestFiles::Read(m_store->filePath(u"Documents/report.docx"_s)), body);
    QCOMPARE(TestFiles::Snapshot(m_store->filePath(u"Folders/trip"_s)),
             TestFiles::Snapshot(folder));
    QCOMPARE(TestFiles::Read(m_store->filePath(u"Folders/trip/photos/beach.jpg"_s)),
             TestFiles::Random(9000, 3));
    // The send's status went with it.
    QTRY_COMPARE(m_app->MainFrame()->GetBottomBar()->ShownText(), QString());
}

void TestDesktopView::duplicateNameInAnotherCaseIsRefused()
{
    // The two names differ only by case and sit in different folders.
    const QString lower = TestFiles::Write(m_files->filePath(u"a/report.txt"_s), "one");
    const QString upper = TestFiles::Write(m_files->filePath(u"b/REPORT.txt"_s), "two");
    DropPaths({lower});
    m_seam->filesToChoose = {upper};
    // Ctrl+D opens the file dialog, and the recorder answers it with the upper-case file.
    QTest::keyClick(m_app->MainFrame(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(m_seam->fileDialogs, 1);
    // The second file is refused without any message box, and the queue still holds only the first
    // path.
    QCOMPARE(Names(), QStringList{u"report.txt"_s});
    QCOMPARE(m_app->Session()->Queue().Entries(), QStringList{lower});
    QVERIFY(m_seam->messages.isEmpty());
}

void TestDesktopView::refusedPathsNamedInOneBox_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("phrase");
    // Each row names a kind of bad path and a phrase the refusal box must contain.
    QTest::newRow("FIFO") << u"fifo"_s << u"Only files and folders can be sent."_s;
    QTest::newRow("name not in the file-name encoding")
        << u"bad name"_s << u"not valid in this system's file-name encoding"_s;
    QTest::newRow("vanished") << u"missing"_s << u"could not be found"_s;
    QTest::newRow("larger than the handheld takes")
        << u"too large"_s << u"takes files of up to 2 GB"_s;
}

// Among good files, what cannot be sent is named in one box; the good ones are queued.
void TestDesktopView::refusedPathsNamedInOneBox()
{
    QFETCH(QString, kind);
    QFETCH(QString, phrase);
    const QString good = TestFiles::Write(m_files->filePath(u"good.txt"_s), "good");
    QUrl bad;
    QString named;
    if (kind == u"fifo") {
        named = m_files->filePath(u"pipe"_s);
        // A named pipe is neither a file nor a folder.
        QCOMPARE(::mkfifo(QFile::encodeName(named).constData(), 0600), 0);
        bad = QUrl::fromLocalFile(named);
    } else if (kind == u"bad name") {
        // The byte 0xFF alone is no UTF-8: no decoding of it names this file.
        const QByteArray raw = QFile::encodeName(m_files->path()) + "/caf\xff.txt";
        const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        // Percent-encoding everything except "/" lets the URL carry the raw 0xFF byte; only the
        // "caf" prefix is checked in the message.
        bad = QUrl::fromEncoded("file://" + raw.toPercentEncoding("/"));
        named = u"caf"_s;
        // No decoded name reaches it, so the temporary folder could not remove it.
        m_rawCleanup = raw;
    } else if (kind == u"too large") {
        // Sparse: one byte past what the device's size field can say, and no disk taken.
        named = m_files->filePath(u"huge.bin"_s);
        QFile huge(named);
        // This is one byte past Wire::kLargestFileSize.
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(Wire::kLargestFileSize + 1));
        bad = QUrl::fromLocalFile(named);
    } else {
        // This file is never created.
        named = m_files->filePath(u"gone.txt"_s);
        bad = QUrl::fromLocalFile(named);
    }
    // The good file comes first, so the bad path cannot be the only entry dropped.
    Drop({QUrl::fromLocalFile(good), bad});
    QCOMPARE(Names(), QStringList{u"good.txt"_s});
    // All refused paths in one drop share a single box with a Stop icon.
    QCOMPARE(m_seam->messages.size(), 1);
    const CSeamRecorder::Message box = m_seam->messages.first();
    QCOMPARE(box.title, u"Satchel"_s);
    QCOMPARE(box.icon, IUserSeam::Icon::Stop);
    QVERIFY2(box.text.contains(phrase), qPrintable(box.text));
    QVERIFY2(box.text.contains(named), qPrintable(box.text));
    // The box names only the refused path, never the queued one.
    QVERIFY(!box.text.contains(u"good.txt"_s));
    if (!m_rawCleanup.isEmpty())
        ::unlink(m_rawCleanup.constData());
}

// Row 0 is removed while it is sent: the device gets "0" after a full chunk and the rest goes
// on. Row 2 is removed at the same time: exactly that entry is never sent.
void TestDesktopView::removingRowsDuringASend()
{
    // Sparse: quick to make, and long enough to send that it is caught on its way.
    const QString big = m_files->filePath(u"big.bin"_s);
    {
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 512 MiB, written as a sparse file.
        QVERIFY(file.resize(qint64(512) << 20));
    }
    const QString next = TestFiles::Write(m_files->filePath(u"next.txt"_s), "next");
    const QString third = TestFiles::Write(m_files->filePath(u"third.txt"_s), "third");
    const QString fourth = TestFiles::Write(m_files->filePath(u"fourth.txt"_s), "fourth");
    DropPaths({big, next, third, fourth});
    auto device = StartDevice();
    CDesktopListCtrl* list = Pane()->FileList();
    // Waits until the list shows a transfer running on its first row.
    QTRY_VERIFY_WITH_TIMEOUT(list->TransferShown(), 10000);

    // While it runs, the status line says what is sent, how far, how fast and how long.
    CSyncBottomView* bar = m_app->MainFrame()->GetBottomBar();
    // The "/s, " separator appears only once a speed figure has been measured.
    QTRY_VERIFY_WITH_TIMEOUT(bar->ShownText().contains(u"/s, "_s), 5000);
    // The device holds still while the user acts.
    QCOMPARE(::kill(pid_t(device->ProcessId()), SIGSTOP), 0);
    const QString status = bar->ShownText();
    QVERIFY2(status.startsWith(u"Sending \"big.bin\" \u2014 "_s), qPrintable(status));
    QVERIFY2(status.contains(u" of 512.0 MB, "_s), qPrintable(status));
    QVERIFY2(status.endsWith(u" left"_s), qPrintable(status));
    // The progress bar has drawn past x 23, so some of the file has been sent.
    QVERIFY(list->BarRight() > 23);

    // The third row first, then row 0 through its remove icon.
    Pane()->RemoveEntry(2);
    const QRect row0 = list->RowRect(0);
    // The click lands 10 pixels left of row 0's end, on its remove icon.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(row0.right() - 10, row0.center().y()));
    // After both removals, only next.txt and fourth.txt remain.
    QCOMPARE(Names(), (QStringList{u"next.txt"_s, u"fourth.txt"_s}));
    QCOMPARE(::kill(pid_t(device->ProcessId()), SIGCONT), 0);

    QTRY_VERIFY_WITH_TIMEOUT(Pane()->HintShown(), 20000);
    // The trace is read only after EndFiles, which ends the pass, has appeared in it.
    QTRY_VERIFY_WITH_TIMEOUT(device->TraceLines("cmd").count(u"> EndFiles"_s) >= 1, 10000);
    const QStringList sent = device->TraceLines("cmd");
    // The "0" line is the cancel the device received for big.bin.
    const qsizetype cancel = sent.indexOf(u"> 0"_s);
    QVERIFY2(cancel > 0, qPrintable(sent.mid(sent.size() - 40).join(u'\n')));
    // Two lines before the cancel comes a full 4096-byte chunk, so big.bin was cut off only
    // between chunks.
    QCOMPARE(sent.at(cancel - 2), u"> <chunk 4096 bytes>"_s);
    // third.txt was removed before its turn, so its path never reached the device.
    QVERIFY(!sent.contains(u"> Documents/third.txt"_s));
    QCOMPARE(TestFiles::Read(m_store->filePath(u"Documents/next.txt"_s)), QByteArray("next"));
    QCOMPARE(TestFiles::Read(m_store->filePath(u"Documents/fourth.txt"_s)), QByteArray("fourth"));
    // When the pass ends, the status line clears and the row's transfer display goes away.
    QTRY_COMPARE(bar->ShownText(), QString());
    QVERIFY(!list->TransferShown());
}

void TestDesktopView::restoredQueueOfVanishedFilesShowsEmpty()
{
    const QString kept = TestFiles::Write(m_files->filePath(u"kept.txt"_s), "kept");
    const QString gone = TestFiles::Write(m_files->filePath(u"gone.txt"_s), "gone");
    DropPaths({gone, kept});
    m_app->ExitInstance();
    m_app.reset();
    const QStringList saved{gone, kept};
    // Exiting saves the queue to the home folder in drop order.
    QCOMPARE(ShellFixture::SavedQueue(m_home.Path()), saved);

    // Both vanish: an empty pane, no word.
    QFile::remove(gone);
    QFile::remove(kept);
    // The restart uses the same home, so the app reloads the saved queue.
    Start();
    // Vanished paths are dropped quietly on reload, leaving no rows and no message.
    QTRY_VERIFY(Pane()->Model()->RowCount() == 0);
    QVERIFY(Pane()->HintShown());
    QVERIFY(m_seam->messages.isEmpty());
}

void TestDesktopView::showInFolderFallsBackToTheFolder()
{
    const QString file = TestFiles::Write(m_files->filePath(u"deep/inside/note.txt"_s), "n");
    DropPaths({file});
    CDesktopListCtrl* list = Pane()->FileList();
    // Waiting for the size text ensures that row 0 is fully filled in before it is clicked.
    QTRY_COMPARE(Pane()->Model()->SizeTextAt(0), u"1 BYTES"_s);
    const QRect row0 = list->RowRect(0);
    // The left icon: 40 to 30 pixels left of the row's end.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(row0.right() + 1 - 35, row0.center().y()));
    // The fallback opens the file's own folder, and the row stays in the list.
    QCOMPARE(m_seam->foldersOpened, QStringList{m_files->filePath(u"deep/inside"_s)});
    QCOMPARE(Names(), QStringList{u"note.txt"_s});
}

QTEST_MAIN(TestDesktopView)
#include "test_desktop_view.moc"
