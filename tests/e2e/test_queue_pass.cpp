/*
 * Runs whole queue passes from the desktop side, held by CLinkFixture, against a simulated device
 * process, then checks three things: the command-channel trace the device records, the notices the
 * session raises for the panes, and what is left in the queue and catalogue. Each test builds its
 * own fixture and device store, while source files go under a subfolder of the shared m_files
 * folder. Progress hooks run inside a pass and stand in for the user or another program acting
 * mid-transfer. Slice cuts a trace down to the desktop's own lines between two markers.
 */
#include "LinkFixture.h"
#include "PatternBytes.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>

namespace {

// The desktop's messages of a trace from the first line equal to from up to the first line
// equal to to (both included).
QStringList Slice(const QStringList& trace, const QString& from, const QString& to)
{
    // A missing marker gives -1 and an empty result. The search for the end starts at start, so a
    // to line that comes before from is ignored.
    const qsizetype start = trace.indexOf(from);
    const qsizetype end = trace.indexOf(to, start);
    if (start < 0 || end < 0)
        return {};
    QStringList out;
    // Both bounds are inclusive, and only lines starting with '>' (the desktop's side) are kept.
    // For example, {"> A", "< OK", "> B"} sliced from "> A" to "> B" gives {"> A", "> B"}.
    for (qsizetype i = start; i <= end; ++i) {
        if (trace.at(i).startsWith(u'>'))
            out.append(trace.at(i));
    }
    return out;
}

} // namespace

// Queue passes against the simulated device: what crosses the wire, what the panes are told,
// and what stays queued when something goes wrong.
class TestQueuePass : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void workedExchange();
    void folderTrees();
    void cancelInsideSubFolder();
    void removingAnotherEntryDoesNotCancel();
    void removalWhileThePasswordIsJudged();
    void failureKeepsTheRest();
    void fileThatShrinksStaysQueued();
    void missingEntryIsDropped();

private:
    // One folder is shared by every test of the class and lives as long as the test object. Each
    // test writes under its own subfolder (w, trees, cancel, other, …) so that paths from earlier
    // tests never collide.
    QTemporaryDir m_files;
};

// Pins the full exchange for one queued 5000-byte file, line by line, from the last login onward.
void TestQueuePass::workedExchange()
{
    CLinkFixture link;
    QTemporaryDir store;
    // A file already on the device, so that the device's listing after the upload has two entries:
    // the new report and this tune.
    TestFiles::Write(store.filePath(QStringLiteral("Music/tune.mp3")), "la");
    const QByteArray body = PatternBytes(5000);
    const QString report =
        TestFiles::Write(m_files.filePath(QStringLiteral("w/report.docx")), body);
    QVERIFY(link.Session().Queue().Add(report));

    auto device = link.StartDevice({QStringLiteral("--store"), store.path()});
    QVERIFY(CLinkFixture::WaitForPassEnd(*device));
    const QStringList trace = device->TraceLines("cmd");
    // Comparing from the last UserPassword keeps any earlier lines in the trace out of the check.
    const qsizetype pass = trace.lastIndexOf(QStringLiteral("> UserPassword"));
    // The 5000 bytes go out as 4096 + 904. The "1" between the two chunks is the continue flag,
    // and none follows the last chunk. After the upload the device lists its files, each
    // acknowledged by the desktop, and the desktop closes the pass with EndFiles.
    const QStringList expected = {QStringLiteral("> UserPassword"),
                                  QStringLiteral("< OK"),
                                  QStringLiteral("> BE_QZIHZZJA_MUU"),
                                  QStringLiteral("< Valid"),
                                  QStringLiteral("> FileSend"),
                                  QStringLiteral("< OK"),
                                  QStringLiteral("> Documents/report.docx"),
                                  QStringLiteral("< OK"),
                                  QStringLiteral("> 5000"),
                                  QStringLiteral("< OK"),
                                  QStringLiteral("> <chunk 4096 bytes>"),
                                  QStringLiteral("< OK"),
                                  QStringLiteral("> 1"),
                                  QStringLiteral("< OK"),
                                  QStringLiteral("> <chunk 904 bytes>"),
                                  QStringLiteral("< OK"),
                                  QStringLiteral("> SendDeviceFiles"),
                                  QStringLiteral("< OK"),
                                  QStringLiteral("< Documents/report.docx"),
                                  QStringLiteral("> OK"),
                                  QStringLiteral("< Music/tune.mp3"),
                                  QStringLiteral("> OK"),
                                  QStringLiteral("< EndDeviceFiles"),
                                  QStringLiteral("> OK"),
                                  QStringLiteral("> EndFiles"),
                                  QStringLiteral("< OK")};
    QCOMPARE(trace.mid(pass), expected);
    QCOMPARE(TestFiles::Read(store.filePath(QStringLiteral("Documents/report.docx"))), body);

    // Two increments of 300 / (5000 / 4096), then the reset.
    const QString step =
        QStringLiteral("progress ") + QString::number(300.0 / (5000.0 / 4096.0), 'f', 6);
    // Both chunks give the same step whatever their size: 300 × 4096 / 5000 = 245.76, printed as
    // "progress 245.760000". The 904-byte chunk is not scaled down, and "progress 0.000000" closes
    // the pass.
    QCOMPARE(link.Notices().Lines(QStringLiteral("progress")),
             (QStringList{step, step, QStringLiteral("progress 0.000000")}));
    // Polled, because the entry leaves the queue asynchronously and may still be there when the
    // device has already logged the pass end.
    QTRY_COMPARE(link.Session().Queue().Count(), 0);
    QStringList documents;
    // Category 0 is where Documents entries are listed. The catalogue holds the bare name, with no
    // category folder.
    link.Session().Catalogue().GetCategoryEntries(documents, 0);
    QCOMPARE(documents, QStringList{QStringLiteral("report.docx")});
}

