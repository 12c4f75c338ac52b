#include "PeerFixture.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace PeerFixture;
using namespace std::chrono_literals;

namespace {

constexpr auto kReceiveTimeout = 1500ms;

} // namespace

// The device hangs up after the k-th message it received, for every k of every exchange: the
// desktop must notice in time, keep what it has whole, close what the failure rules say, and
// take the next device as if nothing had happened.
class TestHostileClose : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void closeAfterMessage_data();
    void closeAfterMessage();
    void closeInsideDeviceReply_data();
    void closeInsideDeviceReply();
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
    const int admission = RecordedCount(Exchange::kAdmission, kReceiveTimeout);
    QVERIFY2(admission > 0, "no good admission to count from");
    for (const auto& e : exchanges) {
        const int total = RecordedCount(e.exchange, kReceiveTimeout);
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

    CExchangeRun run(exchange, kReceiveTimeout);
    const QStringList parentBefore = PeerFixture::Snapshot(run.Parent());
    const QStringList storeBefore = PeerFixture::Snapshot(run.Store());
    QVERIFY(run.Start({QStringLiteral("--close-after"), QString::number(k)}));
    auto& notices = run.Link().Notices();

    if (OnBackChannel(exchange)) {
        QVERIFY2(run.RunGood(), "no \"request done\" within its bound");
    } else {
        QVERIFY(!run.Device().WaitForLine(QStringLiteral("closed cmd"), 10000).isNull());
    }
    if (expectClosed) {
        QVERIFY2(PeerFixture::WaitForNoConnection(run.Link().Session(), 2 * kReceiveTimeout + 1s),
                 "the connections were left open");
    }

    const QString destination = CheckDestination(run, parentBefore);
    QVERIFY2(destination.isEmpty(), qPrintable(destination));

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

void TestHostileClose::closeInsideDeviceReply_data()
{
    // Where the device speaks several times in a row (a folder download), it can also hang
    // up between its own messages, or inside a chunk.
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<bool>("expectClosed");
    const QStringList full = {QStringLiteral("DirectorySend"), QStringLiteral("@ok"),
                              QStringLiteral("DirectoryName"), QStringLiteral("@ok"),
                              QStringLiteral("Folders/T/S"),   QStringLiteral("@ok"),
                              QStringLiteral("FileSend"),      QStringLiteral("@ok"),
                              QStringLiteral("Folders/T/S/b"), QStringLiteral("@ok"),
                              QStringLiteral("5000"),          QStringLiteral("@ok")};
    for (qsizetype i = 0; i < full.size(); i += 2) {
        QTest::addRow("after %s", qPrintable(full.at(i)))
            << full.mid(0, i + 1) + QStringList{QStringLiteral("@close")} << true;
    }
    QTest::newRow("inside the first chunk")
        << full + QStringList{QStringLiteral("@raw 100"), QStringLiteral("@close")} << true;
    QTest::newRow("inside the last chunk")
        << full + QStringList{QStringLiteral("@body 4096"), QStringLiteral("@raw 100"),
                              QStringLiteral("@close")}
        << true;
    QTest::newRow("after EndDirectory")
        << full + QStringList{QStringLiteral("@body 5000"), QStringLiteral("EndDirectory"),
                              QStringLiteral("@close")}
        << false;
}

void TestHostileClose::closeInsideDeviceReply()
{
    QFETCH(QStringList, script);
    QFETCH(bool, expectClosed);

    CExchangeRun run(Exchange::kDownloadFolder, kReceiveTimeout);
    QTemporaryDir scratch;
    const QString scriptPath = TestFiles::Write(scratch.filePath(QStringLiteral("script.txt")),
                                                script.join(u'\n').toUtf8() + '\n');
    const QStringList parentBefore = Snapshot(run.Parent());
    QVERIFY(run.Start({QStringLiteral("--download-script"), scriptPath}));
    QVERIFY2(run.RunGood(), "no \"request done\" within its bound");
    if (expectClosed) {
        QVERIFY2(WaitForNoConnection(run.Link().Session(), 2 * kReceiveTimeout + 1s),
                 "the connections were left open");
        QVERIFY(run.Link().Notices().Lines().contains(QStringLiteral("linkError 0")));
    } else {
        QCOMPARE(TestFiles::Read(run.Dest() + QStringLiteral("/Folders/T/S/b")), FileBody());
    }
    const QString destination = CheckDestination(run, parentBefore);
    QVERIFY2(destination.isEmpty(), qPrintable(destination));
    const QString next = AdmitNextDevice(run.Link());
    QVERIFY2(next.isEmpty(), qPrintable(next));
}

QTEST_GUILESS_MAIN(TestHostileClose)
#include "test_hostile_close.moc"
