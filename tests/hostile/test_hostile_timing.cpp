#include "PeerFixture.h"
#include "ScriptedPeer.h"
#include "TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace PeerFixture;
using namespace std::chrono_literals;

namespace {

constexpr auto kReceiveTimeout = 1000ms;

} // namespace

// Devices that take their time: silent at some step, dripping a byte now and then, or gone
// without a word. Every wait of the desktop has an end, and the next device gets in.
class TestHostileTiming : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void silentAtEachStep_data();
    void silentAtEachStep();
    void dripInsideAMessage();
    void drippingListingDoesNotHoldAdmission();
    void frozenDeviceIsGivenUp();
};

void TestHostileTiming::silentAtEachStep_data()
{
    QTest::addColumn<Exchange>("exchange");
    QTest::addColumn<int>("k");
    QTest::addColumn<bool>("expectClosed");
    const struct
    {
        const char* name;
        Exchange exchange;
    } exchanges[] = {{"admission", Exchange::kAdmission},
                     {"send file", Exchange::kSendFile},
                     {"download file", Exchange::kDownloadFile}};
    const int admission = RecordedCount(Exchange::kAdmission, kReceiveTimeout);
    QVERIFY(admission > 0);
    for (const auto& e : exchanges) {
        const int total = RecordedCount(e.exchange, kReceiveTimeout);
        QVERIFY2(total > 0, e.name);
        const bool send = e.exchange == Exchange::kSendFile;
        for (int k = send ? admission : 1; k <= total; ++k) {
            // As with a hang-up: silence after the desktop's last read goes unnoticed.
            const bool closed = OnBackChannel(e.exchange) ? k < total : k <= total - 2;
            QTest::addRow("%s after %d of %d", e.name, k, total) << e.exchange << k << closed;
        }
    }
}

void TestHostileTiming::silentAtEachStep()
{
    QFETCH(Exchange, exchange);
    QFETCH(int, k);
    QFETCH(bool, expectClosed);

    CExchangeRun run(exchange, kReceiveTimeout);
    const QStringList parentBefore = Snapshot(run.Parent());
    QVERIFY(run.Start({QStringLiteral("--stall-after"), QString::number(k)}));
    QElapsedTimer timer;
    timer.start();
    const QString channel = run.Channel();
    if (OnBackChannel(exchange))
        QVERIFY2(run.RunGood(), "no \"request done\" within its bound");
    if (expectClosed) {
        // The simulator's channel ends only when the desktop lets it go. An admission reads at
        // most two messages that the silent device leaves unanswered (its name, then the
        // listing); every other exchange fails at the first.
        const auto bound = 3 * kReceiveTimeout + 3s;
        QVERIFY2(!run.Device()
                      .WaitForLine(QStringLiteral("closed ") + channel, int(bound.count()))
                      .isNull(),
                 "the desktop is still waiting on the silent device");
        QVERIFY(WaitForNoConnection(run.Link().Session(), 1s));
        QVERIFY2(timer.elapsed() < bound.count(), qPrintable(QString::number(timer.elapsed())));
    } else {
        QDeadlineTimer deadline(5000);
        while (ReceivedCount(run.Device(), channel.toLatin1()) < k && !deadline.hasExpired())
            QTest::qWait(20);
    }
    const QString destination = CheckDestination(run, parentBefore);
    QVERIFY2(destination.isEmpty(), qPrintable(destination));
    const QString next = AdmitNextDevice(run.Link());
    QVERIFY2(next.isEmpty(), qPrintable(next));
}

