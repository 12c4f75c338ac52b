/*
 * Drives the device pane against a simulated device started through CLinkFixture, and checks what
 * the pane lists, asks and shows. init() builds a fresh session, a CSeamRecorder that answers
 * dialogs from preset fields and records every dialog, question, message and notification, the
 * CLinkNotices that carries session events to the pane, and the pane attached to both, plus a
 * temporary store of files the simulator serves. Most tests call Admit() to start the simulator on
 * that store, steer the pane through its public calls, then read back the recorder's lists, the
 * pane's state and the simulator's trace lines. cleanup() takes everything down in an order that
 * detaches before destroying.
 */
#include "LinkFixture.h"
#include "NoCommands.h"
#include "PatternBytes.h"
#include "SeamRecorder.h"
#include "TestFiles.h"
#include "controls/ListRowsModel.h"
#include "controls/iPhoneListCtrl.h"
#include "controls/iPhoneTypeCtrl.h"
#include "views/LinkNotices.h"
#include "views/PaneCommands.h"
#include "views/PaneHeader.h"
#include "views/iPhoneView.h"

#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The device pane against the simulator over loopback: the listing by category, downloads,
// deletes, the address book, the link-error boxes, and the listing that changes under the user.
class TestDevicePane : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void notConnectedSaysHowToConnect();
    void listsByCategory_data();
    void listsByCategory();
    void download_data();
    void download();
    void cancelledChooserLeavesIdle();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void codePageNameKeepsItsBytes();
    void importWithoutDevice();
    void importSavesAddressBook();
    void importRefusedWhileDeleting();
    void renamedItemShownKeepingPlace();
    void lossShowsOneBox();
    void mismatchWhileBoxOpenShowsNone();

private:
    // Starts the device (store of init() plus arguments) and waits until the pane shows it.
    bool Admit(const QStringList& arguments = {});
    // Polls until the pane leaves its busy state, allowing up to 15 s for a transfer to finish;
    // false means the wait timed out.
    bool WaitIdle();
    // Row of the name in the pane's shown list, or -1 when it is absent, since this is
    // QStringList::indexOf.
    int RowOf(const QString& name) const;

    // Owns the session that the notices object and the pane attach to; it is destroyed only after
    // both are detached in cleanup().
    std::unique_ptr<CLinkFixture> m_link;
    // Supplies the answers tests preset (folderToChoose, answerYes, fileToSave, whileMessageShown)
    // and records each dialog and message for later checks.
    std::unique_ptr<CSeamRecorder> m_seam;
    // Set as the session's device notifier and handed to the pane, so link events reach the pane
    // through it.
    std::unique_ptr<CLinkNotices> m_notices;
    std::unique_ptr<CiPhoneView> m_pane;
    // Folder the simulator serves as its file store through --store; tests add, rename or remove
    // files in it to change what the device lists.
    std::unique_ptr<QTemporaryDir> m_store;
    // Holds download destinations, download scripts, contact books and saved imports, kept apart
    // from the served store.
    std::unique_ptr<QTemporaryDir> m_scratch;
    // The running simulator; reset first in cleanup() so the link goes down before the pane and
    // session are detached.
    std::unique_ptr<CDeviceSim> m_device;
    // Command target passed to the pane by reference in init(); as a member it outlives the pane,
    // which cleanup() resets.
    CNoCommands m_commands;
};

namespace {

// Refresh period handed to the pane, kept short so timer-driven relistings happen well inside test
// timeouts; waits of two or three periods check that nothing new arrives on later ticks.
constexpr auto kTestRefresh = std::chrono::milliseconds(300);

// Returns the category selector's display texts in row order, e.g. "Documents (4)".
QStringList Categories(const CiPhoneView& pane)
{
    QStringList texts;
    const QAbstractItemModel* model = pane.CategoryList()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, 0).data().toString());
    return texts;
}

} // namespace