// Each queued folder gets its own DirectorySend and one EndDirectory. Every folder in the tree,
// nested ones included, gets a DirectoryName, and files are named by their full path under
// Folders.
void TestQueuePass::folderTrees()
{
    CLinkFixture link;
    QTemporaryDir store;
    const QString a = m_files.filePath(QStringLiteral("trees/A"));
    TestFiles::Write(a + QStringLiteral("/x"), "xxx");
    TestFiles::Write(a + QStringLiteral("/B/y"), "yy");
    const QString empty = m_files.filePath(QStringLiteral("trees/E"));
    // E holds no file that would create it, so it is made directly. An empty folder must still be
    // sent.
    QDir().mkpath(empty);
    QVERIFY(link.Session().Queue().Add(a));
    QVERIFY(link.Session().Queue().Add(empty));

    auto device = link.StartDevice({QStringLiteral("--store"), store.path()});
    QVERIFY(CLinkFixture::WaitForPassEnd(*device));
    const QStringList trace = device->TraceLines("cmd");
    // The first DirectorySend to the first EndDirectory after it covers tree A only. Here x goes
    // before the walk descends into B.
    QCOMPARE(Slice(trace, QStringLiteral("> DirectorySend"), QStringLiteral("> EndDirectory")),
             (QStringList{QStringLiteral("> DirectorySend"), QStringLiteral("> DirectoryName"),
                          QStringLiteral("> Folders/A"), QStringLiteral("> FileSend"),
                          QStringLiteral("> Folders/A/x"), QStringLiteral("> 3"),
                          QStringLiteral("> <chunk 3 bytes>"), QStringLiteral("> DirectoryName"),
                          QStringLiteral("> Folders/A/B"), QStringLiteral("> FileSend"),
                          QStringLiteral("> Folders/A/B/y"), QStringLiteral("> 2"),
                          QStringLiteral("> <chunk 2 bytes>"), QStringLiteral("> EndDirectory")}));
    // The last DirectorySend belongs to E, whose slice holds only its own name.
    const qsizetype second = trace.lastIndexOf(QStringLiteral("> DirectorySend"));
    QCOMPARE(Slice(trace.mid(second), QStringLiteral("> DirectorySend"),
                   QStringLiteral("> EndDirectory")),
             (QStringList{QStringLiteral("> DirectorySend"), QStringLiteral("> DirectoryName"),
                          QStringLiteral("> Folders/E"), QStringLiteral("> EndDirectory")}));
    QCOMPARE(TestFiles::Read(store.filePath(QStringLiteral("Folders/A/B/y"))), QByteArray("yy"));
    QTRY_COMPARE(link.Session().Queue().Count(), 0);
}

