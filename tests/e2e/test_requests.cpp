/*
 * Runs requests the session starts over the device's back-channel once a device is admitted:
 * downloading a file or a folder tree into a local folder, deleting a file the device may accept
 * or refuse, and fetching the address book into a local file. init gives each test a fresh
 * fixture, a scratch folder and a device store seeded with Documents/d.txt (10000 bytes) plus a
 * Folders/T tree. Each test calls Admit first, then Request. Request counts requestDone notices
 * beforehand, so it waits for the end of its own request and not an earlier one.
 */
#include "LinkFixture.h"
#include "PatternBytes.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Device requests on the back-channel: downloads, deletions and the address book.
class TestRequests : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void downloadFile();
    void downloadFolderTree();
    void hostileDownloadStaysInside();
    void deleteConfirmed();
    void deleteRefusedKeepsEverything();
    void contacts_data();
    void contacts();
    void contactsLostKeepsOldFile();

private:
    // Starts the device with extra arguments and waits until it is admitted with a back-channel.
    bool Admit(const QStringList& arguments = {});
    // Returns false at once, without waiting, if the session refuses to start the request. A
    // delete passes only the device path, and a contacts fetch only the destination file.
    bool Request(RequestKind kind, const QString& first, const QString& second = {});

    // Held by pointer so that init can replace each one per test; assigning a new one deletes the
    // previous test's object.
    std::unique_ptr<CLinkFixture> m_link;
    std::unique_ptr<QTemporaryDir> m_store;
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<CDeviceSim> m_device;
};

void TestRequests::init()
{
    m_link = std::make_unique<CLinkFixture>();
    m_store = std::make_unique<QTemporaryDir>();
    m_scratch = std::make_unique<QTemporaryDir>();
    TestFiles::Write(m_store->filePath(QStringLiteral("Documents/d.txt")), PatternBytes(10000));
    TestFiles::Write(m_store->filePath(QStringLiteral("Folders/T/a")), "abc");
    TestFiles::Write(m_store->filePath(QStringLiteral("Folders/T/S/b")), PatternBytes(5000));
}

void TestRequests::cleanup()
{
    // The device simulator goes before the fixture whose session it talks to. The store and
    // scratch folders live on until the next init replaces them.
    m_device.reset();
    m_link.reset();
}

bool TestRequests::Admit(const QStringList& arguments)
{
    // The store argument always comes first; a test's extra arguments are appended after it.
    m_device =
        m_link->StartDevice(QStringList{QStringLiteral("--store"), m_store->path()} + arguments);
    // The device's first, empty queue pass must end, and the device must report that it was
    // accepted, before any request is made.
    return CLinkFixture::WaitForPassEnd(*m_device) &&
           !m_device->WaitForLine(QStringLiteral("accepted")).isNull();
}

bool TestRequests::Request(RequestKind kind, const QString& first, const QString& second)
{
    const int done = m_link->Notices().Count(QStringLiteral("requestDone"));
    return m_link->Session().StartRequest(kind, first, second) &&
           m_link->Notices().WaitFor(QStringLiteral("requestDone"), done + 1);
}

void TestRequests::downloadFile()
{
    QVERIFY(Admit());
    const QString dest = m_scratch->filePath(QStringLiteral("dest"));
    // The destination folder has to exist before the request.
    QDir().mkpath(dest);
    QVERIFY(Request(kRequestDownload, QStringLiteral("Documents/d.txt"), dest));
    QCOMPARE(TestFiles::Read(dest + QStringLiteral("/d.txt")), PatternBytes(10000));
    // A single file lands straight in dest, without its Documents folder, unlike a folder
    // download.
    QCOMPARE(TestFiles::Snapshot(dest), QStringList{QStringLiteral("d.txt")});
    QVERIFY(m_link->Notices().Lines().contains(QStringLiteral("explore ") + dest));
    const QStringList back = m_device->TraceLines("back");
    // Skips the first four back-channel lines. Then comes the download request by device path,
    // answered by the device's own FileSend and the size 10000.
    QCOMPARE(back.mid(4, 7), (QStringList{QStringLiteral("> FileReceive"), QStringLiteral("< OK"),
                                          QStringLiteral("> Documents/d.txt"),
                                          QStringLiteral("< OK"), QStringLiteral("< FileSend"),
                                          QStringLiteral("> OK"), QStringLiteral("< 10000")}));
}

