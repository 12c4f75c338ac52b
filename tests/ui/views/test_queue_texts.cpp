/*
 * Checks the desktop pane's texts and queue rows without a device. QueueSizeText is checked for
 * file and folder sizes, CTransferStatus for the progress line, permille and speed of a send, and
 * CDesktopView::DeliveredText for the completion notice. CQueueModel is checked as it follows a
 * CTransferQueue changed from two threads. Most checks are data-driven, each row naming its input
 * and the exact text expected.
 */
#include "store/TransferQueue.h"
#include "views/DesktopView.h"
#include "views/QueueModel.h"
#include "views/QueueSizeText.h"
#include "views/TransferStatus.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

// What the desktop pane writes: size texts, the status line of a send, the notification, and
// the rows that follow the queue whoever changes it.
class TestQueueTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sizeText_data();
    void sizeText();
    void transferStatus_data();
    void transferStatus();
    void speedFollowsTheLastSeconds();
    void deliveredText_data();
    void deliveredText();
    void rowsFollowTheQueueFromAnyThread();
};

// Up to 1024 bytes are counted in BYTES; 1025 bytes already reads 1.00 KB. Files stay in MB even
// at 2 and 6 GiB. A folder of exactly 1 GiB reads 1024.00 MB, while one 1024 bytes larger reads
// 1.00 GB.
void TestQueueTexts::sizeText_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << quint64(0) << false << u"0 BYTES"_s;
    QTest::newRow("1024") << quint64(1024) << false << u"1024 BYTES"_s;
    QTest::newRow("1025") << quint64(1025) << false << u"1.00 KB"_s;
    QTest::newRow("1536") << quint64(1536) << false << u"1.50 KB"_s;
    // 1049599 / 1024 = 1024.999…, shown as 1024.99: the third decimal is dropped, not rounded up.
    QTest::newRow("1,049,599: cut, not rounded") << quint64(1049599) << false << u"1024.99 KB"_s;
    QTest::newRow("1,049,600") << quint64(1049600) << false << u"1.00 MB"_s;
    // 5000000 / 1048576 = 4.768…, shown as 4.76.
    QTest::newRow("5,000,000") << quint64(5000000) << false << u"4.76 MB"_s;
    QTest::newRow("file of 2 GiB") << quint64(2) * 1024 * 1024 * 1024 << false << u"2048.00 MB"_s;
    QTest::newRow("file past 4 GiB") << quint64(6) * 1024 * 1024 * 1024 << false << u"6144.00 MB"_s;
    QTest::newRow("folder of 1,073,742,848") << quint64(1073742848) << true << u"1.00 GB"_s;
    QTest::newRow("file of 1,073,742,848") << quint64(1073742848) << false << u"1024.00 MB"_s;
    QTest::newRow("folder of exactly 1 GiB") << quint64(1073741824) << true << u"1024.00 MB"_s;
    QTest::newRow("folder past 4 GiB") << quint64(5) * 1024 * 1024 * 1024 << true << u"5.00 GB"_s;
}

void TestQueueTexts::sizeText()
{
    QFETCH(quint64, bytes);
    QFETCH(bool, folder);
    QFETCH(QString, text);
    QCOMPARE(QueueSizeText(bytes, folder), text);
}

// Worked case for "running": 41.2 MB in 1.07 s is 38.5 MB/s. The remaining 275.8 MB takes 7.16 s,
// shown as 8 s. Permille 41.2 / 317 = 0.1299… gives 129. GB uses two decimals, MB and KB one,
// bytes none. A zero total drops the sizes and gives permille -1.
void TestQueueTexts::transferStatus_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("permille");
    const qint64 mb = 1024 * 1024;
    QTest::newRow("just started") << 317 * mb << qint64(0) << qint64(0)
                                  << u"Sending \"trip\" \u2014 0.0 of 317.0 MB"_s << 0;
    QTest::newRow("running") << 317 * mb << qint64(41.2 * mb) << qint64(1070)
                             << u"Sending \"trip\" \u2014 41.2 of 317.0 MB, 38.5 MB/s, 8 s left"_s
                             << 129;
    QTest::newRow("small") << qint64(2048) << qint64(1024) << qint64(1000)
                           << u"Sending \"trip\" \u2014 1.0 of 2.0 KB, 1.0 KB/s, 1 s left"_s << 500;
    QTest::newRow("a few bytes") << qint64(17) << qint64(0) << qint64(0)
                                 << u"Sending \"trip\" \u2014 0 of 17 bytes"_s << 0;
    // 1 GiB of 3 GiB after 1024 s is 1.0 MB/s. The 2048 MB left takes 2048 s, shown as 34 min 8 s;
    // permille is 333.
    QTest::newRow("slow and long") << 3 * 1024 * mb << 1024 * mb << qint64(1024 * 1000)
                                   << u"Sending \"trip\" \u2014 1.00 of 3.00 GB, 1.0 MB/s, "
                                      u"34 min 8 s left"_s
                                   << 333;
    QTest::newRow("size unknown") << qint64(0) << qint64(0) << qint64(0) << u"Sending \"trip\""_s
                                  << -1;
}