// QtTest runs this before every test function, so each test starts with a fresh session, recorder,
// pane and store.
void TestDevicePane::init()
{
    m_link = std::make_unique<CLinkFixture>();
    m_seam = std::make_unique<CSeamRecorder>();
    m_notices = std::make_unique<CLinkNotices>(*m_seam);
    // The notifier is set on the session before the pane attaches, so no session event is raised
    // without a receiver.
    m_link->Session().SetDeviceNotifier(m_notices.get());
    m_pane = std::make_unique<CiPhoneView>(m_commands, *m_seam, nullptr, kTestRefresh);
    // A fixed size gives the list a known height, so the 63 Music rows of
    // renamedItemShownKeepingPlace need scrolling.
    m_pane->resize(700, 350);
    m_pane->Attach(&m_link->Session(), m_notices.get());
    m_store = std::make_unique<QTemporaryDir>();
    m_scratch = std::make_unique<QTemporaryDir>();
    // Documents gets four files once big.bin is added and Music three, written out of name order;
    // each small file's content is its own relative path. These give the counts and orders
    // listsByCategory expects.
    for (const char* name : {"Documents/b.txt", "Documents/A.txt", "Documents/c.pdf", "Music/z.mp3",
                             "Music/x.mp3", "Music/y.mp3"})
        TestFiles::Write(m_store->filePath(QString::fromLatin1(name)), name);
    // 300000 bytes is the total the big.bin download row expects to see in its final status text.
    TestFiles::Write(m_store->filePath(QStringLiteral("Documents/big.bin")), PatternBytes(300000));
    // notes.txt (7 bytes) and p.jpg (5000 bytes) make the Trip folder 7 + 5000 = 5007 bytes, the
    // total the folder download row expects; Trip is the only entry under Folders.
    TestFiles::Write(m_store->filePath(QStringLiteral("Folders/Trip/notes.txt")), "day one");
    TestFiles::Write(m_store->filePath(QStringLiteral("Folders/Trip/Day 2/p.jpg")),
                     PatternBytes(5000));
}

// QtTest runs this after every test function. The simulator stops first, then the pane and the
// notices let go of the session before the session is destroyed. The recorder goes last because
// the notices and the pane were built on a reference to it.
void TestDevicePane::cleanup()
{
    m_device.reset();
    m_pane->Attach(nullptr, nullptr);
    // Detach() drops notices still queued for the UI thread, so none is delivered to a pane that
    // is about to be destroyed.
    m_notices->Detach();
    m_link.reset();
    m_pane.reset();
    m_notices.reset();
    m_seam.reset();
}

// The arguments are appended after --store, so callers add simulator options such as --contacts or
// --download-script. It returns false as soon as any wait times out.
bool TestDevicePane::Admit(const QStringList& arguments)
{
    m_device =
        m_link->StartDevice(QStringList{QStringLiteral("--store"), m_store->path()} + arguments);
    // It waits in turn for four shown names (the Documents count of the store from init()), then
    // for the connected state, then for the simulator's "accepted" line. A null line from
    // WaitForLine means that line never came.
    return QTest::qWaitFor([&] { return m_pane->ShownNames().size() == 4; }, 10000) &&
           QTest::qWaitFor([&] { return m_pane->IsDeviceConnected(); }, 10000) &&
           !m_device->WaitForLine(QStringLiteral("accepted")).isNull();
}

bool TestDevicePane::WaitIdle()
{
    return QTest::qWaitFor([&] { return !m_pane->IsBusy(); }, 15000);
}

int TestDevicePane::RowOf(const QString& name) const
{
    return m_pane->ShownNames().indexOf(name);
}

// With no simulator running, the pane shows connect help that names the session's listening port,
// lists categories with zero counts, and keeps its refresh timer running.
void TestDevicePane::notConnectedSaysHowToConnect()
{
    QVERIFY(!m_pane->IsDeviceConnected());
    // A widget only reports isVisible() once its window is shown, so the pane must be shown before
    // the help label can be checked.
    m_pane->show();
    QVERIFY(m_pane->ConnectHelpLabel()->isVisible());
    const QString help = m_pane->ConnectHelpLabel()->text();
    QVERIFY2(help.contains(QStringLiteral("Open Satchel on the handheld")), qPrintable(help));
    QVERIFY2(help.contains(QStringLiteral("Port: %1").arg(m_link->Session().ListeningPort())),
             qPrintable(help));
    QCOMPARE(Categories(*m_pane).first(), QStringLiteral("Documents (0)"));
    QVERIFY(m_pane->IsRefreshTimerRunning());
}

