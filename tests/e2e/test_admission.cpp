#include "DelayRelay.h"
#include "LinkFixture.h"
#include "TestFiles.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

// A device finding its way in: the admission order, the password verdicts, peers that never
// speak, devices that come back, and the goodbye at shutdown.
class TestAdmission : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void admitsInOrder();
    void rejectedPasswordKeepsListening();
    void silentPeerDoesNotHoldTheListener();
    void knownAddressSkipsNameAndBackChannel();
    void reconnectMidExchangeKeepsTheNewConnection_data();
    void reconnectMidExchangeKeepsTheNewConnection();
    void slowNetworkListingIsNotCut();
    void shutdownSaysGoodbyeOnBothChannels();
    void shutdownIsPromptMidExchange();
    void shutdownSaysGoodbyeBetweenExchanges();
};

void TestAdmission::admitsInOrder()
{
    CLinkFixture link;
    auto device = link.StartDevice({QStringLiteral("--name"), QStringLiteral("Pocket")});
    QVERIFY(CLinkFixture::WaitForPassEnd(*device));
    const QStringList expected = {QStringLiteral("> UserPassword"),
                                  QStringLiteral("< OK"),
                                  QStringLiteral("> BE_QZIHZZJA_MUU"),
                                  QStringLiteral("< Valid"),
                                  QStringLiteral("> SendDeviceName"),
                                  QStringLiteral("< OK"),
                                  QStringLiteral("< Pocket"),
                                  QStringLiteral("> SendDeviceFiles"),
                                  QStringLiteral("< OK"),
                                  QStringLiteral("< EndDeviceFiles"),
                                  QStringLiteral("> OK"),
                                  QStringLiteral("> EndFiles"),
                                  QStringLiteral("< OK")};
    QCOMPARE(device->TraceLines("cmd"), expected);
    // The back-channel was opened to the device's own port.
    QVERIFY(!device->WaitForLine(QStringLiteral("accepted")).isNull());
    QCOMPARE(link.Notices().Header(), QStringLiteral("Connected to \"Pocket\""));
    QVERIFY(link.Notices().Lines().contains(QStringLiteral("refreshFileList")));
}

void TestAdmission::rejectedPasswordKeepsListening()
{
    CLinkFixture link;
    link.Passwords().SetActivePassword(QStringLiteral("ours"));
    auto stranger =
        link.StartDevice({QStringLiteral("--password"), QStringLiteral("theirs")}, "127.0.0.2");
    QVERIFY(link.Notices().WaitFor(QStringLiteral("linkError 1")));
    QVERIFY(!stranger->WaitForLine(QStringLiteral("closed cmd")).isNull());
    QVERIFY(!stranger->TraceLines("cmd").contains(QStringLiteral("> SendDeviceName")));

    auto friendly =
        link.StartDevice({QStringLiteral("--password"), QStringLiteral("ours")}, "127.0.0.3");
    QVERIFY(CLinkFixture::WaitForPassEnd(*friendly));
    QCOMPARE(friendly->TraceLines("cmd").at(2), QStringLiteral("> ours"));
}

void TestAdmission::silentPeerDoesNotHoldTheListener()
{
    // A receive timeout far longer than the wait below: only a listener that does not wait for
    // the silent peer admits the device in time.
    CLinkFixture link(std::chrono::seconds(60));
    CSocket silent = CSocket::ConnectTo("127.0.0.1", link.Session().ListeningPort(),
                                        std::chrono::seconds(2), "127.0.0.4");
    QVERIFY(silent.IsValid());
    auto device = link.StartDevice();
    QVERIFY(CLinkFixture::WaitForPassEnd(*device, 1, 10000));
}

void TestAdmission::knownAddressSkipsNameAndBackChannel()
{
    CLinkFixture link;
    auto first = link.StartDevice({QStringLiteral("--name"), QStringLiteral("First")});
    QVERIFY(CLinkFixture::WaitForPassEnd(*first));
    QVERIFY(!first->WaitForLine(QStringLiteral("accepted")).isNull());
    first.reset(); // the device goes away without the desktop noticing

    auto again = link.StartDevice({QStringLiteral("--name"), QStringLiteral("Again")});
    QVERIFY(CLinkFixture::WaitForPassEnd(*again));
    const QStringList trace = again->TraceLines("cmd");
    QVERIFY(!trace.contains(QStringLiteral("> SendDeviceName")));
    QVERIFY(trace.contains(QStringLiteral("> SendDeviceFiles")));
    QVERIFY(again->Lines().filter(QStringLiteral("accepted")).isEmpty());
    QCOMPARE(link.Notices().Header(), QStringLiteral("Connected to \"First\""));
}