// C holds only D/big.bin, five chunks long. Removing C during its first chunk must cut the body
// short and close the tree, and the pass must then go on to next.txt.
void TestQueuePass::cancelInsideSubFolder()
{
    CLinkFixture link;
    QTemporaryDir store;
    const QString c = m_files.filePath(QStringLiteral("cancel/C"));
    TestFiles::Write(c + QStringLiteral("/D/big.bin"), PatternBytes(5 * 4096));
    const QString next =
        TestFiles::Write(m_files.filePath(QStringLiteral("cancel/next.txt")), "after");
    QVERIFY(link.Session().Queue().Add(c));
    QVERIFY(link.Session().Queue().Add(next));
    // The user removes the folder as soon as its first chunk went out.
    link.Notices().SetProgressHook([&link, c](double step) {
        // step > 0 skips the reset notice "progress 0", so removal is triggered only after a chunk
        // has gone out.
        if (step > 0)
            link.Session().RemoveQueued(c);
    });

    auto device = link.StartDevice({QStringLiteral("--store"), store.path()});
    QVERIFY(CLinkFixture::WaitForPassEnd(*device));
    // Slicing up to EndFiles keeps the rest of the pass, so that next.txt can be found after the
    // cancelled tree.
    const QStringList sent = Slice(device->TraceLines("cmd"), QStringLiteral("> DirectorySend"),
                                   QStringLiteral("> EndFiles"));
    // "0" takes the place of the continue flag "1" after a chunk. Here it must directly follow the
    // first 4096-byte chunk.
    const qsizetype cancel = sent.indexOf(QStringLiteral("> 0"));
    QVERIFY2(cancel > 0, qPrintable(sent.join(u'\n')));
    QCOMPARE(sent.at(cancel - 1), QStringLiteral("> <chunk 4096 bytes>"));
    QCOMPARE(sent.at(cancel + 1), QStringLiteral("> EndDirectory"));
    // A single EndDirectory, although the cut happened two levels deep (inside C/D).
    QCOMPARE(sent.count(QStringLiteral("> EndDirectory")), 1);
    QVERIFY(sent.contains(QStringLiteral("> Documents/next.txt")));
    QTRY_COMPARE(link.Session().Queue().Count(), 0);
    QCOMPARE(TestFiles::Read(store.filePath(QStringLiteral("Documents/next.txt"))),
             QByteArray("after"));
}

// Removing a different entry while one.bin streams must neither cut one.bin nor send the removed
// entry.
void TestQueuePass::removingAnotherEntryDoesNotCancel()
{
    CLinkFixture link;
    QTemporaryDir store;
    const QString first =
        TestFiles::Write(m_files.filePath(QStringLiteral("other/one.bin")), PatternBytes(3 * 4096));
    const QString second = TestFiles::Write(m_files.filePath(QStringLiteral("other/two.txt")), "2");
    const QString third =
        TestFiles::Write(m_files.filePath(QStringLiteral("other/three.txt")), "3");
    for (const QString& path : {first, second, third})
        QVERIFY(link.Session().Queue().Add(path));
    // No step filter: the hook fires on every progress notice, the reset included, and each time
    // asks to remove three.txt.
    link.Notices().SetProgressHook([&link, third](double) { link.Session().RemoveQueued(third); });

    auto device = link.StartDevice({QStringLiteral("--store"), store.path()});
    QVERIFY(CLinkFixture::WaitForPassEnd(*device));
    const QStringList trace = device->TraceLines("cmd");
    // No "0" flag anywhere: one.bin's three chunks all go out with continue flags.
    QVERIFY(!trace.contains(QStringLiteral("> 0")));
    QVERIFY(trace.contains(QStringLiteral("> Others/one.bin")));
    QVERIFY(trace.contains(QStringLiteral("> Documents/two.txt")));
    QVERIFY(!trace.contains(QStringLiteral("> Documents/three.txt")));
    QCOMPARE(TestFiles::Read(store.filePath(QStringLiteral("Others/one.bin"))),
             PatternBytes(3 * 4096));
    QTRY_COMPARE(link.Session().Queue().Count(), 0);
}

