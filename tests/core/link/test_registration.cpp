/*
 * Checks CServiceRegistration::ErrorText, which turns a DNS-SD error code into a message, and
 * checks that a CSyncSession started on loopback is seen by avahi-browse with its real port.
 * errorText requires exact text for two codes. For every other code it requires a row-specific
 * phrase plus shared sentences on what failed and what to do. advertisesOurPort relies on a DNS-SD
 * daemon taking the registration and on the avahi-browse tool being present.
 */
#include "TempHome.h"
#include "link/ServiceRegistration.h"
#include "protocol/SyncSession.h"
#include "store/PasswordStore.h"

#include <QProcess>
#include <QTest>

// The advertisement through the machine's DNS-SD daemon, and the words for its errors.
class TestRegistration : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void errorText_data();
    void errorText();
    void advertisesOurPort();
};

void TestRegistration::errorText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // Code 0 must yield an empty string.
    QTest::newRow("no error") << 0 << QString();
    QTest::newRow("name conflict")
        << -65548 << QStringLiteral("Name in use, please choose another");
    // The other codes name no fix of their own; each text must still say what failed and
    // what to do, and never be a bare alarm.
    QTest::newRow("unknown") << -65537 << QStringLiteral("discovery error -65537");
    QTest::newRow("refused") << -65553 << QStringLiteral("allows programs to publish");
    QTest::newRow("firewall") << -65550 << QStringLiteral("UDP port 5353");
    QTest::newRow("out of memory") << -65539 << QStringLiteral("ran out of memory");
    QTest::newRow("incompatible") << -65551 << QStringLiteral("Update the discovery service");
}

void TestRegistration::errorText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    const QString shown = CServiceRegistration::ErrorText(code);
    // These two codes are compared whole; for the rest, the row's text is only a phrase the
    // message must contain.
    if (code == 0 || code == -65548) {
        QCOMPARE(shown, text);
        return;
    }
    QVERIFY2(shown.contains(text), qPrintable(shown));
    // Every other code must also carry the shared explanation and the instruction to restart,
    // alongside its own phrase.
    QVERIFY2(shown.contains(QStringLiteral("cannot find this computer")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("then restart Satchel")), qPrintable(shown));
    QVERIFY(!shown.contains(QStringLiteral("!!!")));
}

void TestRegistration::advertisesOurPort()
{
    CTempHome home;
    CPasswordStore passwords;
    CLinkConfig config;
    config.listenAddress = "127.0.0.1";
    // Port 0 asks for any free port, so the expected value is read back from ListeningPort()
    // rather than assumed.
    config.listenPort = 0;
    CSyncSession session(config, passwords, nullptr, home.Path() + QStringLiteral("/SKData.xml"));
    QVERIFY2(session.StartLink(), "the DNS-SD daemon did not take the registration");
    const QString port = QString::number(session.ListeningPort());

    // What a device browsing the network sees.
    bool found = false;
    // The advertisement may not show up at once, so browsing is retried up to 20 times with 200 ms
    // pauses between tries.
    for (int attempt = 0; attempt < 20 && !found; ++attempt) {
        QProcess browse;
        browse.start(QStringLiteral("avahi-browse"),
                     {QStringLiteral("-rtp"), QStringLiteral("_harborlink._tcp")});
        QVERIFY(browse.waitForFinished(10000));
        for (const QByteArray& line : browse.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.split(';');
            // Resolved lines start with "=" and field 8 holds the port; matching the port tells
            // this session apart from other advertisers of the same type. value() returns an empty
            // array for short lines instead of failing.
            if (fields.value(0) == "=" && fields.value(8) == port.toLatin1())
                found = true;
        }
        if (!found)
            QTest::qWait(200);
    }
    QVERIFY(found);
}

QTEST_GUILESS_MAIN(TestRegistration)
#include "test_registration.moc"
