#include "PatternBytes.h"
#include "PeerFixture.h"
#include "ScriptedPeer.h"
#include "TestFiles.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>

using namespace PeerFixture;
using namespace std::chrono_literals;

namespace {

// True once the desktop has closed its end of socket (end of stream or reset), within timeout.
bool ClosedByDesktop(const CSocket& socket, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    for (;;) {
        pollfd p{socket.Fd(), POLLIN, 0};
        const int rc = ::poll(&p, 1, int(qMax<qint64>(deadline.remainingTime(), 0)));
        if (rc <= 0)
            return false;
        char byte;
        const ssize_t n = ::recv(socket.Fd(), &byte, 1, MSG_DONTWAIT);
        if (n <= 0)
            return true;
    }
}

// Holds the sending thread at its first progress step until the test lets it go, so that
// something can happen while a transfer is surely under way.
class CTransferGate final
{
public:
    void Hold()
    {
        std::unique_lock lock(m_lock);
        if (m_held)
            return;
        m_held = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, 20s, [this] { return m_released; });
    }
    bool WaitUntilHeld()
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, 10s, [this] { return m_held; });
    }
    void Release()
    {
        std::lock_guard lock(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_released = false;
};

enum class Intruder
{
    kWrongPassword,
    kSilent,
    kAdmitted
};

} // namespace

Q_DECLARE_METATYPE(Intruder)

// Other hosts on the network: one that connects while a device is being served, and a crowd
// that connects and never speaks.
class TestHostileHosts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secondHostDuringTransfer_data();
    void secondHostDuringTransfer();
    void floodOfSilentConnections();
    void newcomerRightAfterABurstIsHeard();
};

void TestHostileHosts::secondHostDuringTransfer_data()
{
    QTest::addColumn<Intruder>("intruder");
    QTest::newRow("wrong password") << Intruder::kWrongPassword;
    QTest::newRow("silent") << Intruder::kSilent;
    QTest::newRow("right password") << Intruder::kAdmitted;
}

void TestHostileHosts::secondHostDuringTransfer()
{
    QFETCH(Intruder, intruder);
    constexpr auto kReceiveTimeout = 1500ms;
    CLinkFixture link(kReceiveTimeout);
    link.Passwords().SetActivePassword(QStringLiteral("ours"));
    QTemporaryDir files;
    QTemporaryDir store;
    const QByteArray body = PatternBytes(3 * 4096 + 10);
    const QString file = TestFiles::Write(files.filePath(QStringLiteral("big.txt")), body);
    CTransferGate gate;
    link.Notices().SetProgressHook([&](double step) {
        if (step > 0)
            gate.Hold();
    });
    link.Session().Queue().Add(file);

    auto first = StartDevice(link,
                             {QStringLiteral("--password"), QStringLiteral("ours"),
                              QStringLiteral("--store"), store.path()},
                             "127.0.0.2");
    QVERIFY(first->IsListening());
    QVERIFY(gate.WaitUntilHeld());

    // The second host, from another address, while the first chunk waits for its successor.
    std::unique_ptr<CDeviceSim> second;
    CSocket silent;
    CSocket bystander; // where a connect-back to the second host would land
    switch (intruder) {
    case Intruder::kWrongPassword:
    case Intruder::kAdmitted:
        second = StartDevice(
            link,
            {QStringLiteral("--password"),
             intruder == Intruder::kAdmitted ? QStringLiteral("ours") : QStringLiteral("theirs"),
             QStringLiteral("--name"), QStringLiteral("Second")},
            "127.0.0.3");
        QVERIFY(second->IsListening());
        QVERIFY(CLinkFixture::WaitForTrace(*second, QStringLiteral("cmd"),
                                           intruder == Intruder::kAdmitted
                                               ? QStringLiteral("< Valid")
                                               : QStringLiteral("< Invalid")));
        break;
    case Intruder::kSilent:
        bystander = CSocket::ListenOn("127.0.0.3", link.DevicePort());
        QVERIFY(bystander.IsValid());
        silent = CSocket::ConnectTo("127.0.0.1", link.Session().ListeningPort(), 2s, "127.0.0.3");
        QVERIFY(silent.IsValid());
        break;
    }
    gate.Release();

    // The first device's transfer is not disturbed.
    QVERIFY(
        CLinkFixture::WaitForTrace(*first, QStringLiteral("cmd"), QStringLiteral("> EndFiles")));
    QVERIFY(CLinkFixture::WaitForPassEnd(*first));
    QCOMPARE(TestFiles::Read(store.filePath(QStringLiteral("Documents/big.txt"))), body);
    QVERIFY(!link.Session().Queue().Contains(file));
    // Only one connection back, to the first device's own address.
    QCOMPARE(first->Lines().filter(QStringLiteral("accepted")).size(), 1);

    switch (intruder) {
    case Intruder::kWrongPassword:
        QVERIFY(link.Notices().WaitFor(QStringLiteral("linkError 1")));
        QVERIFY(!second->WaitForLine(QStringLiteral("closed cmd")).isNull());
        QVERIFY(second->Lines().filter(QStringLiteral("accepted")).isEmpty());
        QCOMPARE(link.Notices().Header(), QStringLiteral("Connected to \"Satchel Sim\""));
        break;
    case Intruder::kSilent:
        QVERIFY2(ClosedByDesktop(silent, kReceiveTimeout + 2s), "the silent host was kept");
        QVERIFY(!bystander.Accept(nullptr, nullptr, 500ms).IsValid());
        QCOMPARE(link.Notices().Header(), QStringLiteral("Connected to \"Satchel Sim\""));
        break;
    case Intruder::kAdmitted:
        // It is admitted once the first device's pass is over, and it alone gets the
        // connection back to its address.
        QVERIFY(CLinkFixture::WaitForPassEnd(*second));
        QVERIFY(!second->WaitForLine(QStringLiteral("accepted")).isNull());
        QCOMPARE(link.Notices().Header(), QStringLiteral("Connected to \"Second\""));
        QCOMPARE(first->Lines().filter(QStringLiteral("accepted")).size(), 1);
        break;
    }
}

