/*
 * Drives CSyncSession::CheckPassword against a scripted device over a real socket pair. Each test
 * sets the active password in m_passwords and has CScriptedPeer play a fixed exchange: await
 * "UserPassword", reply "OK", await the password bytes, then reply with a verdict. Each test then
 * checks the outcome and that the peer finished its script; verdict also counts the "linkError 1"
 * notices in m_notices. The one session built in initTestCase is shared by every test, so tests
 * reset the password, and where counted the notices, before use.
 */
#include "NoticeRecorder.h"
#include "ScriptedPeer.h"
#include "TempHome.h"
#include "protocol/SyncSession.h"
#include "store/PasswordStore.h"

#include <QTest>

// Lets CPeerStep be held in a QVariant, which a QList<CPeerStep> data column needs.
Q_DECLARE_METATYPE(CPeerStep)

using namespace Script;

// The password exchange as the device sees it, and what the desktop makes of each verdict.
class TestPasswordCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sentBytes_data();
    void sentBytes();
    void verdict_data();
    void verdict();
    void newPasswordAppliesAtOnce();

private:
    // Created in initTestCase and kept for the whole run, since m_session's SKData.xml lives
    // inside it.
    std::unique_ptr<CTempHome> m_home;
    CPasswordStore m_passwords;
    CNoticeRecorder m_notices;
    // Built once and shared by every test, so the active password set by one test carries into the
    // next unless it is reset.
    std::unique_ptr<CSyncSession> m_session;
};

void TestPasswordCheck::initTestCase()
{
    m_home = std::make_unique<CTempHome>();
    CLinkConfig config;
    config.advertise = false;
    m_session = std::make_unique<CSyncSession>(config, m_passwords, &m_notices,
                                               m_home->Path() + QStringLiteral("/SKData.xml"));
    // The same recorder is both notice target and device notifier, so verdict's counts cover
    // notices from either route.
    m_session->SetDeviceNotifier(&m_notices);
}

void TestPasswordCheck::sentBytes_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("wire");
    // A null password is not sent as nothing: the device receives this fixed string, byte for
    // byte.
    QTest::newRow("none set") << QString() << QByteArray("BE_QZIHZZJA_MUU");
    QTest::newRow("ascii") << QStringLiteral("secret") << QByteArray("secret");
    // Non-ASCII passwords go out in the single-byte code page, one byte per character, not as
    // UTF-8.
    QTest::newRow("code page") << QString::fromUtf8("p\u00e4ss\u20ac") << QByteArray("p\xe4ss\x80");
    // A character the code page lacks becomes '?', the same replacement ansiUnmappable expects of
    // Codec::ToAnsi.
    QTest::newRow("outside the code page") << QString::fromUtf8("a\u4e2d") << QByteArray("a?");
}

void TestPasswordCheck::sentBytes()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, wire);
    m_passwords.SetActivePassword(password);
    CScriptedPeer peer;
    CSocket desktop = peer.ConnectDesktopSide();
    peer.Run({Expect("UserPassword"), Send("OK"), Expect(wire), Send("Valid")});
    QCOMPARE(m_session->CheckPassword(desktop), Outcome::kDone);
    // Wait() together with an empty Error() confirms the device received exactly the scripted
    // bytes, in order.
    QVERIFY(peer.Wait());
    QCOMPARE(peer.Error(), QString());
}

void TestPasswordCheck::verdict_data()
{
    QTest::addColumn<QList<CPeerStep>>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("mismatchNotices");
    QTest::newRow("valid") << QList<CPeerStep>{Send("Valid")} << 1 << 0;
    QTest::newRow("invalid") << QList<CPeerStep>{Send("Invalid")} << 0 << 1;
    // The verdict must equal "Valid" exactly; a longer word that starts with it is refused and
    // raises no mismatch notice.
    QTest::newRow("more than valid") << QList<CPeerStep>{Send("Valid!")} << 0 << 0;
    // A closed connection or an unexpected reply also denies access, but unlike "Invalid" it adds
    // no "linkError 1" notice.
    QTest::newRow("closed instead") << QList<CPeerStep>{Close()} << 0 << 0;
    QTest::newRow("something else") << QList<CPeerStep>{Send("OK")} << 0 << 0;
}

void TestPasswordCheck::verdict()
{
    QFETCH(QList<CPeerStep>, answer);
    QFETCH(int, result);
    QFETCH(int, mismatchNotices);
    // The null password makes the device expect the fixed no-password string, as in sentBytes'
    // first row.
    m_passwords.SetActivePassword(QString());
    // Cleared so the count below covers only this row's exchange.
    m_notices.Clear();
    CScriptedPeer peer;
    CSocket desktop = peer.ConnectDesktopSide();
    // The common opening is joined to the row's answer, so only the device's verdict varies
    // between rows.
    peer.Run(QList<CPeerStep>{Expect("UserPassword"), Send("OK"), Expect("BE_QZIHZZJA_MUU")} +
             answer);
    // 1: admitted; 0: not, whether the device said "Invalid" or nothing usable.
    QCOMPARE(m_session->CheckPassword(desktop) == Outcome::kDone ? 1 : 0, result);
    QVERIFY(peer.Wait());
    QCOMPARE(m_notices.Count(QStringLiteral("linkError 1")), mismatchNotices);
}

void TestPasswordCheck::newPasswordAppliesAtOnce()
{
    CScriptedPeer peer;
    CSocket desktop = peer.ConnectDesktopSide();
    // Both checks run over one connection, so the script holds both rounds in order.
    peer.Run({Expect("UserPassword"), Send("OK"), Expect("old"), Send("Valid"),
              Expect("UserPassword"), Send("OK"), Expect("new"), Send("Valid")});
    m_passwords.SetActivePassword(QStringLiteral("old"));
    QCOMPARE(m_session->CheckPassword(desktop), Outcome::kDone);
    // The changed password must be used on the very next check, with no reconnect or new session
    // in between.
    m_passwords.SetActivePassword(QStringLiteral("new"));
    QCOMPARE(m_session->CheckPassword(desktop), Outcome::kDone);
    QVERIFY(peer.Wait());
    QCOMPARE(peer.Error(), QString());
}

QTEST_GUILESS_MAIN(TestPasswordCheck)
#include "test_password_check.moc"