// Each row pairs a selector row index with the names expected in shown order. Music's files were
// written z, x, y and are listed x, y, z, sorted by name. Video lists nothing.
void TestDevicePane::listsByCategory_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("Documents") << int(CDeviceCategory::Documents)
                               << QStringList{QStringLiteral("A.txt"), QStringLiteral("b.txt"),
                                              QStringLiteral("big.bin"), QStringLiteral("c.pdf")};
    QTest::newRow("Music") << int(CDeviceCategory::Music)
                           << QStringList{QStringLiteral("x.mp3"), QStringLiteral("y.mp3"),
                                          QStringLiteral("z.mp3")};
    QTest::newRow("Folders") << int(CDeviceCategory::Folders)
                             << QStringList{QStringLiteral("Trip")};
    QTest::newRow("Video") << int(CDeviceCategory::Video) << QStringList();
}

void TestDevicePane::listsByCategory()
{
    QFETCH(int, category);
    QFETCH(QStringList, names);
    QVERIFY(Admit());
    QCOMPARE(m_pane->HeaderText(), QStringLiteral("Connected to \"Satchel Sim\""));
    m_pane->show();
    QVERIFY(m_pane->FileList()->isVisible());
    QVERIFY(!m_pane->ConnectHelpLabel()->isVisible());
    // Seven categories in this fixed order, each with its count from the store; Folders counts the
    // top folder Trip, not the files inside it.
    QCOMPARE(Categories(*m_pane),
             (QStringList{QStringLiteral("Documents (4)"), QStringLiteral("Video (0)"),
                          QStringLiteral("Music (3)"), QStringLiteral("Images (0)"),
                          QStringLiteral("Email (0)"), QStringLiteral("Others (0)"),
                          QStringLiteral("Folders (1)")}));

    // Picked in the selector as a user would.
    const QModelIndex item = m_pane->CategoryList()->model()->index(category, 0);
    m_pane->CategoryList()->setCurrentIndex(item);
    // The data rows use the selector row as the category index, so picking row N must select the
    // category whose Index() is N.
    QCOMPARE(m_pane->Category().Index(), category);
    QCOMPARE(m_pane->ShownNames(), names);
    for (int row = 0; row < names.size(); ++row)
        QCOMPARE(m_pane->FileList()->model()->index(row, 1).data().toString(), QStringLiteral(" "));
}

// One file row with the window active and one folder row with it inactive. arrived lists the
// relative paths Snapshot finds under the destination, with folders listed too, and shows the
// folder download recreating Folders/Trip. bytes is the total transferred: 300000 for big.bin,
// 5007 for Trip.
void TestDevicePane::download_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("arrived");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("active");
    QTest::newRow("file, window active")
        << int(CDeviceCategory::Documents) << QStringLiteral("big.bin")
        << QStringList{QStringLiteral("big.bin")} << qint64(300000) << true;
    QTest::newRow("folder, window inactive")
        << int(CDeviceCategory::Folders) << QStringLiteral("Trip")
        << QStringList{QStringLiteral("Folders"), QStringLiteral("Folders/Trip"),
                       QStringLiteral("Folders/Trip/Day 2"),
                       QStringLiteral("Folders/Trip/Day 2/p.jpg"),
                       QStringLiteral("Folders/Trip/notes.txt")}
        << qint64(5007) << false;
}

