/*
 * Tests CTransferQueue, RestoreQueue and FolderSize. The queue refuses an entry whose last path
 * name matches one already queued, ignoring case and, when given Codec::DeviceName, comparing the
 * names as the device would hold them; it signals each add and removal with the path and its
 * position, lets receivers read it from inside those signals, and takes each name once when two
 * threads add at the same time. RestoreQueue rebuilds a queue from a saved catalogue, keeping only
 * entries that still exist, and FolderSize adds up file sizes below a folder without following
 * links.
 */
#include "TempHome.h"
#include "protocol/Codec.h"
#include "store/FileCatalogue.h"
#include "store/FolderSize.h"
#include "store/QueueRestore.h"
#include "store/TransferQueue.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Writes exactly size bytes, so each file's length is known and folderSize can check exact sums.
bool WriteFile(const QString& path, qsizetype size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(size, 'x')) == size;
}

} // namespace

class TestTransferQueue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addRefusesSameName_data();
    void addRefusesSameName();
    void addAndRemoveSignal();
    void receiverMayCallBack();
    void concurrentAdds();
    void restoreDropsMissing();
    void folderSize();

private:
    CTempHome m_home;
};

// Only the last path name counts: another folder does not help, case and a trailing separator are
// ignored, and an empty path or "/" has no name and is refused. With Codec::DeviceName, names the
// device would store alike also clash, while é and e stay distinct.
void TestTransferQueue::addRefusesSameName_data()
{
    QTest::addColumn<QString>("queued");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("same path") << u"/a/x.txt"_s << u"/a/x.txt"_s << false;
    QTest::newRow("other folder, other case") << u"/a/Report.pdf"_s << u"/b/report.PDF"_s << false;
    QTest::newRow("folder with separator") << u"/a/Trip"_s << u"/b/TRIP/"_s << false;
    QTest::newRow("name is a prefix") << u"/a/x.txt"_s << u"/a/x.txt.bak"_s << true;
    QTest::newRow("folder name differs") << u"/a/x"_s << u"/ax"_s << true;
    QTest::newRow("empty path") << u"/a/x"_s << QString() << false;
    QTest::newRow("root") << u"/a/x"_s << u"/"_s << false;
    // Compared as the device will hold them: these would land on one name there.
    QTest::newRow("replaced characters")
        << u"/a/\u65e5\u672c.txt"_s << u"/b/\u4e2d\u56fd.TXT"_s << false;
    QTest::newRow("code page twin") << u"/a/Bob\u2019s.txt"_s << u"/b/Bob\u0092s.txt"_s << false;
    QTest::newRow("latin-1 differs") << u"/a/caf\u00e9"_s << u"/b/cafe"_s << true;
}

void TestTransferQueue::addRefusesSameName()
{
    QFETCH(QString, queued);
    QFETCH(QString, candidate);
    QFETCH(bool, accepted);
    CTransferQueue queue(&Codec::DeviceName);
    QVERIFY(queue.Add(queued));
    QCOMPARE(queue.Add(candidate), accepted);
    QCOMPARE(queue.Count(), accepted ? 2 : 1);
    // The first entry must still be the one queued first, so a refused add never replaces
    // anything.
    QCOMPARE(queue.Entries().first(), queued);
}

void TestTransferQueue::addAndRemoveSignal()
{
    CTransferQueue queue;
    QSignalSpy added(&queue, &CTransferQueue::EntryAdded);
    QSignalSpy removed(&queue, &CTransferQueue::EntryRemoved);
    QVERIFY(queue.Add(u"/a/one"_s));
    QVERIFY(queue.Add(u"/a/two"_s));
    QVERIFY(queue.Add(u"/a/three"_s));
    QVERIFY(!queue.Add(u"/b/ONE"_s));
    QCOMPARE(added.count(), 3);
    // EntryAdded carries the path and its index, so the third add reports index 2; the refused
    // /b/ONE emits nothing.
    QCOMPARE(added.at(2), (QVariantList{u"/a/three"_s, 2}));

    // Removal is by exact path.
    QVERIFY(!queue.Remove(u"/A/two"_s));
    QVERIFY(!queue.Remove(u"/b/two"_s));
    QVERIFY(removed.isEmpty());
    QVERIFY(queue.Remove(u"/a/two"_s));
    QCOMPARE(removed.count(), 1);
    // The removal signal carries the index the entry had before it went.
    QCOMPARE(removed.at(0), (QVariantList{u"/a/two"_s, 1}));
    QCOMPARE(queue.Entries(), (QStringList{u"/a/one"_s, u"/a/three"_s}));
    QVERIFY(queue.Contains(u"/a/three"_s));
    QVERIFY(!queue.Contains(u"/a/two"_s));

    // Once it is gone, the name may be queued again.
    QVERIFY(queue.Add(u"/c/two"_s));
}

