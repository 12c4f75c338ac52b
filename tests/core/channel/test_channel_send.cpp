/*
 * Tests CSyncChannel::SendFile against a scripted handheld. The desktop sends the remote name,
 * then the size as text, then the body in chunks of 4096 bytes, waiting for OK after each message.
 * After every full chunk it sends a flag: "1" to go on, or "0" when the entry being sent was
 * cancelled. A short last chunk carries no flag. BeginEntry, CancelEntry and EndEntry mark what is
 * being sent and ask for a stop. A recorder collects the progress steps the channel reports, and
 * each case checks the outcomes, the transcript and those steps.
 */
#include "ScriptedPeer.h"
#include "TestFiles.h"
#include "link/Socket.h"
#include "protocol/DesktopNotifier.h"
#include "protocol/SyncChannel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <mutex>

using namespace Script;
using Transcript = QList<CScriptedPeer::Message>;

namespace {

const QByteArray kOk("OK");

CScriptedPeer::Message D(const QByteArray& bytes)
{
    return CScriptedPeer::FromDesktop(bytes);
}

CScriptedPeer::Message P(const QByteArray& bytes)
{
    return CScriptedPeer::ToDesktop(bytes);
}

QByteArray Content(qsizetype size)
{
    // Seeded by the size alone, so equal sizes give equal content.
    return TestFiles::Random(size, quint32(size));
}

// Keeps every progress step in the order reported, under a mutex so Steps can copy the list while
// reports may still arrive. Registration errors are dropped.
class CProgressRecorder final : public IDesktopNotifier
{
public:
    void OnTransferProgress(double step) override
    {
        std::lock_guard lock(m_lock);
        m_steps.append(step);
    }
    void OnRegistrationError(const QString&) override {}
    QList<double> Steps() const
    {
        std::lock_guard lock(m_lock);
        return m_steps;
    }

private:
    mutable std::mutex m_lock;
    QList<double> m_steps;
};

// What one or more sends on one connection left behind. The peer's script ends by checking
// that the desktop sent nothing beyond it before closing.
using Results = QList<Outcome>;

struct SendRun
{
    // One outcome per send; empty when the lambda gave up before calling SendFile.
    Results results;
    bool finished = false;
    QString peerError;
    Transcript transcript;
};

} // namespace

class TestChannelSend : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void sendsBody_data();
    void sendsBody();
    void workedExchange();
    void progressComesInWholeUnits();
    void cancelStopsAfterNextFullChunk_data();
    void cancelStopsAfterNextFullChunk();
    void cancelForAnotherEntryIsIgnored();
    void cancelUnseenByAFullChunkIsForgotten_data();
    void cancelUnseenByAFullChunkIsForgotten();
    void cancelWithNoEntryIsIgnored();
    void unreadableFileIsAnnouncedAsMinusOne_data();
    void unreadableFileIsAnnouncedAsMinusOne();
    void brokenLinkFails_data();
    void brokenLinkFails();
    void fileThatShrinksIsUnreadable();

private:
    QString WriteFile(const QString& name, const QByteArray& content);
    // Runs the peer's steps against the sends, one after another, on one connection.
    SendRun Exchange(QList<CPeerStep> steps, const std::function<Results(const CSocket&)>& sends);
    QList<double> ProgressSteps() const { return m_progress->Steps(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CProgressRecorder> m_progress;
    std::unique_ptr<CSyncChannel> m_channel;
};

void TestChannelSend::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_progress = std::make_unique<CProgressRecorder>();
    m_channel = std::make_unique<CSyncChannel>(m_progress.get());
    // With a count of one chunk, each chunk is worth the whole 300-unit scale, so every
    // acknowledged chunk is reported as a step of its own. Tests that size the count from the file
    // call SetChunkCount again.
    m_channel->SetChunkCount(1.0);
}

QString TestChannelSend::WriteFile(const QString& name, const QByteArray& content)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    // qFatal rather than QVERIFY, since QVERIFY returns from the function and this helper must
    // return a path.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the test file");
    return path;
}