void TestHostileTiming::dripInsideAMessage()
{
    // A file body trickles in a byte at a time, each byte well within the time any one read
    // may wait: only a deadline for the whole chunk ends it, and then one for the listing that
    // follows a failed download on the same channel, where every byte is a message of its own.
    const auto listing = 2 * kReceiveTimeout;
    CLinkFixture link(kReceiveTimeout,
                      [&](CLinkConfig& config) { config.listingTimeout = listing; });
    QTemporaryDir scratch;
    const QString dest = scratch.filePath(QStringLiteral("dest"));
    QDir().mkpath(dest);
    CScriptedPeer peer;
    CSocket desktop = peer.ConnectDesktopSide();
    desktop.SetTimeout(kReceiveTimeout);
    using namespace Script;
    QList<CPeerStep> steps = {
        Expect("UserPassword"), Send("OK"),   ExpectMessage(64),   Send("Valid"),
        Expect("FileReceive"),  Send("OK"),   ExpectMessage(1024), Send("OK"),
        Send("FileSend"),       Expect("OK"), Send("5000"),        Expect("OK")};
    for (int i = 0; i < 60; ++i)
        steps << Send("x") << Sleep(kReceiveTimeout / 4);
    peer.Run(steps);

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(link.Session().ReceiveFromDevice(desktop, QStringLiteral("Documents/d.txt"), dest),
             Outcome::kFailed);
    QVERIFY2(timer.elapsed() < (2 * kReceiveTimeout + listing + 1s).count(),
             qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(Snapshot(dest), QStringList());
    QVERIFY(link.Notices().Lines().contains(QStringLiteral("linkError 0")));
}

void TestHostileTiming::drippingListingDoesNotHoldAdmission()
{
    // A device that lists one tiny entry at a time, each just in time, for as long as it
    // likes: the listing has an end of its own, and another device does not wait for it.
    CLinkFixture link(kReceiveTimeout,
                      [](CLinkConfig& config) { config.listingTimeout = 3 * kReceiveTimeout; });
    CScriptedPeer dripper;
    using namespace Script;
    QList<CPeerStep> steps = {Connect(link.Session().ListeningPort()),
                              Expect("UserPassword"),
                              Send("OK"),
                              ExpectMessage(64),
                              Send("Valid"),
                              Expect("SendDeviceName"),
                              Send("OK"),
                              Send("Dripper"),
                              Expect("SendDeviceFiles"),
                              Send("OK")};
    for (int i = 0; i < 100; ++i)
        steps << Sleep(kReceiveTimeout / 2) << Send("/") << Expect("OK");
    dripper.Run(steps);
    QVERIFY(link.Notices().WaitFor(QStringLiteral("header Connected to \"Dripper\"")));

    QElapsedTimer timer;
    timer.start();
    const QString next = AdmitNextDevice(link, "127.0.0.9", 8000);
    QVERIFY2(next.isEmpty(), qPrintable(next));
    QVERIFY2(timer.elapsed() < 3 * kReceiveTimeout.count() + 3000,
             qPrintable(QString::number(timer.elapsed())));
    // The dripping device was let go.
    QVERIFY(dripper.Wait(5s));
    QVERIFY(!dripper.Error().isEmpty());
}

void TestHostileTiming::frozenDeviceIsGivenUp()
{
    // A half-open connection: the device is gone without a word (its process frozen, so the
    // system still takes our bytes, but nothing comes back and nothing is closed) when a
    // download starts.
    CExchangeRun run(Exchange::kDownloadFolder, kReceiveTimeout);
    const QStringList parentBefore = Snapshot(run.Parent());
    QVERIFY(run.Start());
    QVERIFY(CLinkFixture::WaitForPassEnd(run.Device()));
    QVERIFY(!run.Device().WaitForLine(QStringLiteral("accepted")).isNull());
    const qint64 pid = run.Device().ProcessId();
    QVERIFY(pid > 0);
    ::kill(pid_t(pid), SIGSTOP);
    const int done = run.Link().Notices().Count(QStringLiteral("requestDone"));
    QVERIFY(run.Link().Session().StartRequest(kRequestDownload, QStringLiteral("Folders/T"),
                                              run.Dest()));
    QElapsedTimer timer;
    timer.start();
    const bool requestDone =
        run.Link().Notices().WaitFor(QStringLiteral("requestDone"), done + 1, 10s);
    const bool closed = WaitForNoConnection(run.Link().Session(), 2s);
    const QString next = AdmitNextDevice(run.Link());
    ::kill(pid_t(pid), SIGCONT);
    QVERIFY(requestDone);
    QVERIFY2(timer.elapsed() < 2 * kReceiveTimeout.count() + 2000,
             qPrintable(QString::number(timer.elapsed())));
    QVERIFY(closed);
    const QString destination = CheckDestination(run, parentBefore);
    QVERIFY2(destination.isEmpty(), qPrintable(destination));
    QVERIFY2(next.isEmpty(), qPrintable(next));
}

QTEST_GUILESS_MAIN(TestHostileTiming)
#include "test_hostile_timing.moc"