void TestDevicePane::download()
{
    QFETCH(int, category);
    QFETCH(QString, name);
    QFETCH(QStringList, arrived);
    QFETCH(qint64, bytes);
    QFETCH(bool, active);
    QVERIFY(Admit());
    // Only the active row shows and focuses the window; that state decides whether the finished
    // download opens the folder or raises a notification.
    if (active) {
        m_pane->show();
        m_pane->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_pane.get()));
    }
    m_pane->SelectCategory(*CDeviceCategory::FromIndex(category));
    const QString dest = m_scratch->filePath(QStringLiteral("dest"));
    QDir().mkpath(dest);
    // The recorder answers the next folder chooser with this existing destination.
    m_seam->folderToChoose = dest;
    QSignalSpy status(m_pane.get(), &CiPhoneView::StatusTextChanged);
    QSignalSpy busy(m_pane.get(), &CiPhoneView::BusyChanged);

    // The pane asks for the folder first, then turns busy, stops its refresh timer and sets the
    // status, with BusyChanged emitted exactly once so far.
    m_pane->StartDownload(RowOf(name));
    QCOMPARE(m_seam->folderDialogs.size(), 1);
    QCOMPARE(m_seam->folderDialogs[0][0], QStringLiteral("Choose download location"));
    QVERIFY(m_pane->IsBusy());
    QVERIFY(!m_pane->IsRefreshTimerRunning());
    QCOMPARE(m_pane->StatusText(), QStringLiteral("Downloading \"%1\"").arg(name));
    QCOMPARE(busy.size(), 1);
    QCOMPARE(busy[0][0].toBool(), true);
    // A second request while this one runs is ignored.
    m_pane->StartDownload(0);
    // Still one chooser: the pane was busy, so the second call returned without asking.
    QCOMPARE(m_seam->folderDialogs.size(), 1);

    QVERIFY(WaitIdle());
    QCOMPARE(TestFiles::Snapshot(dest), arrived);
    QCOMPARE(m_pane->StatusText(), QString());
    // Busy was emitted exactly twice, true at the start and false at the end, and the refresh
    // timer runs again.
    QCOMPARE(busy.size(), 2);
    QCOMPARE(busy[1][0].toBool(), false);
    QVERIFY(m_pane->IsRefreshTimerRunning());
    // What arrived is told beside the name while it runs.
    QVERIFY(status.size() >= 3);
    // The last status emission is the clear to empty text, so the second to last is the final
    // progress text. It holds the quoted name, three spaces and the byte total formatted by
    // CDownloadMeter::DataSize, e.g. 300000 for big.bin.
    const QString last = status[status.size() - 2][0].toString();
    QVERIFY2(last.startsWith(QStringLiteral("Downloading \"%1\"   ").arg(name)) &&
                 last.contains(CDownloadMeter::DataSize(bytes)),
             qPrintable(last));
    // An active window gets the destination opened. An inactive one gets a single "Download
    // complete" notification whose third field is the destination.
    if (active) {
        QCOMPARE(m_seam->foldersOpened, QStringList{dest});
        QCOMPARE(m_seam->notifications.size(), 0);
    } else {
        QCOMPARE(m_seam->foldersOpened, QStringList());
        QCOMPARE(m_seam->notifications.size(), 1);
        QCOMPARE(m_seam->notifications[0][0], QStringLiteral("Download complete"));
        QCOMPARE(m_seam->notifications[0][2], dest);
    }
    // The next chooser starts where this one ended.
    m_seam->folderToChoose.clear();
    // With folderToChoose cleared the chooser is cancelled; what matters is that the second
    // dialog's second field, its starting folder, is dest.
    m_pane->StartDownload(0);
    QCOMPARE(m_seam->folderDialogs.size(), 2);
    QCOMPARE(m_seam->folderDialogs[1][1], dest);
}

// With no folderToChoose the recorder cancels the chooser. The pane stays idle with its timer
// running, emits no status, and the simulator's back trace shows no FileReceive request.
void TestDevicePane::cancelledChooserLeavesIdle()
{
    QVERIFY(Admit());
    QSignalSpy status(m_pane.get(), &CiPhoneView::StatusTextChanged);
    m_pane->StartDownload(0);
    QCOMPARE(m_seam->folderDialogs.size(), 1);
    QVERIFY(!m_pane->IsBusy());
    QVERIFY(m_pane->IsRefreshTimerRunning());
    QCOMPARE(status.size(), 0);
    QVERIFY(!m_device->TraceLines("back").contains(QStringLiteral("> FileReceive")));
}

