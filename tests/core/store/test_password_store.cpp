#include "TempHome.h"
#include "store/PasswordStore.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <memory>
#include <sys/stat.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

QString SettingsPath()
{
    return QSettings(u"Brindlewood"_s, u"Satchel"_s).fileName();
}

// The permission bits of a file, or -1 when it does not exist.
int FileMode(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

} // namespace

// Every test starts from settings of its own, so that none depends on what another left behind
// or on the order in which they run.
class TestPasswordStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void firstRun();
    void roundTrip_data();
    void roundTrip();
    void emptyValueIsStored();
    void permissionsRepaired();
    void activePassword();

private:
    CTempHome m_home;
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestPasswordStore::initTestCase()
{
    // Before anything else asks: the settings follow the user's configuration folder.
    QCOMPARE(SettingsPath(), m_home.Path() + u"/.config/Brindlewood/Satchel.conf"_s);
}

void TestPasswordStore::init()
{
    // Qt works out the configuration folder once per process; a fresh one for each test is
    // therefore given to it directly.
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config->path());
    QCOMPARE(SettingsPath(), m_config->path() + u"/Brindlewood/Satchel.conf"_s);
}

void TestPasswordStore::firstRun()
{
    QVERIFY(!QFile::exists(SettingsPath()));
    QCOMPARE(CPasswordStore::GetStoredPassword(), QString());
    QCOMPARE(CPasswordStore::GetStoredHint(), QString());
    CPasswordStore store;
    QCOMPARE(store.GetActivePassword(), QString());
}

void TestPasswordStore::roundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << u"secret"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("non-ASCII") << u"p\u00e4ssw\u00f6rd \u5bc6\u7801 \U0001F511"_s;
    QTest::newRow("list-like") << u"a, b,c"_s;
    QTest::newRow("spaces kept") << u"  padded  "_s;
    QTest::newRow("variant-like") << u"@Variant(\\0\\0)"_s;
    QTest::newRow("ini syntax") << u"[General]\nk=v;#\"q\"\\"_s;
}

void TestPasswordStore::roundTrip()
{
    QFETCH(QString, value);
    const QString hint = u"hint for "_s + value;
    QVERIFY(CPasswordStore::SetStoredPassword(value));
    QCOMPARE(FileMode(SettingsPath()), 0600);
    QVERIFY(CPasswordStore::SetStoredHint(hint));
    QCOMPARE(FileMode(SettingsPath()), 0600);
    QCOMPARE(CPasswordStore::GetStoredPassword(), value);
    QCOMPARE(CPasswordStore::GetStoredHint(), hint);
}

void TestPasswordStore::emptyValueIsStored()
{
    QVERIFY(CPasswordStore::SetStoredPassword(u"old"_s));
    QVERIFY(CPasswordStore::SetStoredPassword(QString()));
    const QSettings settings(SettingsPath(), QSettings::IniFormat);
    QVERIFY(settings.contains(u"Password"_s));
    QCOMPARE(settings.value(u"Password"_s).toString(), QString());
    QCOMPARE(CPasswordStore::GetStoredPassword(), QString());
}

void TestPasswordStore::permissionsRepaired()
{
    // A file that others could read (made by hand, or by an older version) is closed up
    // before the password goes in.
    QVERIFY(CPasswordStore::SetStoredPassword(u"old"_s));
    QVERIFY(QFile::setPermissions(SettingsPath(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ReadGroup | QFile::ReadOther));
    QCOMPARE(FileMode(SettingsPath()), 0644);
    QVERIFY(CPasswordStore::SetStoredHint(u"h"_s));
    QCOMPARE(FileMode(SettingsPath()), 0600);

    // Made afresh, it is private from the start.
    QVERIFY(QFile::remove(SettingsPath()));
    QVERIFY(CPasswordStore::SetStoredPassword(u"new"_s));
    QCOMPARE(FileMode(SettingsPath()), 0600);
    QCOMPARE(CPasswordStore::GetStoredPassword(), u"new"_s);
    QCOMPARE(CPasswordStore::GetStoredHint(), QString());
}

void TestPasswordStore::activePassword()
{
    // The link thread reads while the dialogs write: every read is one whole value.
    CPasswordStore store;
    const QString first(300, u'a');
    const QString second(500, u'b');
    store.SetActivePassword(first);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i)
            store.SetActivePassword(i % 2 ? first : second);
    });
    bool whole = true;
    for (int i = 0; i < 20000 && whole; ++i) {
        const QString seen = store.GetActivePassword();
        whole = seen == first || seen == second;
    }
    stop = true;
    writer.join();
    QVERIFY(whole);
    store.SetActivePassword(u"set"_s);
    QCOMPARE(store.GetActivePassword(), u"set"_s);
}

QTEST_GUILESS_MAIN(TestPasswordStore)
#include "test_password_store.moc"