void TestTransferQueue::receiverMayCallBack()
{
    // A receiver on the same thread reads the queue from inside the signal; were the signal
    // sent with the lock held, this would deadlock.
    CTransferQueue queue;
    QStringList seen;
    connect(&queue, &CTransferQueue::EntryAdded, this,
            [&](const QString&, int) { seen = queue.Entries(); });
    connect(&queue, &CTransferQueue::EntryRemoved, this,
            [&](const QString&, int) { seen = queue.Entries(); });
    QVERIFY(queue.Add(u"/a/x"_s));
    // The receiver already sees the new entry, so the signal comes after the change has been made.
    QCOMPARE(seen, QStringList{u"/a/x"_s});
    QVERIFY(queue.Remove(u"/a/x"_s));
    QCOMPARE(seen, QStringList());
}

void TestTransferQueue::concurrentAdds()
{
    // Two threads offer the same names at once: each name must be taken exactly once.
    CTransferQueue queue;
    const auto offer = [&queue](const QString& folder) {
        for (int i = 0; i < 500; ++i)
            queue.Add(u"%1/file%2"_s.arg(folder).arg(i));
    };
    std::thread first(offer, u"/first"_s);
    std::thread second(offer, u"/SECOND"_s);
    first.join();
    second.join();
    const QStringList entries = queue.Entries();
    // The two folders offer the same 500 file names, so exactly 500 adds succeed in total and
    // every entry's name is distinct, whichever thread won each one.
    QCOMPARE(entries.size(), 500);
    QSet<QString> names;
    for (const QString& entry : entries)
        names.insert(entry.section(u'/', -1));
    QCOMPARE(names.size(), 500);
}

void TestTransferQueue::restoreDropsMissing()
{
    const QDir root(m_home.Path());
    QVERIFY(root.mkpath(u"work/folder"_s));
    const QString file = root.filePath(u"work/report.pdf"_s);
    const QString folder = root.filePath(u"work/folder"_s);
    QVERIFY(WriteFile(file, 10));

    CFileCatalogue catalogue;
    // A missing file, an existing file, a bare name, a folder, a file whose name differs from the
    // existing one only in case, and the existing file again; only the file and the folder come
    // back, as the missing path, the bare name and the two clashing names are dropped.
    QVERIFY(catalogue.SaveQueue({root.filePath(u"work/gone.txt"_s), file, u"report.pdf"_s, folder,
                                 root.filePath(u"other/REPORT.pdf"_s), file}));
    QVERIFY(WriteFile(root.filePath(u"report.pdf"_s), 1));
    QVERIFY(root.mkpath(u"other"_s));
    QVERIFY(WriteFile(root.filePath(u"other/REPORT.pdf"_s), 1));

    // A bare name is not resolved against the current folder, even where it would exist.
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root.path()));
    CTransferQueue queue;
    const int restored = RestoreQueue(catalogue, queue);
    // The working folder is restored before the checks, since a failing QCOMPARE returns early.
    QVERIFY(QDir::setCurrent(cwd));
    QCOMPARE(restored, 2);
    QCOMPARE(queue.Entries(), (QStringList{file, folder}));
}

void TestTransferQueue::folderSize()
{
    const QDir root(m_home.Path() + u"/sizes"_s);
    QVERIFY(root.mkpath(u"a/b/c"_s));
    QVERIFY(root.mkpath(u".hidden"_s));
    QVERIFY(root.mkpath(u"empty"_s));
    QVERIFY(WriteFile(root.filePath(u"top.bin"_s), 100));
    QVERIFY(WriteFile(root.filePath(u"a/one.bin"_s), 20));
    QVERIFY(WriteFile(root.filePath(u"a/b/c/deep.bin"_s), 3));
    QVERIFY(WriteFile(root.filePath(u".hidden/.dot"_s), 4000));
    QVERIFY(WriteFile(root.filePath(u"a/zero"_s), 0));
    // 100 + 20 + 3 + 4000 + 0 = 4123: files in hidden folders and hidden files count, and empty
    // files and folders add nothing.
    QCOMPARE(FolderSize(root.path()), quint64(4123));

    // Links are neither counted nor followed, even when they point back up the tree.
    QVERIFY(QFile::link(root.filePath(u"top.bin"_s), root.filePath(u"a/link.bin"_s)));
    QVERIFY(QFile::link(root.path(), root.filePath(u"a/b/loop"_s)));
    QCOMPARE(FolderSize(root.path()), quint64(4123));

    QCOMPARE(FolderSize(root.filePath(u"empty"_s)), quint64(0));
    // A folder that does not exist counts as 0, the same as an empty one.
    QCOMPARE(FolderSize(root.filePath(u"missing"_s)), quint64(0));
}

QTEST_GUILESS_MAIN(TestTransferQueue)
#include "test_transfer_queue.moc"