void TestAdmission::reconnectMidExchangeKeepsTheNewConnection_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("queue pass") << false;
    QTest::newRow("download") << true;
}

// The device comes back from its known address while an exchange of its first connection is
// still waiting (its old connection went quiet). The old exchange's failure must close only
// what it used: the new command channel stays, and no loss is reported for a device that is
// back.
void TestAdmission::reconnectMidExchangeKeepsTheNewConnection()
{
    QFETCH(bool, download);
    CLinkFixture link(std::chrono::seconds(2));
    QTemporaryDir dir;
    const QString big =
        TestFiles::Write(dir.filePath(QStringLiteral("big.bin")), QByteArray(1 << 20, 'x'));
    TestFiles::Write(dir.filePath(QStringLiteral("store/Documents/big.bin")),
                     QByteArray(1 << 20, 'y'));
    if (!download)
        link.Session().Queue().Add(big);
    // The first connection stops answering in the middle of the body on the channel in use.
    auto first = link.StartDevice(
        {QStringLiteral("--stall-after"), download ? QStringLiteral("12") : QStringLiteral("40"),
         QStringLiteral("--on-channel"), download ? QStringLiteral("back") : QStringLiteral("cmd"),
         QStringLiteral("--store"), dir.filePath(QStringLiteral("store"))});
    if (download) {
        QVERIFY(CLinkFixture::WaitForPassEnd(*first));
        QVERIFY(!first->WaitForLine(QStringLiteral("accepted")).isNull());
        QVERIFY(link.Session().StartRequest(kRequestDownload, QStringLiteral("Documents/big.bin"),
                                            dir.filePath(QStringLiteral("out"))));
        QVERIFY(CLinkFixture::WaitForTrace(*first, QStringLiteral("back"),
                                           QStringLiteral("> FileReceive")));
    } else {
        QVERIFY(CLinkFixture::WaitForTrace(*first, QStringLiteral("cmd"),
                                           QStringLiteral("> FileSend")));
    }

    // The same address, a port of its own (the first one still holds the usual one).
    auto again = link.StartDevice({QStringLiteral("--port"), QStringLiteral("0")});
    QVERIFY(CLinkFixture::WaitForPassEnd(*again));
    if (download)
        QVERIFY(link.Notices().WaitFor(QStringLiteral("requestDone"), 1, std::chrono::seconds(10)));
    // Whatever the old exchange did on failing, the new connection still carries a pass.
    link.Session().Queue().Add(
        TestFiles::Write(dir.filePath(QStringLiteral("later.txt")), QByteArray("later")));
    link.Session().StartTransfer();
    QVERIFY2(!again->WaitForLine(QStringLiteral("received Documents/later.txt"), 10000).isNull(),
             qPrintable(again->TraceLines("cmd").join(u'|')));
    QCOMPARE(link.Notices().Count(QStringLiteral("linkError 0")), 0);
    QCOMPARE(link.Notices().Header(), QStringLiteral("Connected to \"Satchel Sim\""));
}