void TestDevicePane::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void TestDevicePane::deleteAsksFirst()
{
    QFETCH(bool, yes);
    QVERIFY(Admit());
    m_pane->SelectCategory(CDeviceCategory::Music);
    m_seam->answerYes = yes;
    QSignalSpy busy(m_pane.get(), &CiPhoneView::BusyChanged);
    m_pane->StartDelete(RowOf(QStringLiteral("y.mp3")));
    QCOMPARE(m_seam->questions.size(), 1);
    QCOMPARE(m_seam->questions[0].title, QStringLiteral("Satchel"));
    QCOMPARE(m_seam->questions[0].text,
             QStringLiteral("Are you sure you want to delete \"y.mp3\" from handheld? This "
                            "operation cannot be undone"));
    // After a no, the pane stays idle. Two refresh periods give the listing time to refresh, and
    // y.mp3 is still listed with no FileDelete in the trace.
    if (!yes) {
        QVERIFY(!m_pane->IsBusy());
        QTest::qWait(2 * kTestRefresh.count());
        QVERIFY(!m_device->TraceLines("back").contains(QStringLiteral("> FileDelete")));
        QCOMPARE(m_pane->ShownNames().size(), 3);
        return;
    }
    // After a yes, the pane turns busy and stops its refresh timer until the delete ends.
    QVERIFY(m_pane->IsBusy());
    QVERIFY(!m_pane->IsRefreshTimerRunning());
    QVERIFY(WaitIdle());
    // Music drops to two rows, and its selector text at row 2 reads "Music (2)".
    QCOMPARE(m_pane->ShownNames(), (QStringList{QStringLiteral("x.mp3"), QStringLiteral("z.mp3")}));
    QCOMPARE(Categories(*m_pane)[2], QStringLiteral("Music (2)"));
    // The back trace carries the path relative to the store, category folder first.
    QVERIFY(m_device->TraceLines("back").contains(QStringLiteral("> Music/y.mp3")));
    QVERIFY(!QFile::exists(m_store->filePath(QStringLiteral("Music/y.mp3"))));
    // A deletion leaves the bottom bar alone.
    QCOMPARE(busy.size(), 0);
    QVERIFY(m_pane->IsRefreshTimerRunning());
}

void TestDevicePane::codePageNameKeepsItsBytes()
{
    // The device's byte 0x92 reads as a right single quote in its code page: the row shows
    // that, and the delete asks for the byte itself, not for a name that was cut or re-encoded.
    const QString stored = m_store->filePath(QString::fromLatin1("Music/Bob\x92s.mp3"));
    // The extra file makes Music four rows, so after its delete the original three remain.
    TestFiles::Write(stored, "b");
    QVERIFY(Admit());
    m_pane->SelectCategory(CDeviceCategory::Music);
    const QString shown = QString::fromUtf8("Bob\u2019s.mp3");
    // QTRY waits until the listing shows the decoded name rather than assuming the first listing
    // has it.
    QTRY_VERIFY(RowOf(shown) >= 0);
    m_seam->answerYes = true;
    m_pane->StartDelete(RowOf(shown));
    QCOMPARE(m_seam->questions.size(), 1);
    // The confirmation question quotes the decoded name, not the raw byte.
    QVERIFY(m_seam->questions[0].text.contains(u'"' + shown + u'"'));
    QVERIFY(WaitIdle());
    QVERIFY(!QFile::exists(stored));
    QCOMPARE(m_pane->ShownNames(), (QStringList{QStringLiteral("x.mp3"), QStringLiteral("y.mp3"),
                                                QStringLiteral("z.mp3")}));
}