void TestRequests::downloadFolderTree()
{
    QVERIFY(Admit());
    const QString dest = m_scratch->filePath(QStringLiteral("dest"));
    QDir().mkpath(dest);
    QVERIFY(Request(kRequestDownload, QStringLiteral("Folders/T"), dest));
    // A folder download keeps the device-side path Folders/T below dest.
    QCOMPARE(TestFiles::Read(dest + QStringLiteral("/Folders/T/a")), QByteArray("abc"));
    QCOMPARE(TestFiles::Read(dest + QStringLiteral("/Folders/T/S/b")), PatternBytes(5000));
    // Snapshot lists folders and files relative to dest, in sorted order. The two bodies, 3 bytes
    // of a and 5000 of S/b, make up the 5003 that the pane counts below.
    QCOMPARE(TestFiles::Snapshot(dest),
             (QStringList{QStringLiteral("Folders"), QStringLiteral("Folders/T"),
                          QStringLiteral("Folders/T/S"), QStringLiteral("Folders/T/S/b"),
                          QStringLiteral("Folders/T/a")}));
    // The download is not followed by a loss notice.
    QCOMPARE(m_link->Notices().Count(QStringLiteral("linkError 0")), 0);
    // The pane's byte count adds up to every body that arrived, told before the request ends.
    QCOMPARE(m_link->Notices().BytesReceived(), 5003);
}

// Whatever is asked for, the scripted device answers with one tree containing an unknown word, one
// good file and paths that try to leave dest.
void TestRequests::hostileDownloadStaysInside()
{
    // What the device answers to any download: an unknown word, a good file, then paths that
    // try to leave the folder, through names and through a planted link.
    QStringList script = {QStringLiteral("DirectorySend"),
                          QStringLiteral("@ok"),
                          QStringLiteral("Bogus"),
                          QStringLiteral("@ok"),
                          QStringLiteral("DirectoryName"),
                          QStringLiteral("@ok"),
                          QStringLiteral("Folders/ok"),
                          QStringLiteral("@ok"),
                          QStringLiteral("FileSend"),
                          QStringLiteral("@ok"),
                          QStringLiteral("Folders/ok/fine.txt"),
                          QStringLiteral("@ok"),
                          QStringLiteral("3"),
                          QStringLiteral("@ok"),
                          QStringLiteral("@body 3")};
    // Each of these seven paths is sent twice, once as a folder name and once as a file with a
    // 4-byte body.
    const QStringList hostile = {
        QStringLiteral("../x"),    QStringLiteral("/etc/x"),       QStringLiteral("a/../../x"),
        QStringLiteral("C:\\\\x"), QStringLiteral("a\\\\..\\\\x"), QStringLiteral("link/x"),
        QStringLiteral("..")};
    for (const QString& path : hostile) {
        script << QStringLiteral("DirectoryName") << QStringLiteral("@ok") << path
               << QStringLiteral("@ok");
        script << QStringLiteral("FileSend") << QStringLiteral("@ok") << path
               << QStringLiteral("@ok") << QStringLiteral("4") << QStringLiteral("@ok")
               << QStringLiteral("@body 4");
    }
    // The tree is closed as usual, so that the exchange can end in step.
    script << QStringLiteral("EndDirectory") << QStringLiteral("@ok");
    const QString scriptPath = m_scratch->filePath(QStringLiteral("script.txt"));
    // One script line per entry, ending in a newline.
    TestFiles::Write(scriptPath, script.join(u'\n').toUtf8() + '\n');

    const QString parent = m_scratch->filePath(QStringLiteral("parent"));
    const QString dest = parent + QStringLiteral("/dest");
    const QString outside = parent + QStringLiteral("/outside");
    QDir().mkpath(dest);
    QDir().mkpath(outside);
    // dest/link points at outside, a sibling of dest. Following it for "link/x" would write
    // outside dest.
    QVERIFY(QFile::link(outside, dest + QStringLiteral("/link")));
    // This listing of parent already holds dest, outside and the link; the only thing the download
    // may add is the good file and its folders.
    const QStringList before = TestFiles::Snapshot(parent);

    QVERIFY(Admit({QStringLiteral("--download-script"), scriptPath}));
    QVERIFY(Request(kRequestDownload, QStringLiteral("Folders/anything"), dest));
    QCOMPARE(TestFiles::Read(dest + QStringLiteral("/Folders/ok/fine.txt")), PatternBytes(3));
    QStringList expected = before;
    expected << QStringLiteral("dest/Folders") << QStringLiteral("dest/Folders/ok")
             << QStringLiteral("dest/Folders/ok/fine.txt");
    expected.sort();
    QCOMPARE(TestFiles::Snapshot(parent), expected);
    // All the refused paths together raise a single "refused" notice.
    QCOMPARE(m_link->Notices().Lines(QStringLiteral("refused")).size(), 1);

    QCOMPARE(m_link->Notices().Count(QStringLiteral("linkError 0")), 0);
    // The exchange stayed in step: the next request on the same channel works.
    QVERIFY(m_link->Session().StartRequest(kRequestDelete, QStringLiteral("Documents/d.txt")));
    QVERIFY(m_link->Notices().WaitFor(QStringLiteral("deleted 0 d.txt")));
}

