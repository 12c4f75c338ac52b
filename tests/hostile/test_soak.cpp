#include "PeerFixture.h"

#include <QDeadlineTimer>
#include <QTest>

using namespace PeerFixture;
using namespace std::chrono_literals;

namespace {

constexpr auto kTimeout = 5000ms;

// The quickest possible device: it plays one admission on plain sockets in the test's own
// thread, with no process and no thread of its own, so that the run measures the desktop.
class CSoakDevice final
{
public:
    CSoakDevice() : m_listener(CSocket::ListenOn("127.0.0.1", 0)) {}

    quint16 Port() const { return m_listener.LocalPort(); }

    // Connects, is admitted in full (password, name, connect-back, listing, empty pass) and
    // hangs up both channels. Empty on success, else the step that failed.
    QString AdmitAndLeave(quint16 desktopPort)
    {
        CSocket command = CSocket::ConnectTo("127.0.0.1", desktopPort, kTimeout);
        if (!command.IsValid())
            return QStringLiteral("connect");
        command.SetTimeout(kTimeout);
        if (!Expect(command, "UserPassword") || !Say(command, "OK") ||
            !Expect(command, "BE_QZIHZZJA_MUU") || !Say(command, "Valid"))
            return QStringLiteral("password");
        if (!Expect(command, "SendDeviceName") || !Say(command, "OK") || !Say(command, "Soak"))
            return QStringLiteral("name");
        const CSocket back = m_listener.Accept(nullptr, nullptr, kTimeout);
        if (!back.IsValid())
            return QStringLiteral("connect-back");
        if (!Expect(command, "SendDeviceFiles") || !Say(command, "OK") ||
            !Say(command, "EndDeviceFiles") || !Expect(command, "OK"))
            return QStringLiteral("listing");
        if (!Expect(command, "EndFiles") || !Say(command, "OK"))
            return QStringLiteral("pass");
        return {};
    }

private:
    static bool Expect(const CSocket& socket, const QByteArray& word)
    {
        QByteArray got(word.size(), '\0');
        return socket.ReceiveExactly(got.data(), got.size()) == got.size() && got == word;
    }
    static bool Say(const CSocket& socket, const QByteArray& word)
    {
        return socket.Send(word) == word.size();
    }

    CSocket m_listener;
};

} // namespace

// A thousand admissions and disconnections of a device in one process: whatever each of them
// takes (descriptors, threads, memory) is given back.
class TestSoak : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void admissionsLeaveNothingBehind();
};

void TestSoak::admissionsLeaveNothingBehind()
{
    CSoakDevice device;
    CLinkFixture link(kTimeout, [&](CLinkConfig& config) { config.devicePort = device.Port(); });
    CSyncSession& session = link.Session();
    const auto cycle = [&]() -> QString {
        if (const QString failed = device.AdmitAndLeave(session.ListeningPort()); !failed.isEmpty())
            return failed;
        // The desktop learns that the device has gone at its next use of the back-channel.
        session.RefreshDeviceFiles();
        if (!WaitForNoConnection(session, kTimeout))
            return QStringLiteral("the desktop kept the connections");
        // A full admission each time: the address was forgotten with the connections.
        const bool named =
            link.Notices().Count(QStringLiteral("header Connected to \"Soak\"")) == 1;
        // The recorder's own lines would otherwise be the memory that grows.
        link.Notices().Clear();
        return named ? QString() : QStringLiteral("not asked for its name");
    };

    for (int i = 0; i < 50; ++i) {
        const QString failed = cycle();
        QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("warm-up %1: %2").arg(i).arg(failed)));
    }
    // The last admission's worker ends a moment after the device has gone; let it.
    QTest::qWait(200);
    const Resources before = CurrentResources();
    constexpr int kCycles = 1000;
    for (int i = 0; i < kCycles; ++i) {
        const QString failed = cycle();
        QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("cycle %1: %2").arg(i).arg(failed)));
    }
    // Again, the last worker may still hold its socket for a moment (longer under a sanitizer).
    Resources after = CurrentResources();
    QDeadlineTimer settle(3000);
    while ((after.descriptors > before.descriptors || after.threads > before.threads + 1) &&
           !settle.hasExpired()) {
        QTest::qWait(50);
        after = CurrentResources();
    }
    qInfo("after %d admissions: %d -> %d descriptors, %d -> %d threads, %lld -> %lld kB resident",
          kCycles, before.descriptors, after.descriptors, before.threads, after.threads,
          before.residentKb, after.residentKb);

    QVERIFY(after.descriptors <= before.descriptors);
    // A finished worker is joined when the next one starts: one may still be on its way out.
    QVERIFY(after.threads <= before.threads + 1);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Growth of a byte per admission would not show; a leak of a record, a socket or a
    // thread's stack per admission would. (Under a sanitizer, freed memory is held back on
    // purpose, and the leak checker watches instead.)
    QVERIFY2(after.residentKb <= before.residentKb + 1024,
             qPrintable(QString::number(after.residentKb - before.residentKb)));
#endif
}

QTEST_GUILESS_MAIN(TestSoak)
#include "test_soak.moc"
