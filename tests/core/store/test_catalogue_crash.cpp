#include "CrashQueues.h"
#include "TempHome.h"
#include "store/FileCatalogue.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

class TestCatalogueCrash : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void killedWhileSaving();

private:
    CTempHome m_home;
};

void TestCatalogueCrash::killedWhileSaving()
{
    // A process that dies at any moment of a save (power cut, kill, crash) leaves the
    // earlier queue or the new one behind, whole; never an empty or half-written file.
    const QString path = m_home.Path() + u"/crash/SKData.xml"_s;
    const QStringList queues[2] = {CrashQueue(0), CrashQueue(1)};
    int absent = 0;
    int found[2] = {0, 0};
    bool existed = false;
    for (int round = 0; round < 20; ++round) {
        QProcess child;
        child.setProgram(QString::fromUtf8(SATCHEL_SAVE_LOOP));
        child.setArguments({path});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        QVERIFY(child.waitForStarted(10000));
        QVERIFY(child.waitForReadyRead(10000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        // Spread the kills over several save cycles, never twice at the same moment.
        QThread::msleep(ulong((round * 173) % 1300));
        QCOMPARE(child.state(), QProcess::Running);
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        if (!QFile::exists(path)) {
            QVERIFY2(!existed, "a saved queue disappeared");
            ++absent;
            continue;
        }
        existed = true;
        QStringList loaded;
        CFileCatalogue(path).LoadQueue(loaded);
        const int which = loaded == queues[0] ? 0 : loaded == queues[1] ? 1 : -1;
        QVERIFY2(which >= 0,
                 qPrintable(u"round %1: the file holds %2 entries, neither queue"_s.arg(round).arg(
                     loaded.size())));
        ++found[which];
    }
    qInfo("absent %d, first queue %d, second queue %d", absent, found[0], found[1]);
}

QTEST_GUILESS_MAIN(TestCatalogueCrash)
#include "test_catalogue_crash.moc"
