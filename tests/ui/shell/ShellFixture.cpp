/*
 * Helpers for the shell tests: a link config, seeding or wiping the stored password, an
 * environment for starting the real program, reading back its saved queue and waiting for a modal
 * dialog. None of them keeps state between calls.
 */
#include "ShellFixture.h"

#include "store/PasswordStore.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QSettings>
#include <QTest>

namespace ShellFixture {

CLinkConfig LoopbackLink()
{
    CLinkConfig config;
    config.listenAddress = "127.0.0.1";
    config.listenPort = 0;
    config.advertise = false;
    return config;
}

void StorePassword(const QString& password, const QString& hint)
{
    if (password.isNull()) {
        // QSettings is built only to learn the path of the program's settings file; a missing file
        // is not an error, so a first run can be set up repeatedly.
        QFile::remove(
            QSettings(QStringLiteral("Brindlewood"), QStringLiteral("Satchel")).fileName());
        return;
    }
    // QVERIFY here fails the running test but returns only from this helper; the caller goes on.
    QVERIFY(CPasswordStore::SetStoredPassword(password));
    QVERIFY(CPasswordStore::SetStoredHint(hint));
}

QProcessEnvironment ProgramEnvironment(const QString& home, const QString& runtime)
{
    // Starts from the test's own environment so PATH and the display settings still reach the
    // program, then overrides what must be private to the run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Keeps the Avahi compatibility layer's warning off stderr, where tests count the program's
    // lines.
    env.insert(QStringLiteral("AVAHI_COMPAT_NOWARN"), QStringLiteral("1"));
    return env;
}

QStringList SavedQueue(const QString& home)
{
    QFile file(home + QStringLiteral("/Documents/Brindlewood/Satchel/SKData.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QDomDocument doc;
    // An unreadable or malformed file gives the same empty list as an empty queue.
    if (!doc.setContent(&file))
        return {};
    QStringList paths;
    // Takes every FileName element at any depth, in document order.
    const QDomNodeList names = doc.documentElement().elementsByTagName(QStringLiteral("FileName"));
    for (int i = 0; i < names.count(); ++i)
        paths.append(names.at(i).toElement().text());
    return paths;
}

QWidget* WaitForModal(int timeoutMs)
{
    QWidget* modal = nullptr;
    // The flag is not used; the caller judges by the returned pointer.
    [[maybe_unused]] const bool shown = QTest::qWaitFor(
        [&modal] {
            modal = QApplication::activeModalWidget();
            return modal && modal->isVisible();
        },
        timeoutMs);
    return modal;
}

} // namespace ShellFixture
