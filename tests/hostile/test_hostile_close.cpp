#include "PeerFixture.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

enum class Exchange
{
    kAdmission,
    kListing,
    kSendFile,
    kSendFolder,
    kDownloadFile,
    kDownloadFolder,
    kDelete,
    kContacts
};

bool OnBackChannel(Exchange exchange)
{
    return exchange != Exchange::kAdmission && exchange != Exchange::kSendFile &&
           exchange != Exchange::kSendFolder;
}

constexpr auto kReceiveTimeout = 1500ms;
const QByteArray kFileBody = TestFiles::Pattern(5000); // two chunks, the first one full

// One exchange with the simulated device, from admission to its end, with whatever
// misbehaviour the extra arguments ask for. Holds the folders it needs: the device's store,
// local files to send, and a parent folder that holds the download destination.
class CRun final
{
public:
    explicit CRun(Exchange exchange) : m_exchange(exchange)
    {
        TestFiles::Write(m_store.filePath(QStringLiteral("Documents/d.txt")), kFileBody);
        TestFiles::Write(m_store.filePath(QStringLiteral("Folders/T/a")), "abc");
        TestFiles::Write(m_store.filePath(QStringLiteral("Folders/T/S/b")), kFileBody);
        m_book = TestFiles::Write(m_scratch.filePath(QStringLiteral("book.csv")), kFileBody);
        m_file = TestFiles::Write(m_scratch.filePath(QStringLiteral("out/report.txt")), kFileBody);
        TestFiles::Write(m_scratch.filePath(QStringLiteral("out/Tree/x")), kFileBody);
        TestFiles::Write(m_scratch.filePath(QStringLiteral("out/Tree/Sub/y")), "yy");
        m_tree = m_scratch.filePath(QStringLiteral("out/Tree"));
        m_parent = m_scratch.filePath(QStringLiteral("parent"));
        m_dest = m_parent + QStringLiteral("/dest");
        QDir().mkpath(m_dest);
        m_contacts = TestFiles::Write(m_dest + QStringLiteral("/contacts.csv"), "previous");
    }

    CLinkFixture& Link() { return m_link; }
    CDeviceSim& Device() { return *m_device; }
    QString Parent() const { return m_parent; }
    QString Dest() const { return m_dest; }
    QString Store() const { return m_store.path(); }
    QString QueuedPath() const { return m_exchange == Exchange::kSendFolder ? m_tree : m_file; }

    // Runs the exchange; misbehaviour applies to its channel. False when the run itself could
    // not be set up; a failure of the exchange is for the caller to judge.
    bool Start(const QStringList& misbehaviour)
    {
        if (m_exchange == Exchange::kSendFile || m_exchange == Exchange::kSendFolder)
            m_link.Session().Queue().Add(QueuedPath());
        QStringList arguments = {QStringLiteral("--store"), m_store.path(),
                                 QStringLiteral("--contacts"), m_book};
        if (!misbehaviour.isEmpty()) {
            arguments << misbehaviour << QStringLiteral("--on-channel")
                      << QString::fromLatin1(OnBackChannel(m_exchange) ? "back" : "cmd");
        }
        m_device = PeerFixture::StartDevice(m_link, arguments);
        return m_device->IsListening();
    }

    // Waits for a good admission and, for back-channel exchanges, runs the request. False
    // when the device did not get that far.
    bool RunGood()
    {
        if (!CLinkFixture::WaitForPassEnd(*m_device) ||
            m_device->WaitForLine(QStringLiteral("accepted")).isNull())
            return false;
        return !OnBackChannel(m_exchange) || RunRequest();
    }

    // Runs the back-channel part; true when "request done" (or the refresh's return) came.
    bool RunRequest()
    {
        auto& session = m_link.Session();
        const int done = m_link.Notices().Count(QStringLiteral("requestDone"));
        switch (m_exchange) {
        case Exchange::kListing:
            session.RefreshDeviceFiles();
            return true;
        case Exchange::kDownloadFile:
            session.StartRequest(kRequestDownload, QStringLiteral("Documents/d.txt"), m_dest);
            break;
        case Exchange::kDownloadFolder:
            session.StartRequest(kRequestDownload, QStringLiteral("Folders/T"), m_dest);
            break;
        case Exchange::kDelete:
            session.StartRequest(kRequestDelete, QStringLiteral("Documents/d.txt"));
            break;
        case Exchange::kContacts:
            session.StartRequest(kRequestContacts, m_contacts);
            break;
        default:
            return true;
        }
        return m_link.Notices().WaitFor(QStringLiteral("requestDone"), done + 1, 10s);
    }

private:
    Exchange m_exchange;
    CLinkFixture m_link{kReceiveTimeout};
    QTemporaryDir m_store;
    QTemporaryDir m_scratch;
    QString m_book, m_file, m_tree, m_parent, m_dest, m_contacts;
    std::unique_ptr<CDeviceSim> m_device;
};

// How many messages the device receives in a good run of the exchange.
int RecordedCount(Exchange exchange)
{
    CRun run(exchange);
    if (!run.Start({}) || !run.RunGood())
        return -1;
    // The desktop's last "OK" may still be on its way to the device's trace: count once the
    // trace has been still for a while.
    const QByteArray channel = OnBackChannel(exchange) ? "back" : "cmd";
    int count = PeerFixture::ReceivedCount(run.Device(), channel);
    for (int still = 0; still < 5; ++still) {
        QTest::qWait(40);
        const int now = PeerFixture::ReceivedCount(run.Device(), channel);
        if (now != count) {
            count = now;
            still = -1;
        }
    }
    return count;
}

} // namespace

Q_DECLARE_METATYPE(Exchange)

