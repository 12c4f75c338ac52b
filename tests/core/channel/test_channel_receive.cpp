/*
 * Tests CSyncChannel::ReceiveFile against a scripted handheld that plays the far end of a socket.
 * Each case gives the peer a list of steps, has the desktop receive into a path inside a fresh
 * temporary folder, and then checks four things: the outcome, the file left on disk, the folder's
 * full listing, and the transcript of every message both sides exchanged. The exchange goes like
 * this: the handheld sends the size as text and the desktop answers OK. Then each body chunk of up
 * to 4096 bytes is answered OK once the whole chunk has arrived.
 */
#include "ScriptedPeer.h"
#include "TestFiles.h"
#include "link/Socket.h"
#include "protocol/SyncChannel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Script;
using Transcript = QList<CScriptedPeer::Message>;
using Received = Outcome;

namespace {

const QByteArray kOk("OK");
const QByteArray kEarlier("an earlier file");

// D marks a transcript message as sent by the desktop, and P below marks one sent by the peer, so
// expected transcripts read as alternating turns.
CScriptedPeer::Message D(const QByteArray& bytes)
{
    return CScriptedPeer::FromDesktop(bytes);
}

CScriptedPeer::Message P(const QByteArray& bytes)
{
    return CScriptedPeer::ToDesktop(bytes);
}

// Deterministic random bytes whose seed is derived from the size, so the same row always produces
// the same content.
QByteArray Content(qsizetype size)
{
    return TestFiles::Random(size, quint32(size) + 7);
}

// Lists every entry sorted by name, hidden and system ones included, so a leftover temporary or
// partial file would show up in the comparisons.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

struct ReceiveRun
{
    // Starts at kFailed, so a run that never stores a result reads as a failure.
    Received result = Received::kFailed;
    // What the peer's Wait returned: whether its script ran to its end.
    bool finished = false;
    QString peerError;
    Transcript transcript;
};

// The peer's script ends by checking that the desktop sent nothing beyond it before closing.
ReceiveRun Exchange(QList<CPeerStep> steps, const QString& localPath)
{
    ReceiveRun run;
    CScriptedPeer peer;
    CSocket desktop = peer.ConnectDesktopSide();
    steps.append(ExpectEnd());
    peer.Run(steps);
    CSyncChannel channel;
    run.result = channel.ReceiveFile(desktop, localPath);
    // Shutting the desktop side down ends the stream, so the peer's closing check sees the end
    // instead of waiting for more bytes.
    desktop.Shutdown();
    run.finished = peer.Wait();
    run.peerError = peer.Error();
    run.transcript = peer.Transcript();
    return run;
}

} // namespace

class TestChannelReceive : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void receivesBody_data();
    void receivesBody();
    void chunkSplitAcrossSegmentsIsJoined();
    void brokenBodyLeavesNothingBehind_data();
    void brokenBodyLeavesNothingBehind();
    void unwritableDestinationStaysInStep_data();
    void unwritableDestinationStaysInStep();
    void unacceptableSize_data();
    void unacceptableSize();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestChannelReceive::init()
{
    // init runs before every test function and data row, so Entries sees only what the current row
    // left behind.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestChannelReceive::receivesBody_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("earlierFile");
    // 4096 bytes is exactly one chunk, and 10000 splits into 4096, 4096 and a 1808-byte tail. The
    // last row first writes 20000 bytes, so the longer earlier file must be wholly replaced rather
    // than overwritten in place.
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("one byte") << 1 << false;
    QTest::newRow("one full chunk") << 4096 << false;
    QTest::newRow("chunks and a short tail") << 10000 << false;
    QTest::newRow("replaces an earlier file") << 5000 << true;
}

void TestChannelReceive::receivesBody()
{
    QFETCH(int, size);
    QFETCH(bool, earlierFile);
    const QString path = m_dir->filePath(QStringLiteral("a.bin"));
    if (earlierFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(20000, 'x'));
    }
    const QByteArray content = Content(size);
    const ReceiveRun run = Exchange({SendBody(content)}, path);
    QVERIFY(run.finished);
    QCOMPARE(run.peerError, QString());
    QCOMPARE(run.result, Received::kDone);
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(TestFiles::Read(path), content);
    QCOMPARE(Entries(m_dir->path()), QStringList{QStringLiteral("a.bin")});

    // The size text and its OK, then one OK per chunk. For 10000 the loop takes chunks at 0, 4096
    // and 8192; for an empty body only the size line and its OK remain.
    Transcript expected{P(QByteArray::number(size)), D(kOk)};
    for (qsizetype at = 0; at < content.size(); at += 4096)
        expected << P(content.mid(at, 4096)) << D(kOk);
    QCOMPARE(run.transcript, expected);
}

