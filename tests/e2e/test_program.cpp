#include "DeviceSim.h"
#include "TestFiles.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

// The real program on its real ports, found by the simulated device through DNS-SD: the queue
// saved at the last exit reaches the device, and a normal exit leaves nothing queued.
class TestProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedQueueReachesTheDevice();
};

void TestProgram::storedQueueReachesTheDevice()
{
    QTemporaryDir home;
    QTemporaryDir files;
    QTemporaryDir store;
    // A runtime folder of its own, so that no other Satchel of this user takes the start as a
    // later one and is handed its paths.
    QTemporaryDir runtime;
    const QString data = home.filePath(QStringLiteral("Documents/Brindlewood/Satchel"));
    const QMap<QString, QByteArray> queued = {
        {QStringLiteral("notes & more.txt"), QByteArray("notes")},
        {QStringLiteral("photo.JPG"), QByteArray(9000, 'p')},
        {QStringLiteral("trip/day.txt"), QByteArray("day one")}};
    for (auto it = queued.begin(); it != queued.end(); ++it)
        TestFiles::Write(files.filePath(it.key()), it.value());
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("XML"));
    doc.appendChild(root);
    for (const QString& entry : {QStringLiteral("notes & more.txt"), QStringLiteral("photo.JPG"),
                                 QStringLiteral("trip")}) {
        QDomElement name = doc.createElement(QStringLiteral("FileName"));
        name.appendChild(doc.createTextNode(files.filePath(entry)));
        root.appendChild(name);
    }
    TestFiles::Write(data + QStringLiteral("/SKData.xml"), doc.toByteArray());

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(qEnvironmentVariable("SATCHEL_PROGRAM"), {});
    QVERIFY(program.waitForStarted(10000));

    // Default ports, and no address: the device browses for the desktop's service. It may find
    // the advertisement of a program that has just gone (the daemon forgets it a moment later)
    // or reach this one before it listens: like a handheld, it tries again.
    CDeviceSim device({QStringLiteral("--retry"), QStringLiteral("--port"), QStringLiteral("6699"),
                       QStringLiteral("--service-name"), QSysInfo::machineHostName(),
                       QStringLiteral("--store"), store.path(), QStringLiteral("--idle-timeout-ms"),
                       QStringLiteral("0")});
    QVERIFY(device.IsListening());
    for (int i = 0; i < 3; ++i)
        QVERIFY2(!device.WaitForLine(QStringLiteral("received"), 20000).isNull(),
                 qPrintable(device.ErrorOutput()));
    QTRY_VERIFY_WITH_TIMEOUT(device.TraceLines("cmd").contains(QStringLiteral("> EndFiles")),
                             10000);
    QCOMPARE(TestFiles::Read(store.filePath(QStringLiteral("Documents/notes & more.txt"))),
             QByteArray("notes"));
    QCOMPARE(TestFiles::Read(store.filePath(QStringLiteral("Images/photo.JPG"))),
             QByteArray(9000, 'p'));
    QCOMPARE(TestFiles::Read(store.filePath(QStringLiteral("Folders/trip/day.txt"))),
             QByteArray("day one"));

    program.terminate();
    QVERIFY(program.waitForFinished(5000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QDomDocument saved;
    QVERIFY(saved.setContent(TestFiles::Read(data + QStringLiteral("/SKData.xml"))));
    QCOMPARE(saved.documentElement().tagName(), QStringLiteral("XML"));
    QVERIFY(!saved.documentElement().hasChildNodes());
    QTRY_VERIFY_WITH_TIMEOUT(device.TraceLines("cmd").contains(QStringLiteral("> EndConnection")),
                             5000);
}

QTEST_GUILESS_MAIN(TestProgram)
#include "test_program.moc"