void TestHostileHosts::floodOfSilentConnections()
{
    // Far more connections than may wait for their password at once, none of them saying a
    // word; the real device comes in the middle of them.
    constexpr auto kReceiveTimeout = 2000ms;
    constexpr int kFlood = 64;
    CLinkFixture link(kReceiveTimeout,
                      [](CLinkConfig& config) { config.maxPendingAdmissions = 8; });
    const Resources before = CurrentResources();
    std::vector<CSocket> crowd;
    for (int i = 0; i < kFlood; ++i) {
        crowd.push_back(
            CSocket::ConnectTo("127.0.0.1", link.Session().ListeningPort(), 2s, "127.0.0.4"));
        QVERIFY(crowd.back().IsValid());
    }
    // Waiting admissions are bounded: a worker each, no more than the cap allows.
    QVERIFY2(CurrentResources().threads <= before.threads + 2 * 8,
             qPrintable(QString::number(CurrentResources().threads - before.threads)));
    const QString next = AdmitNextDevice(link, "127.0.0.2", 8000);
    QVERIFY2(next.isEmpty(), qPrintable(next));

    // Every silent connection is let go, at the latest when its password wait runs out.
    for (const CSocket& socket : crowd)
        QVERIFY2(ClosedByDesktop(socket, kReceiveTimeout + 2s), "a silent connection was kept");
    crowd.clear();
    // Nothing of them stays behind: the descriptors are back to what they were, give or take
    // the admitted device's two channels.
    QDeadlineTimer deadline(3000);
    while (CurrentResources().descriptors > before.descriptors + 2 && !deadline.hasExpired())
        QTest::qWait(50);
    QVERIFY2(CurrentResources().descriptors <= before.descriptors + 2,
             qPrintable(QStringLiteral("%1 descriptors, %2 before")
                            .arg(CurrentResources().descriptors)
                            .arg(before.descriptors)));
}

void TestHostileHosts::newcomerRightAfterABurstIsHeard()
{
    // A burst of silent connections reaches the listener all at once, and the device is the
    // last of them. Each newcomer evicts the oldest waiting one, whose worker has been woken
    // but may not have ended yet when the next is accepted: the device must still be asked
    // for its password, never shut out for the worker cap.
    constexpr int kRounds = 8;
    constexpr int kBurst = 64;
    CLinkFixture link(2000ms, [](CLinkConfig& config) { config.maxPendingAdmissions = 1; });
    const quint16 port = link.Session().ListeningPort();
    using namespace Script;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<CSocket> crowd;
        for (int i = 0; i < kBurst; ++i)
            crowd.push_back(CSocket::ConnectTo("127.0.0.1", port, 2s, "127.0.0.4"));
        CScriptedPeer device;
        device.Run({Connect(port), Expect("UserPassword"), Close()});
        QVERIFY(device.Wait(10s));
        QVERIFY2(device.Error().isEmpty(),
                 qPrintable(QStringLiteral("round %1: %2").arg(round).arg(device.Error())));
    }
}

QTEST_GUILESS_MAIN(TestHostileHosts)
#include "test_hostile_hosts.moc"