void TestRequests::deleteConfirmed()
{
    QVERIFY(Admit());
    // d.txt is the only entry in category 0 when the device is admitted.
    QCOMPARE(m_link->Session().Catalogue().CountInCategory(0), 1);
    QVERIFY(Request(kRequestDelete, QStringLiteral("Documents/d.txt")));
    // The notice gives the category, then the bare name.
    QVERIFY(m_link->Notices().Lines().contains(QStringLiteral("deleted 0 d.txt")));
    QCOMPARE(m_link->Session().Catalogue().CountInCategory(0), 0);
    QVERIFY(!QFile::exists(m_store->filePath(QStringLiteral("Documents/d.txt"))));
}

void TestRequests::deleteRefusedKeepsEverything()
{
    // The simulated device answers the delete with NO.
    QVERIFY(Admit({QStringLiteral("--delete-verdict"), QStringLiteral("NO")}));
    QVERIFY(Request(kRequestDelete, QStringLiteral("Documents/d.txt")));
    QCOMPARE(m_link->Notices().Lines(QStringLiteral("deleted")), QStringList());
    QCOMPARE(m_link->Session().Catalogue().CountInCategory(0), 1);
    // The connections are still there: a download on the same channel succeeds.
    const QString dest = m_scratch->filePath(QStringLiteral("after"));
    QDir().mkpath(dest);
    // A refused delete leaves the channel usable: the same file still downloads in full.
    QVERIFY(Request(kRequestDownload, QStringLiteral("Documents/d.txt"), dest));
    QCOMPARE(TestFiles::Read(dest + QStringLiteral("/d.txt")), PatternBytes(10000));
}

void TestRequests::contacts_data()
{
    // The sizes cover an empty book, exactly one chunk, and 3 × 4096 + 17 = 12305 bytes, which is
    // three full chunks plus 17 bytes.
    QTest::addColumn<qsizetype>("size");
    QTest::newRow("empty") << qsizetype(0);
    QTest::newRow("one chunk") << qsizetype(4096);
    QTest::newRow("several chunks") << qsizetype(3 * 4096 + 17);
}

void TestRequests::contacts()
{
    QFETCH(qsizetype, size);
    const QString book = m_scratch->filePath(QStringLiteral("book.csv"));
    TestFiles::Write(book, PatternBytes(size));
    QVERIFY(Admit({QStringLiteral("--contacts"), book}));
    const QString saved = m_scratch->filePath(QStringLiteral("saved/contacts.csv"));
    QDir().mkpath(QFileInfo(saved).absolutePath());
    // Existing contents must be replaced completely; with size 0 the file ends up empty.
    TestFiles::Write(saved, "old contents that must go");
    QVERIFY(Request(kRequestContacts, saved));
    QCOMPARE(TestFiles::Read(saved), PatternBytes(size));
    // The explore notice names the folder of the saved file, not the file itself.
    QVERIFY(m_link->Notices().Lines().contains(QStringLiteral("explore ") +
                                               QFileInfo(saved).absolutePath()));
}

void TestRequests::contactsLostKeepsOldFile()
{
    const QString book = m_scratch->filePath(QStringLiteral("book.csv"));
    // 3 × 4096 + 1 = 12289 bytes, so the book needs four chunks.
    TestFiles::Write(book, PatternBytes(3 * 4096 + 1));
    // The device goes away after the first chunk of the address book.
    QVERIFY(Admit({QStringLiteral("--contacts"), book, QStringLiteral("--close-after"),
                   QStringLiteral("5"), QStringLiteral("--on-channel"), QStringLiteral("back")}));
    const QString saved = m_scratch->filePath(QStringLiteral("contacts.csv"));
    TestFiles::Write(saved, "previous");
    QVERIFY(Request(kRequestContacts, saved));
    // The old file survives a transfer that broke off.
    QCOMPARE(TestFiles::Read(saved), QByteArray("previous"));
    // With Hidden in the filter, only the two files appear: no partial or temporary file is left
    // behind.
    QCOMPARE(QDir(m_scratch->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("book.csv"), QStringLiteral("contacts.csv")}));
    QVERIFY(m_link->Notices().Lines().contains(QStringLiteral("linkError 0")));
    // The request's word comes last, after the loss was reported.
    QCOMPARE(m_link->Notices().Lines().last(), QStringLiteral("requestDone"));
}

QTEST_GUILESS_MAIN(TestRequests)
#include "test_requests.moc"