// With no device attached, import opens no save dialog and shows exactly one message, titled like
// the other boxes and carrying a stop icon.
void TestDevicePane::importWithoutDevice()
{
    m_pane->OnImportAddressBook();
    QCOMPARE(m_seam->saveDialogs.size(), 0);
    QCOMPARE(m_seam->Texts(), QStringList{QStringLiteral(
                                  "Satchel on the device is not connected.\nOpen Satchel on the "
                                  "device to perform import.")});
    QCOMPARE(m_seam->messages[0].title, QStringLiteral("Satchel"));
    QCOMPARE(m_seam->messages[0].icon, IUserSeam::Icon::Stop);
}

void TestDevicePane::importSavesAddressBook()
{
    // A random contact book is written to scratch and given to the simulator with --contacts, so
    // the saved import can be compared byte for byte.
    const QByteArray book = TestFiles::Random(20000, 7);
    const QString bookPath =
        TestFiles::Write(m_scratch->filePath(QStringLiteral("book.csv")), book);
    QVERIFY(Admit({QStringLiteral("--contacts"), bookPath}));
    const QString saved = m_scratch->filePath(QStringLiteral("saved.csv"));
    m_seam->fileToSave = saved;
    QSignalSpy status(m_pane.get(), &CiPhoneView::StatusTextChanged);
    QSignalSpy busy(m_pane.get(), &CiPhoneView::BusyChanged);
    m_pane->OnImportAddressBook();
    // Exactly one save dialog, whose second field is the CSV file filter.
    QCOMPARE(m_seam->saveDialogs.size(), 1);
    QCOMPARE(m_seam->saveDialogs[0][1], QStringLiteral("CSV Files (*.csv)"));
    QCOMPARE(m_pane->StatusText(), QStringLiteral("Importing Address Book"));
    QVERIFY(WaitIdle());
    QCOMPARE(TestFiles::Read(saved), book);
    // Exactly two status emissions: the import text, then the clear to empty. Busy likewise
    // toggles twice and no message box appears.
    QCOMPARE(status.size(), 2);
    QCOMPARE(status[1][0].toString(), QString());
    QCOMPARE(busy.size(), 2);
    QCOMPARE(m_seam->messages.size(), 0);
}

// While a delete is running, import does nothing: no save dialog and no message, even with
// fileToSave preset.
void TestDevicePane::importRefusedWhileDeleting()
{
    QVERIFY(Admit());
    m_seam->answerYes = true;
    m_seam->fileToSave = m_scratch->filePath(QStringLiteral("saved.csv"));
    m_pane->StartDelete(0);
    QVERIFY(m_pane->IsBusy());
    m_pane->OnImportAddressBook();
    QCOMPARE(m_seam->saveDialogs.size(), 0);
    QCOMPARE(m_seam->messages.size(), 0);
    // Letting the delete finish keeps it from running into cleanup().
    QVERIFY(WaitIdle());
}

