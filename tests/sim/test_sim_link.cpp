// The simulator's life around the exchanges: how it finds the desktop, its two channels and
// their ends, reconnection, stopping, and the switches that make it misbehave on purpose.

#include "DeviceSim.h"
#include "FakeDesktop.h"
#include "PatternBytes.h"

#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <dns_sd.h>
#include <poll.h>
#include <unistd.h>

namespace {

const QByteArray kNoPassword = "BE_QZIHZZJA_MUU";

QStringList Args(std::initializer_list<const char*> words)
{
    QStringList list;
    for (const char* word : words)
        list << QString::fromLatin1(word);
    return list;
}

// A DNS-SD registration that lives as long as the object, as the desktop's would.
class CTestService final
{
public:
    CTestService(const QByteArray& name, quint16 port)
    {
        if (DNSServiceRegister(&m_ref, 0, 0, name.constData(), "_harborlink._tcp", nullptr, nullptr,
                               htons(port), 0, nullptr, OnReply, this) != kDNSServiceErr_NoError) {
            m_ref = nullptr;
            return;
        }
        // The daemon answers once the name is established; wait for that, bounded.
        for (int i = 0; i < 100 && !m_replied; ++i) {
            pollfd p{DNSServiceRefSockFD(m_ref), POLLIN, 0};
            if (::poll(&p, 1, 100) > 0)
                DNSServiceProcessResult(m_ref);
        }
    }
    ~CTestService()
    {
        if (m_ref)
            DNSServiceRefDeallocate(m_ref);
    }
    Q_DISABLE_COPY_MOVE(CTestService)

    bool IsRegistered() const { return m_ref && m_replied && m_error == kDNSServiceErr_NoError; }

private:
    static void OnReply(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType error, const char*,
                        const char*, const char*, void* context)
    {
        auto* self = static_cast<CTestService*>(context);
        self->m_replied = true;
        self->m_error = error;
    }

    DNSServiceRef m_ref = nullptr;
    bool m_replied = false;
    DNSServiceErrorType m_error = kDNSServiceErr_NoError;
};

} // namespace

class TestSimLink final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // First, before any child process: under the thread sanitizer, Qt's way of starting a child
    // marks this process as forked, and the DNS-SD library's thread would then end it.
    void findsDesktopThroughDnsSd();
    void channelsAndEnd();
    void misbehaviour_data();
    void misbehaviour();
    void drip();
    void retryAndStop();
    void browseGivesUp();
    void badCommandLine_data();
    void badCommandLine();
};

void TestSimLink::initTestCase()
{
    // The DNS-SD compatibility library warns on stderr at every first use otherwise.
    qputenv("AVAHI_COMPAT_NOWARN", "1");
    QVERIFY2(!CDeviceSim::Program().isEmpty(), "SATCHEL_DEVICE_SIM is not set");
}

// The device connects from its own address, serves the back-channel while the command channel
// lives and after it ended, and exits once both are closed.
void TestSimLink::channelsAndEnd()
{
    CFakeDesktop desktop;
    CDeviceSim sim(desktop.SimArguments() + Args({"--bind", "127.0.0.2", "--name", "Pocket"}));
    QVERIFY2(sim.IsListening(), qPrintable(sim.ErrorOutput()));
    QVERIFY(desktop.AcceptDevice());
    QCOMPARE(desktop.DeviceAddress(), QByteArray("127.0.0.2"));
    QCOMPARE(sim.WaitForLine(QStringLiteral("connected ")),
             QStringLiteral("connected 127.0.0.1:%1").arg(desktop.Port()));

    CConversation admission = Admit(kNoPassword, "Valid");
    admission << Say("SendDeviceName") << Hear("OK") << Hear("Pocket");
    QCOMPARE(CFakeDesktop::Converse(desktop.Command(), admission), QString());
    QVERIFY(!sim.WaitForLine(QStringLiteral("admitted")).isNull());

    QVERIFY(desktop.ConnectBack(sim.Port(), "127.0.0.2"));
    QVERIFY(!sim.WaitForLine(QStringLiteral("accepted ")).isNull());
    QCOMPARE(CFakeDesktop::Converse(desktop.Command(), {Say("EndConnection")}), QString());
    QVERIFY(!sim.WaitForLine(QStringLiteral("closed cmd")).isNull());

    // The back-channel outlives the command channel.
    const CConversation refresh{Say("SendDeviceFiles"), Hear("OK"),
                                Hear("EndDeviceFiles"), Say("OK"),
                                Say("EndFiles"),        Hear("OK")};
    QCOMPARE(CFakeDesktop::Converse(desktop.Back(), refresh), QString());
    desktop.Back() = CSocket();
    QVERIFY(!sim.WaitForLine(QStringLiteral("closed back")).isNull());
    QCOMPARE(sim.WaitForExit(10000), 0);
    QCOMPARE(sim.TraceLines("back"), CFakeDesktop::ExpectedTrace(refresh));
}