SendRun TestChannelSend::Exchange(QList<CPeerStep> steps,
                                  const std::function<Results(const CSocket&)>& sends)
{
    SendRun run;
    CScriptedPeer peer;
    CSocket desktop = peer.ConnectDesktopSide();
    steps.append(ExpectEnd());
    peer.Run(steps);
    run.results = sends(desktop);
    // Ends the stream so the peer's closing check finishes instead of waiting for more bytes.
    desktop.Shutdown();
    run.finished = peer.Wait();
    run.peerError = peer.Error();
    run.transcript = peer.Transcript();
    return run;
}

void TestChannelSend::sendsBody_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Transcript>("expected");
    QTest::addColumn<int>("progressSteps");

    const QByteArray name("Documents/a.bin");
    // An empty file is announced as "0", and no chunk, flag or progress step follows.
    QTest::newRow("empty file: no chunk")
        << QByteArray() << Transcript{D(name), P(kOk), D("0"), P(kOk)} << 0;
    const QByteArray full = Content(4096);
    QTest::newRow("one full chunk and its flag")
        << full << Transcript{D(name), P(kOk), D("4096"), P(kOk), D(full), P(kOk), D("1"), P(kOk)}
        << 1;
    const QByteArray more = Content(4097);
    // 4097 bytes: a full chunk and its flag, then a one-byte chunk with no flag of its own, giving
    // two progress steps.
    QTest::newRow("short chunk carries no flag")
        << more << Transcript{D(name), P(kOk), D("4097"), P(kOk),           D(more.left(4096)),
                              P(kOk),  D("1"), P(kOk),    D(more.right(1)), P(kOk)}
        << 2;
}

void TestChannelSend::sendsBody()
{
    QFETCH(QByteArray, content);
    QFETCH(Transcript, expected);
    QFETCH(int, progressSteps);

    const QString path = WriteFile(QStringLiteral("a.bin"), content);
    // Sizes the progress scale from the file, here one unit per chunk.
    m_channel->SetChunkCount(CSyncChannel::ChunkCount(path));
    const SendRun run = Exchange(
        {Expect("Documents/a.bin"), Send(kOk), ReceiveBody()}, [&](const CSocket& s) -> Results {
            return {m_channel->SendFile(s, path, QStringLiteral("Documents/a.bin"))};
        });
    QVERIFY(run.finished);
    QCOMPARE(run.peerError, QString());
    QCOMPARE(run.results, QList{Outcome::kDone});
    QCOMPARE(run.transcript, expected);
    QCOMPARE(ProgressSteps().size(), progressSteps);
}

void TestChannelSend::workedExchange()
{
    const QByteArray content = Content(5000);
    const QString path = WriteFile(QStringLiteral("report.docx"), content);
    const SendRun run = Exchange(
        {Expect("FileSend"), Send(kOk), Expect("Documents/report.docx"), Send(kOk), ReceiveBody()},
        [&](const CSocket& s) -> Results {
            char ack[2];
            // The command and its two-byte acknowledgement are sent by hand. The channel covers
            // only the name and body that follow.
            if (s.Send("FileSend") != 8 || s.ReceiveExactly(ack, 2) != 2)
                return {};
            m_channel->SetChunkCount(CSyncChannel::ChunkCount(path));
            const auto result =
                m_channel->SendFile(s, path, QStringLiteral("Documents/report.docx"));
            m_channel->ResetProgress();
            return {result};
        });
    QVERIFY(run.finished);
    QCOMPARE(run.peerError, QString());
    QCOMPARE(run.results, QList{Outcome::kDone});
    const Transcript expected{D("FileSend"), P(kOk), D("Documents/report.docx"), P(kOk),
                              D("5000"),     P(kOk), D(content.left(4096)),      P(kOk),
                              D("1"),        P(kOk), D(content.mid(4096)),       P(kOk)};
    QCOMPARE(run.transcript, expected);
    // ChunkCount gives 5000/4096 ≈ 1.22, so each chunk, the full one and the 904-byte tail alike,
    // is worth 300/1.22 ≈ 245.8 units. ResetProgress then reports a step of 0.0.
    const double increment = 300.0 / (5000 / 4096.0);
    QCOMPARE(ProgressSteps(), (QList<double>{increment, increment, 0.0}));
}