// Every listing entry costs a round trip: a device with many files behind a slow network takes
// longer than any fixed bound for the whole listing, yet keeps a network's pace and is never
// cut off.
void TestAdmission::slowNetworkListingIsNotCut()
{
    constexpr int kEntries = 60;
    constexpr auto kDelay = std::chrono::milliseconds(15);
    // Two delays a round trip make the listing take about 1.8 s: well past a 1 s window, at
    // a pace (30 ms an entry) well inside 200 ms an entry.
    CLinkFixture link(std::chrono::seconds(3), [](CLinkConfig& config) {
        config.listingTimeout = std::chrono::seconds(1);
        config.listingEntryTime = std::chrono::milliseconds(200);
    });
    QTemporaryDir store;
    for (int i = 0; i < kEntries; ++i)
        TestFiles::Write(store.filePath(QStringLiteral("Images/photo%1.jpg").arg(i)), "p");
    CDelayRelay relay("127.0.0.1", link.Session().ListeningPort(), kDelay, "127.0.0.2");
    auto device =
        link.StartDevice({QStringLiteral("--store"), store.path(), QStringLiteral("--desktop-port"),
                          QString::number(relay.Port())});
    QVERIFY2(CLinkFixture::WaitForPassEnd(*device, 1, 20000),
             qPrintable(device->TraceLines("cmd").join(u'|')));
    QCOMPARE(link.Session().Catalogue().CountInCategory(3), kEntries);
    QVERIFY(link.Session().HasConnection());
    QCOMPARE(link.Notices().Count(QStringLiteral("linkError 0")), 0);
}

void TestAdmission::shutdownSaysGoodbyeOnBothChannels()
{
    CLinkFixture link;
    auto device = link.StartDevice();
    QVERIFY(CLinkFixture::WaitForPassEnd(*device));
    QVERIFY(!device->WaitForLine(QStringLiteral("accepted")).isNull());
    link.EndSession();
    QVERIFY(CLinkFixture::WaitForTrace(*device, QStringLiteral("cmd"),
                                       QStringLiteral("> EndConnection")));
    QVERIFY(CLinkFixture::WaitForTrace(*device, QStringLiteral("back"),
                                       QStringLiteral("> EndConnection")));
}

void TestAdmission::shutdownIsPromptMidExchange()
{
    CLinkFixture link(std::chrono::seconds(30));
    QTemporaryDir dir;
    QFile big(dir.filePath(QStringLiteral("big.bin")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(1 << 20, 'x'));
    big.close();
    link.Session().Queue().Add(big.fileName());
    // The device stops answering in the middle of the file: the desktop waits on a receive.
    auto device = link.StartDevice({QStringLiteral("--stall-after"), QStringLiteral("40")});
    QVERIFY(
        CLinkFixture::WaitForTrace(*device, QStringLiteral("cmd"), QStringLiteral("> FileSend")));
    QTest::qWait(200);
    QElapsedTimer timer;
    timer.start();
    link.EndSession();
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

// Closing while a pass runs: the goodbye must never land inside an exchange, where the device
// would read it as a name, a size or an answer.
void TestAdmission::shutdownSaysGoodbyeBetweenExchanges()
{
    // Where the pass is when the desktop closes is a matter of timing: a few rounds.
    for (int round = 0; round < 3; ++round) {
        CLinkFixture link;
        QTemporaryDir dir;
        for (int i = 0; i < 40; ++i) {
            link.Session().Queue().Add(
                TestFiles::Write(dir.filePath(QStringLiteral("f%1.txt").arg(i)),
                                 QByteArray(100, char('a' + i % 26))));
        }
        // Behind a slow network the pass spends nearly all its time inside its exchanges.
        CDelayRelay relay("127.0.0.1", link.Session().ListeningPort(),
                          std::chrono::milliseconds(10), "127.0.0.2");
        auto device =
            link.StartDevice({QStringLiteral("--desktop-port"), QString::number(relay.Port())});
        QVERIFY2(CLinkFixture::WaitForTrace(*device, QStringLiteral("cmd"),
                                            QStringLiteral("> FileSend"), 2 + round),
                 qPrintable(device->TraceLines("cmd").join(u'|')));
        link.EndSession();
        QVERIFY(!device->WaitForLine(QStringLiteral("closed cmd")).isNull());
        const QStringList trace = device->TraceLines("cmd");
        const qsizetype goodbye = trace.indexOf(QStringLiteral("> EndConnection"));
        if (goodbye >= 0) {
            QVERIFY2(goodbye >= 2 && trace.at(goodbye - 2) == QStringLiteral("> EndFiles") &&
                         trace.at(goodbye - 1) == QStringLiteral("< OK"),
                     qPrintable(trace.mid(std::max<qsizetype>(0, goodbye - 6)).join(u'|')));
        }
    }
}

QTEST_GUILESS_MAIN(TestAdmission)
#include "test_admission.moc"