void TestDevicePane::renamedItemShownKeepingPlace()
{
    // Sixty extra files t00 to t59, zero-padded so name order matches number order; with x, y and
    // z, Music holds 63 rows.
    for (int i = 0; i < 60; ++i) {
        TestFiles::Write(
            m_store->filePath(QStringLiteral("Music/t%1.mp3").arg(i, 2, 10, QChar(u'0'))), "t");
    }
    // Started directly, so only the connected state is waited for before Music is selected.
    m_device = m_link->StartDevice({QStringLiteral("--store"), m_store->path()});
    QVERIFY(QTest::qWaitFor([&] { return m_pane->IsDeviceConnected(); }, 10000));
    m_pane->show();
    m_pane->SelectCategory(CDeviceCategory::Music);
    QTRY_COMPARE(m_pane->ShownNames().size(), 63);
    CiPhoneListCtrl& list = *m_pane->FileList();
    const int selected = RowOf(QStringLiteral("t40.mp3"));
    list.setCurrentIndex(list.model()->index(selected, 0));
    // t30 at the top puts t05 above the rows in view; the renamed w05 sorts after t59 and before
    // x, which is below them.
    list.scrollTo(list.model()->index(RowOf(QStringLiteral("t30.mp3")), 0),
                  QAbstractItemView::PositionAtTop);
    QCOMPARE(list.indexAt(QPoint(0, 0)).data().toString(), QStringLiteral("t30.mp3"));

    // Same count, one name changed, moving from above the rows in view to below them: shown at
    // the next tick, with the same row selected and the same row at the top.
    QVERIFY(QFile::rename(m_store->filePath(QStringLiteral("Music/t05.mp3")),
                          m_store->filePath(QStringLiteral("Music/w05.mp3"))));
    QTRY_VERIFY(m_pane->ShownNames().contains(QStringLiteral("w05.mp3")));
    QCOMPARE(m_pane->ShownNames().size(), 63);
    QVERIFY(!m_pane->ShownNames().contains(QStringLiteral("t05.mp3")));
    // Before the rename, t40 was row 40 and t30 row 30. With t05 gone from above, they become rows
    // 39 and 29, so these checks by name require the pane to move the selection and the scroll
    // position with the shift.
    QCOMPARE(list.currentIndex().data().toString(), QStringLiteral("t40.mp3"));
    QVERIFY(list.selectionModel()->isRowSelected(list.currentIndex().row()));
    QCOMPARE(list.indexAt(QPoint(0, 0)).data().toString(), QStringLiteral("t30.mp3"));
}

void TestDevicePane::lossShowsOneBox()
{
    // The device closes the back-channel in the middle of the body.
    const QString script = TestFiles::Write(m_scratch->filePath(QStringLiteral("lose.txt")),
                                            "FileSend\n@ok\n20000\n@ok\n@body 8192\n@close\n");
    // The script makes the simulator's download stop part way through the body, as described
    // above.
    QVERIFY(Admit({QStringLiteral("--download-script"), script}));
    // The whole scratch folder is the destination; only the error box and the pane state are
    // checked afterwards.
    m_seam->folderToChoose = m_scratch->path();
    m_pane->StartDownload(0);
    QVERIFY(WaitIdle());
    QCOMPARE(m_seam->Texts(),
             QStringList{QStringLiteral("There was an error while transferring files.\n"
                                        "Connection to the device was lost.")});
    // The link is gone: the list empties and the pane says how to connect again.
    QTRY_VERIFY(!m_pane->IsDeviceConnected());
    QCOMPARE(m_pane->ShownNames(), QStringList());
    QCOMPARE(m_pane->StatusText(), QString());
    // Three more refresh periods bring no second box, so later ticks on the lost link stay quiet.
    QTest::qWait(3 * kTestRefresh.count());
    QCOMPARE(m_seam->messages.size(), 1);
}

void TestDevicePane::mismatchWhileBoxOpenShowsNone()
{
    // A device with a password of its own, trying again and again while the box is open.
    bool retried = false;
    // The recorder runs this while the box is shown. It keeps the box open until the simulator's
    // cmd trace holds three UserPassword attempts, giving up after 15 s.
    m_seam->whileMessageShown = [&](const CSeamRecorder::Message&) {
        retried = QTest::qWaitFor(
            [&] {
                return m_device->TraceLines("cmd").count(QStringLiteral("> UserPassword")) >= 3;
            },
            15000);
    };
    // The device gets its own password through --password, so the desktop's does not match, and
    // --retry makes it repeat the attempt.
    m_device = m_link->StartDevice({QStringLiteral("--store"), m_store->path(),
                                    QStringLiteral("--password"), QStringLiteral("theirs"),
                                    QStringLiteral("--retry")});
    QTRY_COMPARE_WITH_TIMEOUT(m_seam->messages.size(), 1, 10000);
    // The retries arrived while the first box was open, yet exactly one box was shown.
    QVERIFY(retried);
    QCOMPARE(m_seam->messages.size(), 1);
    QVERIFY(m_seam->messages[0].text.startsWith(
        QStringLiteral("The password set in Desktop application does not match")));
}

QTEST_MAIN(TestDevicePane)
#include "test_device_pane.moc"