// The device holds its verdict on the password line for 500 ms, which leaves room to remove an
// entry between sending the line and hearing the verdict.
void TestQueuePass::removalWhileThePasswordIsJudged()
{
    CLinkFixture link;
    QTemporaryDir store;
    const QString judged = TestFiles::Write(m_files.filePath(QStringLiteral("judge/judged.bin")),
                                            PatternBytes(3 * 4096));
    const QString next = TestFiles::Write(m_files.filePath(QStringLiteral("judge/next.txt")), "n");
    QVERIFY(link.Session().Queue().Add(judged));
    QVERIFY(link.Session().Queue().Add(next));
    auto device = link.StartDevice({QStringLiteral("--store"), store.path(),
                                    QStringLiteral("--verdict-delay-ms"), QStringLiteral("500")});
    // The second password is the first entry's: the user removes it while the device judges.
    QVERIFY(CLinkFixture::WaitForTrace(*device, QStringLiteral("cmd"),
                                       QStringLiteral("> BE_QZIHZZJA_MUU"), 2));
    // The removal falls inside the 500 ms delay, before any FileSend for judged.bin.
    link.Session().RemoveQueued(judged);

    QVERIFY(CLinkFixture::WaitForPassEnd(*device));
    const QStringList trace = device->TraceLines("cmd");
    QVERIFY(!trace.contains(QStringLiteral("> Others/judged.bin")));
    QVERIFY(trace.contains(QStringLiteral("> Documents/next.txt")));
    // Only next.txt was announced, so judged.bin never started.
    QCOMPARE(trace.count(QStringLiteral("> FileSend")), 1);
    QVERIFY(!QFile::exists(store.filePath(QStringLiteral("Others/judged.bin"))));
    QCOMPARE(TestFiles::Read(store.filePath(QStringLiteral("Documents/next.txt"))),
             QByteArray("n"));
    QTRY_COMPARE(link.Session().Queue().Count(), 0);
    // Dropping an entry during the verdict is not reported as a lost connection.
    QCOMPARE(link.Notices().Count(QStringLiteral("linkError 0")), 0);
}

// When the link breaks mid-pass, only the entries delivered in full leave the queue.
void TestQueuePass::failureKeepsTheRest()
{
    CLinkFixture link;
    QTemporaryDir store;
    const QString first =
        TestFiles::Write(m_files.filePath(QStringLiteral("fail/first.txt")), "one");
    const QString second = TestFiles::Write(m_files.filePath(QStringLiteral("fail/second.bin")),
                                            PatternBytes(64 * 4096));
    QVERIFY(link.Session().Queue().Add(first));
    QVERIFY(link.Session().Queue().Add(second));
    // The device goes away in the middle of the second file.
    auto device = link.StartDevice({QStringLiteral("--store"), store.path(),
                                    QStringLiteral("--close-after"), QStringLiteral("40")});
    // The device reports closing its command channel; the session must then raise exactly one loss
    // notice.
    QVERIFY(!device->WaitForLine(QStringLiteral("closed cmd")).isNull());
    QVERIFY(link.Notices().WaitFor(QStringLiteral("linkError 0")));
    // Polled: the queue is rewritten after the loss is handled, and first.txt, already delivered,
    // is gone from it.
    QTRY_COMPARE(link.Session().Queue().Entries(), QStringList{second});
    QCOMPARE(TestFiles::Read(store.filePath(QStringLiteral("Documents/first.txt"))),
             QByteArray("one"));
    QVERIFY(!device->TraceLines("cmd").contains(QStringLiteral("> EndFiles")));
    // An empty Header() means the status header was cleared after the failure.
    QTRY_COMPARE(link.Notices().Header(), QString());
    QCOMPARE(link.Notices().Count(QStringLiteral("linkError 0")), 1);
    // The pass never reached EndFiles, so category 0 stays empty even though first.txt sits in the
    // device store.
    QCOMPARE(link.Session().Catalogue().CountInCategory(0), 0);
}