// The device hangs up after the k-th message it received, for every k of every exchange: the
// desktop must notice in time, keep what it has whole, close what the failure rules say, and
// take the next device as if nothing had happened.
class TestHostileClose : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void closeAfterMessage_data();
    void closeAfterMessage();
};

void TestHostileClose::closeAfterMessage_data()
{
    QTest::addColumn<Exchange>("exchange");
    QTest::addColumn<int>("k");
    // Whether the desktop still had a message to read when the device hung up, and so must
    // have failed the exchange and closed both connections.
    QTest::addColumn<bool>("expectClosed");

    const struct
    {
        const char* name;
        Exchange exchange;
    } exchanges[] = {{"admission", Exchange::kAdmission},
                     {"listing", Exchange::kListing},
                     {"send file", Exchange::kSendFile},
                     {"send folder", Exchange::kSendFolder},
                     {"download file", Exchange::kDownloadFile},
                     {"download folder", Exchange::kDownloadFolder},
                     {"delete", Exchange::kDelete},
                     {"contacts", Exchange::kContacts}};
    const int admission = RecordedCount(Exchange::kAdmission);
    QVERIFY2(admission > 0, "no good admission to count from");
    for (const auto& e : exchanges) {
        const int total = RecordedCount(e.exchange);
        QVERIFY2(total > 0, e.name);
        // A pass that sends something starts where the admission's own pass would have ended
        // with "EndFiles"; the back-channel carries nothing before the request.
        int first = 1;
        if (e.exchange == Exchange::kSendFile || e.exchange == Exchange::kSendFolder)
            first = admission;
        for (int k = first; k <= total; ++k) {
            bool closed;
            if (!OnBackChannel(e.exchange))
                // The acknowledgement of "EndFiles" is not examined: a hang-up after the last
                // "OK" of the listing or after "EndFiles" goes unnoticed until the next use.
                closed = k <= total - 2;
            else if (e.exchange == Exchange::kDelete)
                closed = true; // the verdict is the device's last word
            else
                closed = k < total;
            QTest::addRow("%s after %d of %d", e.name, k, total) << e.exchange << k << closed;
        }
    }
}

void TestHostileClose::closeAfterMessage()
{
    QFETCH(Exchange, exchange);
    QFETCH(int, k);
    QFETCH(bool, expectClosed);

    CRun run(exchange);
    const QStringList parentBefore = PeerFixture::Snapshot(run.Parent());
    const QStringList storeBefore = PeerFixture::Snapshot(run.Store());
    QVERIFY2(run.Start({QStringLiteral("--close-after"), QString::number(k)}),
             qPrintable(run.Device().ErrorOutput()));
    auto& notices = run.Link().Notices();

    if (OnBackChannel(exchange)) {
        QVERIFY(CLinkFixture::WaitForPassEnd(run.Device()));
        QVERIFY(!run.Device().WaitForLine(QStringLiteral("accepted")).isNull());
        const int done = notices.Count(QStringLiteral("requestDone"));
        QVERIFY2(run.RunRequest(), "no \"request done\" within its bound");
        if (exchange != Exchange::kListing)
            QCOMPARE(notices.Count(QStringLiteral("requestDone")), done + 1);
    } else {
        QVERIFY(!run.Device().WaitForLine(QStringLiteral("closed cmd"), 10000).isNull());
    }
    if (expectClosed) {
        QVERIFY2(PeerFixture::WaitForNoConnection(2 * kReceiveTimeout + 1s),
                 "the connections were left open");
    }

    // Nothing outside the destination; nothing but whole files under their final names.
    const QStringList added = PeerFixture::Added(parentBefore, PeerFixture::Snapshot(run.Parent()));
    for (const QString& path : added) {
        QVERIFY2(path.startsWith(QStringLiteral("dest/")), qPrintable(path));
        QVERIFY2(!path.endsWith(QStringLiteral(".part")), qPrintable(path));
    }
    const QString dest = run.Dest();
    const auto wholeOrAbsent = [](const QString& path, const QByteArray& body) {
        return !QFile::exists(path) || TestFiles::Read(path) == body;
    };
    QVERIFY(wholeOrAbsent(dest + QStringLiteral("/d.txt"), kFileBody));
    QVERIFY(wholeOrAbsent(dest + QStringLiteral("/Folders/T/a"), "abc"));
    QVERIFY(wholeOrAbsent(dest + QStringLiteral("/Folders/T/S/b"), kFileBody));
    const QByteArray contacts = TestFiles::Read(dest + QStringLiteral("/contacts.csv"));
    QVERIFY(contacts == "previous" || contacts == kFileBody);

    // The queue lets an entry go only once the device holds it.
    if (exchange == Exchange::kSendFile || exchange == Exchange::kSendFolder) {
        const QStringList storeAdded =
            PeerFixture::Added(storeBefore, PeerFixture::Snapshot(run.Store()));
        const bool deviceHasIt = exchange == Exchange::kSendFile
                                     ? storeAdded.contains(QStringLiteral("Documents/report.txt"))
                                     : storeAdded.contains(QStringLiteral("Folders/Tree/Sub/y"));
        QVERIFY2(run.Link().Session().Queue().Contains(run.QueuedPath()) || deviceHasIt,
                 "the entry left the queue but the device does not hold it");
    }
    // A delete that failed deleted nothing.
    if (exchange == Exchange::kDelete)
        QVERIFY(notices.Lines(QStringLiteral("deleted")).isEmpty());

    const QString next = PeerFixture::AdmitNextDevice(run.Link());
    QVERIFY2(next.isEmpty(), qPrintable(next));
}

QTEST_GUILESS_MAIN(TestHostileClose)
#include "test_hostile_close.moc"