void TestSimLink::misbehaviour_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CConversation>("command");
    QTest::addColumn<CConversation>("back"); // empty: no back-channel

    const CConversation admitted = Admit(kNoPassword, "Valid");
    const CConversation none;

    QTest::newRow("close after the third message")
        << Args({"--close-after", "3"})
        << (Admit("wrong", "Invalid") << Say("SendDeviceName") << HearClose()) << none;
    QTest::newRow("stall after the second message")
        << Args({"--stall-after", "2"})
        << CConversation{Say("UserPassword"), Hear("OK"), Say("secret"), HearNothing()} << none;
    QTest::newRow("close on the back-channel only")
        << Args({"--close-after", "1", "--on-channel", "back"}) << admitted
        << CConversation{Say("UserPassword"), HearClose()};
    QTest::newRow("stall on both channels") << Args({"--stall-after", "1", "--on-channel", "both"})
                                            << CConversation{Say("UserPassword"), HearNothing()}
                                            << CConversation{Say("UserPassword"), HearNothing()};
    QTest::newRow("a silent desktop times out")
        << Args({"--timeout-ms", "300"})
        << CConversation{Say("UserPassword"), Hear("OK"), HearClose()} << none;
    QTest::newRow("an acknowledgement that is not OK")
        << Args({})
        << CConversation{Say("SendDeviceFiles"), Hear("OK"), Hear("EndDeviceFiles"), Say("NO"),
                         HearClose()}
        << none;
    QTest::newRow("a continue flag that is neither 0 nor 1")
        << Args({})
        << CConversation{Say("FileSend"), Hear("OK"), Say("Documents/a.txt"),       Hear("OK"),
                         Say("4097"),     Hear("OK"), SayChunk(PatternBytes(4096)), Hear("OK"),
                         Say("2"),        HearClose()}
        << none;
}

void TestSimLink::misbehaviour()
{
    QFETCH(QStringList, arguments);
    QFETCH(CConversation, command);
    QFETCH(CConversation, back);

    QTemporaryDir store;
    CFakeDesktop desktop;
    CDeviceSim sim(desktop.SimArguments() + arguments + Args({"--store"}) +
                   QStringList{store.path()});
    QVERIFY2(sim.IsListening(), qPrintable(sim.ErrorOutput()));
    QVERIFY(desktop.AcceptDevice());
    QCOMPARE(CFakeDesktop::Converse(desktop.Command(), command), QString());
    if (!back.isEmpty()) {
        QVERIFY(desktop.ConnectBack(sim.Port()));
        QCOMPARE(CFakeDesktop::Converse(desktop.Back(), back), QString());
    }
    // What the device did receive is in the trace, up to the message that ended its part.
    QTRY_COMPARE_WITH_TIMEOUT(sim.TraceLines("cmd"), CFakeDesktop::ExpectedTrace(command), 10000);
}

// A dripped message arrives a byte at a time, and is still one message in the trace.
void TestSimLink::drip()
{
    CFakeDesktop desktop;
    CDeviceSim sim(desktop.SimArguments() + Args({"--drip-ms", "200", "--name", "Pocket"}));
    QVERIFY2(sim.IsListening(), qPrintable(sim.ErrorOutput()));
    QVERIFY(desktop.AcceptDevice());

    QVERIFY(desktop.Command().Send("SendDeviceName") > 0);
    char first[16];
    QCOMPARE(desktop.Command().Receive(first, sizeof first), 1);
    QCOMPARE(first[0], 'O');
    const CConversation rest{Hear("K"), Hear("Pocket"), Say("EndFiles"), Hear("OK")};
    QCOMPARE(CFakeDesktop::Converse(desktop.Command(), rest), QString());
    QCOMPARE(sim.TraceLines("cmd"),
             Args({"> SendDeviceName", "< OK", "< Pocket", "> EndFiles", "< OK"}));
}