void TestChannelSend::progressComesInWholeUnits()
{
    // Every notification makes the sending thread wait for the window. A step per chunk of a
    // large file made the window set the pace of the link; steps are added up and told once
    // they make a whole unit of the 300-unit scale.
    const QByteArray content = Content(1000 * 4096);
    const QString path = WriteFile(QStringLiteral("big.bin"), content);
    // 1000 chunks, so each is worth 0.3 units. Steps are held back until they reach a whole unit,
    // so none is below 1 and there can be at most 300.
    m_channel->SetChunkCount(CSyncChannel::ChunkCount(path));
    const SendRun run = Exchange(
        {Expect("Documents/big.bin"), Send(kOk), ReceiveBody()}, [&](const CSocket& s) -> Results {
            return {m_channel->SendFile(s, path, QStringLiteral("Documents/big.bin"))};
        });
    QVERIFY(run.finished);
    QCOMPARE(run.peerError, QString());
    QCOMPARE(run.results, QList{Outcome::kDone});
    const QList<double> steps = ProgressSteps();
    QVERIFY2(steps.size() <= 300, qPrintable(QString::number(steps.size())));
    double total = 0.0;
    for (const double step : steps) {
        QVERIFY(step >= 1.0);
        total += step;
    }
    // Nothing more than a unit's fraction is left untold at the end of the file.
    QVERIFY2(total > 299.0 && total < 300.001, qPrintable(QString::number(total)));
}

void TestChannelSend::cancelStopsAfterNextFullChunk_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("file");
    // A cancel naming either the file itself or the folder it is sent from stops the send.
    QTest::newRow("the file itself") << QStringLiteral("big.bin") << QStringLiteral("big.bin");
    QTest::newRow("the folder it is sent from")
        << QStringLiteral("folder") << QStringLiteral("folder/big.bin");
}

void TestChannelSend::cancelStopsAfterNextFullChunk()
{
    QFETCH(QString, entry);
    QFETCH(QString, file);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("folder")));
    const QByteArray content = Content(3 * 4096);
    const QString path = WriteFile(file, content);
    const QString entryPath = m_dir->filePath(entry);

    // The entry must be open before the cancel can match it, and it stays open across both sends.
    m_channel->BeginEntry(entryPath);
    // The cancel arrives while the desktop waits for the first chunk's acknowledgement; a
    // second send inside the same entry shows that the cancel was used up.
    const SendRun run = Exchange(
        {Expect("Folders/big.bin"), Send(kOk), Expect("12288"), Send(kOk), ExpectBytes(4096),
         Call([&] { m_channel->CancelEntry(entryPath); }), Send(kOk), Expect("0"), Send(kOk),
         Expect("Folders/big.bin"), Send(kOk), ReceiveBody()},
        [&](const CSocket& s) {
            Results results;
            for (int i = 0; i < 2; ++i)
                results.append(m_channel->SendFile(s, path, QStringLiteral("Folders/big.bin")));
            return results;
        });
    QVERIFY(run.finished);
    QCOMPARE(run.peerError, QString());
    QCOMPARE(run.results, (QList{Outcome::kCancelled, Outcome::kDone}));
    // The cancelled chunk is not reported as progress; the second send reports all three.
    QCOMPARE(ProgressSteps().size(), 3);
}

