// The socket wrapper's bounded receives: the timeout now sits on the socket itself, so what
// the waits promise is checked against real loopback connections.
#include "link/Socket.h"

#include <QElapsedTimer>
#include <QTest>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct Pair
{
    CSocket listener;
    CSocket desktop;
    CSocket peer;
};

Pair Connect(std::chrono::milliseconds timeout)
{
    Pair p;
    p.listener = CSocket::ListenOn("127.0.0.1", 0);
    p.desktop = CSocket::ConnectTo("127.0.0.1", p.listener.LocalPort(), 2s);
    p.peer = p.listener.Accept(nullptr, nullptr, 2s);
    p.desktop.SetTimeout(timeout);
    return p;
}

} // namespace

class TestSocket : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void receiveExactly_data();
    void receiveExactly();
    void shutdownWakesAReceive();
    void acceptOutlivesTheReceiveTimeout();
    void sendToAPeerThatNeverReadsGivesUp();
};

void TestSocket::receiveExactly_data()
{
    QTest::addColumn<QByteArrayList>("pieces"); // sent 100 ms apart
    QTest::addColumn<bool>("close");            // the peer closes after the pieces
    QTest::addColumn<qint64>("result");
    QTest::newRow("whole at once") << QByteArrayList{"OKAY"} << false << qint64(4);
    QTest::newRow("in pieces within the deadline")
        << QByteArrayList{"OK", "AY"} << false << qint64(4);
    QTest::newRow("part, then silence") << QByteArrayList{"OK"} << false << qint64(-1);
    QTest::newRow("part, then the peer closes") << QByteArrayList{"OK"} << true << qint64(0);
    // Each piece comes within the receive timeout, but all of them take longer than it: the
    // timeout bounds the whole receive, not each wait.
    QTest::newRow("dripped past the deadline")
        << QByteArrayList{"O", "K", "A", "Y"} << false << qint64(-1);
}

void TestSocket::receiveExactly()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(bool, close);
    QFETCH(qint64, result);
    Pair p = Connect(250ms);
    QVERIFY(p.peer.IsValid());
    std::thread peer([&] {
        for (const QByteArray& piece : pieces) {
            p.peer.Send(piece);
            std::this_thread::sleep_for(100ms);
        }
        if (close)
            p.peer.Shutdown();
    });
    char buffer[4];
    QElapsedTimer timer;
    timer.start();
    const qint64 got = p.desktop.ReceiveExactly(buffer, 4);
    const qint64 took = timer.elapsed();
    peer.join();
    QCOMPARE(got, result);
    QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    if (got == 4)
        QCOMPARE(QByteArray(buffer, 4), QByteArray("OKAY"));
}

void TestSocket::shutdownWakesAReceive()
{
    Pair p = Connect(30s);
    QVERIFY(p.peer.IsValid());
    auto receive = std::async(std::launch::async, [&] {
        char buffer[2];
        return p.desktop.ReceiveExactly(buffer, 2);
    });
    QCOMPARE(receive.wait_for(100ms), std::future_status::timeout);
    p.desktop.Shutdown();
    QCOMPARE(receive.wait_for(2s), std::future_status::ready);
    QVERIFY(receive.get() <= 0);
}

void TestSocket::acceptOutlivesTheReceiveTimeout()
{
    // The receive timeout also bounds accept() in the kernel; an accept without a timeout of
    // its own must go on waiting past it.
    CSocket listener = CSocket::ListenOn("127.0.0.1", 0);
    listener.SetTimeout(50ms);
    auto accepted = std::async(std::launch::async, [&] { return listener.Accept().IsValid(); });
    QCOMPARE(accepted.wait_for(300ms), std::future_status::timeout);
    const CSocket desktop = CSocket::ConnectTo("127.0.0.1", listener.LocalPort(), 2s);
    QVERIFY(desktop.IsValid());
    QCOMPARE(accepted.wait_for(2s), std::future_status::ready);
    QVERIFY(accepted.get());
}

void TestSocket::sendToAPeerThatNeverReadsGivesUp()
{
    // Far more than both ends' buffers hold: the send must stop waiting for room.
    Pair p = Connect(200ms);
    QVERIFY(p.peer.IsValid());
    const QByteArray flood(64 << 20, 'x');
    auto sent = std::async(std::launch::async, [&] { return p.desktop.Send(flood); });
    const bool gaveUp = sent.wait_for(10s) == std::future_status::ready;
    if (!gaveUp)
        p.desktop.Shutdown(); // so that the test ends rather than hangs
    QVERIFY(gaveUp);
    QCOMPARE(sent.get(), qint64(-1));
}

QTEST_GUILESS_MAIN(TestSocket)
#include "test_socket.moc"