void TestQueueTexts::transferStatus()
{
    QFETCH(qint64, total);
    QFETCH(qint64, done);
    QFETCH(qint64, msecs);
    QFETCH(QString, text);
    QFETCH(int, permille);
    CTransferStatus status;
    // The text is empty before Begin and again after Clear.
    QCOMPARE(status.Text(), QString());
    status.Begin(u"trip"_s, total, 0);
    status.Update(done, msecs);
    QCOMPARE(status.Text(), text);
    QCOMPARE(status.Permille(), permille);
    status.Clear();
    QCOMPARE(status.Text(), QString());
}

void TestQueueTexts::speedFollowsTheLastSeconds()
{
    CTransferStatus status;
    const qint64 mb = 1024 * 1024;
    status.Begin(u"big"_s, 1000 * mb, 0);
    // Ten seconds at 10 MB/s, then two at 1 MB/s: the speed is nearer the new pace.
    for (int s = 1; s <= 10; ++s)
        status.Update(s * 10 * mb, s * 1000);
    QCOMPARE(status.BytesPerSecond(), 10.0 * mb);
    // Four seconds at 1 MB/s after ten at 10 MB/s bring the speed to 1 MB/s, so the older 10 MB/s
    // seconds no longer count in it.
    for (int s = 1; s <= 4; ++s)
        status.Update(100 * mb + s * mb, 10000 + s * 1000);
    QCOMPARE(status.BytesPerSecond(), 1.0 * mb);
}

// Only base names are quoted. Two items are joined with "and"; five give the first name plus "4
// more items".
void TestQueueTexts::deliveredText_data()
{
    QTest::addColumn<QStringList>("delivered");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << QStringList{u"/h/report.docx"_s}
                         << u"\"report.docx\" reached the handheld."_s;
    QTest::newRow("two") << QStringList{u"/h/a.txt"_s, u"/h/trip"_s}
                         << u"\"a.txt\" and \"trip\" reached the handheld."_s;
    QTest::newRow("five") << QStringList{u"/h/a"_s, u"/h/b"_s, u"/h/c"_s, u"/h/d"_s, u"/h/e"_s}
                          << u"\"a\" and 4 more items reached the handheld."_s;
}

void TestQueueTexts::deliveredText()
{
    QFETCH(QStringList, delivered);
    QFETCH(QString, text);
    QCOMPARE(CDesktopView::DeliveredText(delivered), text);
}

// The link takes entries off from its own thread while the user adds and removes: the rows
// end in the queue's order every time, sizes included.
void TestQueueTexts::rowsFollowTheQueueFromAnyThread()
{
    QTemporaryDir dir;
    CTransferQueue queue;
    CQueueModel model;
    model.SetQueue(&queue);
    // File i holds i bytes of 'x', so a file's size text names its own number, e.g. f135 reads
    // "135 BYTES".
    const auto file = [&dir](int i) {
        const QString path = dir.filePath(u"f%1.txt"_s.arg(i));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(QByteArray(i, 'x'));
        return path;
    };
    for (int i = 0; i < 50; ++i)
        QVERIFY(queue.Add(file(i)));
    // The link thread takes the head entry 40 times and appends f100, f105 … f135, one every fifth
    // turn. Meanwhile the main thread removes f49, f46 … f31 by path.
    QThread* link = QThread::create([&queue, &file] {
        for (int i = 0; i < 40; ++i) {
            queue.Remove(queue.Entries().value(0));
            if (i % 5 == 0)
                queue.Add(file(100 + i));
        }
    });
    link->start();
    for (int i = 49; i >= 30; i -= 3)
        queue.Remove(dir.filePath(u"f%1.txt"_s.arg(i)));
    QVERIFY(link->wait(10000));
    delete link;
    // The model catches up after the threads stop, so the row count is polled until it equals the
    // queue's.
    QTRY_COMPARE(model.RowCount(), queue.Count());
    QStringList rows;
    for (int row = 0; row < model.RowCount(); ++row)
        rows.append(model.PathAt(row));
    QCOMPARE(rows, queue.Entries());
    // The last row is f135, appended last and never reached by the head removals. A size text
    // starting with '.' is not final, so the test waits until it is.
    QTRY_VERIFY(!model.SizeTextAt(model.RowCount() - 1).startsWith(u'.'));
    QCOMPARE(model.SizeTextAt(model.RowCount() - 1), u"135 BYTES"_s);
    // Column 1 of the Qt model shows the same size text as SizeTextAt.
    QCOMPARE(model.index(0, 1).data().toString(), model.SizeTextAt(0));
}

QTEST_MAIN(TestQueueTexts)
#include "test_queue_texts.moc"