void TestChannelSend::cancelForAnotherEntryIsIgnored()
{
    // A cancel for a path unrelated to the open entry leaves the flag at "1", and the send
    // completes.
    const QString path = WriteFile(QStringLiteral("a.bin"), Content(4096));
    m_channel->BeginEntry(path);
    const SendRun run = Exchange(
        {Expect("Documents/a.bin"), Send(kOk), Expect("4096"), Send(kOk), ExpectBytes(4096),
         Call([&] { m_channel->CancelEntry(m_dir->filePath(QStringLiteral("other.bin"))); }),
         Send(kOk), Expect("1"), Send(kOk)},
        [&](const CSocket& s) -> Results {
            return {m_channel->SendFile(s, path, QStringLiteral("Documents/a.bin"))};
        });
    QVERIFY(run.finished);
    QCOMPARE(run.peerError, QString());
    QCOMPARE(run.results, QList{Outcome::kDone});
}

void TestChannelSend::cancelUnseenByAFullChunkIsForgotten_data()
{
    // Either end of an entry forgets the cancel, whichever the caller happens to call.
    QTest::addColumn<bool>("endFirst");
    QTest::addColumn<bool>("beginNext");
    // The rows cover ending the entry, beginning the next one, or both before next.bin is sent.
    QTest::newRow("entry ended, next begun") << true << true;
    QTest::newRow("next begun without an end") << false << true;
    QTest::newRow("entry ended, next sent outside any entry") << true << false;
}

void TestChannelSend::cancelUnseenByAFullChunkIsForgotten()
{
    QFETCH(bool, endFirst);
    QFETCH(bool, beginNext);
    // A cancel for a short file has no full chunk to act on; it must not carry over to the
    // next file.
    const QString shortPath = WriteFile(QStringLiteral("short.txt"), Content(10));
    const QString nextPath = WriteFile(QStringLiteral("next.bin"), Content(4096));
    const SendRun run = Exchange(
        {Expect("Documents/short.txt"), Send(kOk), Expect("10"), Send(kOk), ExpectBytes(10),
         Call([&] { m_channel->CancelEntry(shortPath); }), Send(kOk), Expect("Documents/next.bin"),
         Send(kOk), Expect("4096"), Send(kOk), ExpectBytes(4096), Send(kOk), Expect("1"),
         Send(kOk)},
        [&](const CSocket& s) {
            Results results;
            m_channel->BeginEntry(shortPath);
            results.append(
                m_channel->SendFile(s, shortPath, QStringLiteral("Documents/short.txt")));
            if (endFirst)
                m_channel->EndEntry();
            if (beginNext)
                m_channel->BeginEntry(nextPath);
            results.append(m_channel->SendFile(s, nextPath, QStringLiteral("Documents/next.bin")));
            return results;
        });
    QVERIFY(run.finished);
    QCOMPARE(run.peerError, QString());
    QCOMPARE(run.results, (QList{Outcome::kDone, Outcome::kDone}));
}

void TestChannelSend::cancelWithNoEntryIsIgnored()
{
    // Nothing is being sent, so there is nothing to cancel, not even a send that follows
    // without an entry of its own.
    const QString path = WriteFile(QStringLiteral("a.bin"), Content(4096));
    // Made before any BeginEntry, once with a real path and once with an empty one.
    m_channel->CancelEntry(path);
    m_channel->CancelEntry(QString());
    const SendRun run =
        Exchange({Expect("Documents/a.bin"), Send(kOk), Expect("4096"), Send(kOk),
                  ExpectBytes(4096), Send(kOk), Expect("1"), Send(kOk)},
                 [&](const CSocket& s) -> Results {
                     return {m_channel->SendFile(s, path, QStringLiteral("Documents/a.bin"))};
                 });
    QVERIFY(run.finished);
    QCOMPARE(run.peerError, QString());
    QCOMPARE(run.results, QList{Outcome::kDone});
}

void TestChannelSend::unreadableFileIsAnnouncedAsMinusOne_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << QStringLiteral("missing.bin");
    QTest::newRow("a folder") << QStringLiteral("folder");
    // huge.bin is 2^31 bytes, one past the largest signed 32-bit count.
    QTest::newRow("larger than a 32-bit count") << QStringLiteral("huge.bin");
}