// A source that becomes shorter than its announced size mid-send must stop the pass without
// dropping anything from the queue.
void TestQueuePass::fileThatShrinksStaysQueued()
{
    CLinkFixture link;
    QTemporaryDir store;
    const QString shrinking = TestFiles::Write(
        m_files.filePath(QStringLiteral("shrink/shrinking.bin")), PatternBytes(64 * 4096));
    const QString next = TestFiles::Write(m_files.filePath(QStringLiteral("shrink/next.txt")), "n");
    QVERIFY(link.Session().Queue().Add(shrinking));
    QVERIFY(link.Session().Queue().Add(next));
    // Another program cuts the file short after its first chunk went out.
    std::atomic<bool> cut{false};
    // exchange(true) returns the old value, so the cut happens only once, on the first non-zero
    // step. The file shrinks to 2 × 4096 + 10 = 8202 bytes: the second chunk (bytes 4096–8191) can
    // still be read whole, but only 10 bytes remain for the third.
    link.Notices().SetProgressHook([&](double step) {
        if (step > 0 && !cut.exchange(true))
            QFile::resize(shrinking, 2 * 4096 + 10);
    });
    auto device = link.StartDevice({QStringLiteral("--store"), store.path()});
    QVERIFY(link.Notices().WaitFor(QStringLiteral("unreadable ") + shrinking));
    // Both connections are closed at once: the device is left in the middle of the body.
    QVERIFY(!device->WaitForLine(QStringLiteral("closed cmd")).isNull());
    // The session closes the link itself rather than reading past the new end of the file.
    QTRY_VERIFY(!link.Session().HasConnection());
    const QStringList trace = device->TraceLines("cmd");
    // Two whole chunks went out; nothing followed the second one's continue flag.
    QCOMPARE(trace.count(QStringLiteral("> <chunk 4096 bytes>")), 2);
    // The trace ends on an acknowledged "1": a third chunk was promised and never sent.
    QCOMPARE(trace.mid(trace.size() - 4),
             (QStringList{QStringLiteral("> <chunk 4096 bytes>"), QStringLiteral("< OK"),
                          QStringLiteral("> 1"), QStringLiteral("< OK")}));
    // The device keeps no partial file.
    QVERIFY(!QFile::exists(store.filePath(QStringLiteral("Others/shrinking.bin"))));
    // Not a lost connection; nothing left the queue.
    QCOMPARE(link.Notices().Count(QStringLiteral("linkError 0")), 0);
    QCOMPARE(link.Session().Queue().Entries(), (QStringList{shrinking, next}));
    QTRY_COMPARE(link.Notices().Header(), QString());
}

// An entry whose file is gone by the time of the pass is dropped from the queue rather than kept
// or sent.
void TestQueuePass::missingEntryIsDropped()
{
    CLinkFixture link;
    const QString gone = TestFiles::Write(m_files.filePath(QStringLiteral("gone/gone.txt")), "x");
    const QString kept = TestFiles::Write(m_files.filePath(QStringLiteral("gone/kept.txt")), "y");
    QVERIFY(link.Session().Queue().Add(gone));
    QVERIFY(link.Session().Queue().Add(kept));
    QFile::remove(gone);
    // No store argument: this device lists whatever its default store holds, which the test does
    // not check.
    auto device = link.StartDevice();
    QVERIFY(CLinkFixture::WaitForPassEnd(*device));
    const QStringList trace = device->TraceLines("cmd");
    // Only kept.txt was announced; gone.txt produced no FileSend at all.
    QCOMPARE(trace.count(QStringLiteral("> FileSend")), 1);
    QVERIFY(trace.contains(QStringLiteral("> Documents/kept.txt")));
    QTRY_COMPARE(link.Session().Queue().Count(), 0);
}

QTEST_GUILESS_MAIN(TestQueuePass)
#include "test_queue_pass.moc"