// With --retry the device comes back after its command channel ended, and misbehaves on its
// first connection only; a stop ends it cleanly.
void TestSimLink::retryAndStop()
{
    CFakeDesktop desktop;
    CDeviceSim sim(desktop.SimArguments() + Args({"--retry", "--close-after", "2"}));
    QVERIFY2(sim.IsListening(), qPrintable(sim.ErrorOutput()));
    QVERIFY(desktop.AcceptDevice());
    QCOMPARE(CFakeDesktop::Converse(desktop.Command(), {Say("UserPassword"), Hear("OK"),
                                                        Say(kNoPassword), HearClose()}),
             QString());
    QVERIFY(!sim.WaitForLine(QStringLiteral("closed cmd")).isNull());

    QVERIFY(desktop.AcceptDevice());
    QCOMPARE(CFakeDesktop::Converse(desktop.Command(), Admit(kNoPassword, "Valid")), QString());
    QCOMPARE(sim.Stop(), 0);
    QCOMPARE(sim.Lines().filter(QStringLiteral("connected ")).size(), 2);
}

void TestSimLink::findsDesktopThroughDnsSd()
{
    CFakeDesktop desktop;
    const QByteArray name = "satchel-sim-test-" + QByteArray::number(::getpid());
    const CTestService service(name, desktop.Port());
    QVERIFY2(service.IsRegistered(), "no DNS-SD daemon answered (./scripts/dnssd-daemon.sh)");

    // Other tests may advertise the same type at the same time: ask for this one by name.
    CDeviceSim sim(QStringList{QStringLiteral("--service-name"), QString::fromLatin1(name)});
    QVERIFY2(sim.IsListening(), qPrintable(sim.ErrorOutput()));
    QVERIFY2(desktop.AcceptDevice(15000), qPrintable(sim.ErrorOutput()));
    QCOMPARE(sim.WaitForLine(QStringLiteral("connected ")),
             QStringLiteral("connected 127.0.0.1:%1").arg(desktop.Port()));
    QCOMPARE(CFakeDesktop::Converse(desktop.Command(), Admit(kNoPassword, "Valid")), QString());
}

void TestSimLink::browseGivesUp()
{
    const QString absent = QStringLiteral("satchel-sim-absent-%1").arg(::getpid());
    CDeviceSim sim(QStringList{QStringLiteral("--service-name"), absent,
                               QStringLiteral("--browse-timeout"), QStringLiteral("1")});
    QVERIFY2(sim.IsListening(), qPrintable(sim.ErrorOutput()));
    QCOMPARE(sim.WaitForExit(15000), 2);
    QVERIFY(sim.ErrorOutput().contains(QStringLiteral("no _harborlink._tcp service found")));
}

void TestSimLink::badCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("complaint");

    QTest::newRow("unknown channel")
        << Args({"--on-channel", "sideways"}) << QStringLiteral("--on-channel");
    QTest::newRow("script that cannot be read")
        << Args({"--listing", "/nonexistent/listing.txt"}) << QStringLiteral("--listing");
    QTest::newRow("malformed escape")
        << Args({"--password", "bad\\q"}) << QStringLiteral("--password");
    QTest::newRow("port out of range") << Args({"--port", "70000"}) << QStringLiteral("--port");
}

void TestSimLink::badCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, complaint);

    CDeviceSim sim(arguments + Args({"--host", "127.0.0.1"}), 5000);
    QVERIFY(!sim.IsListening());
    QCOMPARE(sim.WaitForExit(10000), 1);
    QVERIFY2(sim.ErrorOutput().contains(complaint), qPrintable(sim.ErrorOutput()));
}

QTEST_GUILESS_MAIN(TestSimLink)
#include "test_sim_link.moc"