void TestChannelSend::unreadableFileIsAnnouncedAsMinusOne()
{
    QFETCH(QString, name);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("folder")));
    {
        // Sparse: takes no room on disk.
        QFile huge(m_dir->filePath(QStringLiteral("huge.bin")));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Grows the file to qint64(1) << 31 = 2147483648 bytes without writing them.
        QVERIFY(huge.resize(qint64(1) << 31));
    }
    const QString path = m_dir->filePath(name);
    const SendRun run =
        Exchange({Expect("Others/x"), Send(kOk), ReceiveBody()}, [&](const CSocket& s) -> Results {
            return {m_channel->SendFile(s, path, QStringLiteral("Others/x"))};
        });
    QVERIFY(run.finished);
    QCOMPARE(run.peerError, QString());
    QCOMPARE(run.results, QList{Outcome::kRefused});
    // The peer still acknowledges the name and the "-1". No chunk follows and no progress is
    // reported.
    QCOMPARE(run.transcript, (Transcript{D("Others/x"), P(kOk), D("-1"), P(kOk)}));
    QVERIFY(ProgressSteps().isEmpty());
}

void TestChannelSend::brokenLinkFails_data()
{
    QTest::addColumn<bool>("closes");
    QTest::newRow("peer closes after a chunk") << true;
    QTest::newRow("peer stops answering after a chunk") << false;
}

void TestChannelSend::brokenLinkFails()
{
    QFETCH(bool, closes);
    const QString path = WriteFile(QStringLiteral("a.bin"), Content(3 * 4096));
    QList<CPeerStep> steps{Expect("Documents/a.bin"), Send(kOk), Expect("12288"), Send(kOk),
                           ExpectBytes(4096)};
    // Close ends the stream, while Stall keeps it open for 5 s, well past the desktop's 300 ms
    // timeout. Either way the link fails after the first chunk.
    steps.append(closes ? Close() : Stall(std::chrono::seconds{5}));
    CScriptedPeer peer;
    CSocket desktop = peer.ConnectDesktopSide();
    // Set before the peer runs, so the timeout covers the whole send.
    desktop.SetTimeout(std::chrono::milliseconds{300});
    peer.Run(steps);
    QCOMPARE(m_channel->SendFile(desktop, path, QStringLiteral("Documents/a.bin")),
             Outcome::kFailed);
    // Stop rather than Exchange's Wait, since in the stalled row the peer is still inside its 5 s
    // stall.
    peer.Stop();
    QCOMPARE(peer.Error(), QString());
    // The first chunk's OK never comes, so no step is reported.
    QVERIFY(ProgressSteps().isEmpty());
}

void TestChannelSend::fileThatShrinksIsUnreadable()
{
    const QString path = WriteFile(QStringLiteral("a.bin"), Content(3 * 4096));
    // The file loses its tail while the first chunk is on its way: the second chunk can no
    // longer be filled, and nothing short of it may go out as if it were.
    const SendRun run = Exchange(
        {Expect("Documents/a.bin"), Send(kOk), Expect("12288"), Send(kOk), ExpectBytes(4096),
         Call([&] { QFile::resize(path, 5000); }), Send(kOk), Expect("1"), Send(kOk)},
        [&](const CSocket& s) -> Results {
            return {m_channel->SendFile(s, path, QStringLiteral("Documents/a.bin"))};
        });
    QVERIFY(run.finished);
    QCOMPARE(run.peerError, QString());
    // The file's fault, not the link's.
    QCOMPARE(run.results, QList{Outcome::kUnreadable});
    // The single step is for the first chunk, acknowledged before the shrink was met.
    QCOMPARE(ProgressSteps().size(), 1);
}

QTEST_GUILESS_MAIN(TestChannelSend)
#include "test_channel_send.moc"