void TestChannelReceive::chunkSplitAcrossSegmentsIsJoined()
{
    const QByteArray content = Content(5000);
    const QString path = m_dir->filePath(QStringLiteral("a.bin"));
    // The first chunk arrives as 1000 bytes, a 50 ms pause, then 3096 more. The desktop must keep
    // reading until 4096 bytes are in and only then send one OK, or the script's Expect(kOk) would
    // meet an early acknowledgement.
    const ReceiveRun run = Exchange(
        {Send("5000"), Expect(kOk), Send(content.left(1000)), Sleep(std::chrono::milliseconds{50}),
         Send(content.mid(1000, 3096)), Expect(kOk), Send(content.mid(4096)), Expect(kOk)},
        path);
    QVERIFY(run.finished);
    QCOMPARE(run.peerError, QString());
    QCOMPARE(run.result, Received::kDone);
    QCOMPARE(TestFiles::Read(path), content);
}

void TestChannelReceive::brokenBodyLeavesNothingBehind_data()
{
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("new file") << false;
    QTest::newRow("over an earlier file") << true;
}

void TestChannelReceive::brokenBodyLeavesNothingBehind()
{
    QFETCH(bool, earlierFile);
    const QString path = m_dir->filePath(QStringLiteral("a.bin"));
    if (earlierFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kEarlier);
    }
    const QByteArray content = Content(10000);
    // The peer closes after 100 bytes of the second chunk, so 5804 of the announced 10000 bytes
    // never come.
    const ReceiveRun run = Exchange({Send("10000"), Expect(kOk), Send(content.left(4096)),
                                     Expect(kOk), Send(content.mid(4096, 100)), Close()},
                                    path);
    // The peer is gone, so its closing check has nothing to see.
    QVERIFY(run.finished);
    QCOMPARE(run.result, Received::kFailed);
    // Neither a partial file nor a temporary one is left behind. An earlier file keeps its old
    // content, and without one the folder stays empty.
    if (earlierFile) {
        QCOMPARE(TestFiles::Read(path), kEarlier);
        QCOMPARE(Entries(m_dir->path()), QStringList{QStringLiteral("a.bin")});
    } else {
        QCOMPARE(Entries(m_dir->path()), QStringList());
    }
}

void TestChannelReceive::unwritableDestinationStaysInStep_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("folder that does not exist") << QStringLiteral("missing/a.bin");
    QTest::newRow("destination is a folder") << QStringLiteral("taken");
}

void TestChannelReceive::unwritableDestinationStaysInStep()
{
    QFETCH(QString, name);
    // Makes taken a non-empty folder, so the second row's destination is an existing folder. The
    // folder exists in both rows, which is why the listing below expects it.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("taken/inside")));
    const QByteArray content = Content(9000);
    // The whole body is read and acknowledged: the peer's script, closing check included,
    // completes.
    const ReceiveRun run = Exchange({SendBody(content)}, m_dir->filePath(name));
    QVERIFY(run.finished);
    QCOMPARE(run.peerError, QString());
    // Refused rather than failed: the body was drained, so the link stays usable for the next
    // exchange.
    QCOMPARE(run.result, Received::kRefused);
    QCOMPARE(Entries(m_dir->path()), QStringList{QStringLiteral("taken")});
    QCOMPARE(Entries(m_dir->filePath(QStringLiteral("taken"))),
             QStringList{QStringLiteral("inside")});
}

void TestChannelReceive::unacceptableSize_data()
{
    // A negative count announces that no body follows, so the exchange is still in step; past
    // any other size the desktop cannot tell where the body ends, and the transfer is lost.
    QTest::addColumn<QByteArray>("sizeText");
    QTest::addColumn<Received>("result");
    QTest::newRow("negative") << QByteArray("-1") << Received::kRefused;
    // A leading blank is accepted before a negative count, while the trailing blank two rows below
    // makes a count fail.
    QTest::newRow("negative with blanks") << QByteArray(" -12") << Received::kRefused;
    QTest::newRow("not a number") << QByteArray("abc") << Received::kFailed;
    QTest::newRow("minus and junk") << QByteArray("-1x") << Received::kFailed;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << Received::kFailed;
    QTest::newRow("exponent") << QByteArray("1e3") << Received::kFailed;
    QTest::newRow("trailing blank") << QByteArray("5 ") << Received::kFailed;
    // 2147483648 is one past the largest signed 32-bit value.
    QTest::newRow("beyond a 32-bit count") << QByteArray("2147483648") << Received::kFailed;
    QTest::newRow("twenty digits") << QByteArray("99999999999999999999") << Received::kFailed;
    QTest::newRow("longer than a size text") << QByteArray(40, '1') << Received::kFailed;
}

void TestChannelReceive::unacceptableSize()
{
    QFETCH(QByteArray, sizeText);
    QFETCH(Received, result);
    const QString path = m_dir->filePath(QStringLiteral("a.bin"));
    // The size is acknowledged like any message; after it the desktop reads and sends nothing.
    const ReceiveRun run = Exchange({Send(sizeText), Expect(kOk)}, path);
    QVERIFY(run.finished);
    QCOMPARE(run.result, result);
    QCOMPARE(Entries(m_dir->path()), QStringList());
    QCOMPARE(run.peerError, QString());
    // Exactly the size and its OK: no body was read and nothing more was sent.
    QCOMPARE(run.transcript, (Transcript{P(sizeText), D(kOk)}));
}

QTEST_GUILESS_MAIN(TestChannelReceive)
#include "test_channel_receive.moc"
