/*
 * Installs the built program once with cmake into a temporary prefix, then checks the installed
 * tree: where files land, icon sizes, the desktop entry and metainfo, the user guide's text, and a
 * Debian package made with cpack. Every outside tool runs through Run, which merges stdout and
 * stderr into one string so a failure message shows everything the tool printed. Checks whose tool
 * is not on the PATH are skipped through QSKIP_WITHOUT rather than failed. Each test slot reads
 * files under m_prefix, so they all depend on initTestCase having installed there first.
 */
#include "TempHome.h"
#include "UserGuide.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

// The application id comes from the build. The desktop entry, the metainfo file and the icon file
// names are all formed from it.
const QString kAppId = QStringLiteral(SATCHEL_APP_ID);

struct CRun
{
    // Stays -1 when the process could not start, ran past its timeout, or ended by a crash, so a
    // test cannot mistake any of these for success.
    int exitCode = -1;
    QString output; // stdout and stderr together
};

// The default of 240000 ms (four minutes) leaves room for a slow cmake install or cpack run. When
// the process fails to start or times out, the output holds QProcess's error string instead of
// anything the tool printed.
CRun Run(const QString& program, const QStringList& arguments, int timeoutMs = 240000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    CRun run;
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
        // The child is killed and then waited for, so it is ended before the QProcess goes out of
        // scope.
        process.kill();
        process.waitForFinished();
        run.output = process.errorString();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

// The tool name must be a string literal, because it is joined to the skip message by literal
// concatenation. The skip ends the current test function when the tool is missing.
#define QSKIP_WITHOUT(tool)                                                                        \
    if (QStandardPaths::findExecutable(QStringLiteral(tool)).isEmpty())                            \
    QSKIP(tool " is not installed")

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void installsInTheStandardPlaces();
    void iconsAtTheThemeSizes();
    void desktopEntryIsValid();
    void metainfoIsValid();
    void guideHasEverySection();
    void debianPackage();

private:
    // Turns a path relative to the prefix into an absolute path, e.g. "bin/satchel" becomes
    // "<temp>/usr/bin/satchel".
    QString Installed(const QString& relative) const { return m_prefix + u'/' + relative; }

    CTempHome m_home;
    // Owns the temporary folder that holds the install prefix. The folder and everything installed
    // in it are removed when the test object is destroyed.
    QTemporaryDir m_root;
    QString m_prefix;
};

// If the install fails here, QtTest skips every other slot, since none of them would have files to
// read.
void TestInstall::initTestCase()
{
    m_prefix = m_root.filePath(QStringLiteral("usr"));
    const CRun run = Run(QStringLiteral(SATCHEL_CMAKE),
                         {QStringLiteral("--install"), QStringLiteral(SATCHEL_BUILD_DIR),
                          QStringLiteral("--prefix"), m_prefix});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
}

void TestInstall::installsInTheStandardPlaces()
{
    const QFileInfo program(Installed(QStringLiteral("bin/satchel")));
    // Being executable shows the install kept the program's mode bits, not only that the file
    // exists.
    QVERIFY(program.isExecutable());
    for (const QString& file : {QStringLiteral("share/applications/%1.desktop").arg(kAppId),
                                QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId),
                                QStringLiteral("share/doc/satchel/copyright"),
                                QStringLiteral("share/doc/satchel/changelog.gz"),
                                QStringLiteral("share/man/man1/satchel.1.gz")})
        QVERIFY2(QFileInfo::exists(Installed(file)), qPrintable(file));
    // Nothing but the program goes to bin: the simulator, tests and benches stay in the tree.
    QCOMPARE(QDir(Installed(QStringLiteral("bin"))).entryList(QDir::Files),
             QStringList{QStringLiteral("satchel")});
}

void TestInstall::iconsAtTheThemeSizes()
{
    // These are the hicolor theme sizes. Each PNG must load and be exactly square at its size,
    // e.g. the 22 folder must hold a 22x22 image.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString path = Installed(
            QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId));
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), QSize(size, size));
    }
    QFile svg(Installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId)));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    // A plain text check only: the file must at least contain an svg element.
    QVERIFY(svg.readAll().contains("<svg"));
    // The windows take the same picture from the program itself.
    QCOMPARE(QImage(QStringLiteral(":/app/satchel-48.png")).size(), QSize(48, 48));
}

void TestInstall::desktopEntryIsValid()
{
    const QString entry = Installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Files and folders opened with Satchel in a file manager reach the program as paths.
    QVERIFY(text.contains("\nExec=satchel %F\n"));
    // The newlines on both sides make the Icon value match the application id exactly, not as a
    // prefix of a longer name.
    QVERIFY(text.contains("\nIcon=" + kAppId.toLatin1() + "\n"));
    QSKIP_WITHOUT("desktop-file-validate");
    const CRun run = Run(QStringLiteral("desktop-file-validate"), {entry});
    // The validator must exit with 0 and also print nothing, so warnings fail the test as well as
    // errors.
    QVERIFY2(run.exitCode == 0 && run.output.trimmed().isEmpty(), qPrintable(run.output));
}

void TestInstall::metainfoIsValid()
{
    QSKIP_WITHOUT("appstreamcli");
    const QString metainfo =
        Installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId));
    // --no-net keeps the validation offline, so its result does not depend on network access.
    const CRun run =
        Run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                             QStringLiteral("--no-color"), metainfo});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
}

void TestInstall::guideHasEverySection()
{
    // A build-time flag. Without groff's PDF output there is no guide to check.
    if (!SATCHEL_GUIDE_BUILT)
        QSKIP("the guide was not built (groff with PDF output is missing)");
    const QString installed = Installed(QStringLiteral("share/satchel/Satchel-UserGuide.pdf"));
    // Found from the program's folder both installed and in the build tree (beside the program).
    QCOMPARE(UserGuide::Find(Installed(QStringLiteral("bin"))), installed);
    const QString built = QStringLiteral(SATCHEL_BUILD_DIR "/src/app/Satchel-UserGuide.pdf");
    QCOMPARE(UserGuide::Find(QStringLiteral(SATCHEL_BUILD_DIR "/src/app")), built);
    // A folder with no guide beside it or under it gives an empty string.
    QCOMPARE(UserGuide::Find(m_root.path()), QString());

    QSKIP_WITHOUT("pdftotext");
    const CRun run = Run(QStringLiteral("pdftotext"), {installed, QStringLiteral("-")});
    QCOMPARE(run.exitCode, 0);
    // groff sets apostrophes as typographic ones.
    const QString text = run.output.simplified().replace(QChar(0x2019), u'\'');
    // The lookup is a substring search on the simplified text, which tolerates line breaks and
    // hyphenless reflow between words.
    for (const char* section :
         {"Connecting the handheld", "Sending files and folders", "Browsing the handheld's files",
          "Downloading from the handheld", "Deleting from the handheld",
          "Importing the address book", "Writing a message", "Setting the password",
          "What the message boxes mean"})
        QVERIFY2(text.contains(QLatin1String(section)), section);
    // Every box the program can show is explained.
    for (const char* box : {"Connection to the device was lost.", "Password is invalid.",
                            "Passwords do not match.", "The current password is invalid.",
                            "Name in use, please choose another", "Some items could not be saved"})
        QVERIFY2(text.contains(QLatin1String(box)), box);
}

void TestInstall::debianPackage()
{
    QSKIP_WITHOUT("dpkg-deb");
    QTemporaryDir work;
    const CRun pack =
        Run(QStringLiteral(SATCHEL_CPACK),
            {QStringLiteral("--config"), QStringLiteral(SATCHEL_BUILD_DIR "/CPackConfig.cmake"),
             QStringLiteral("-B"), work.path()});
    QVERIFY2(pack.exitCode == 0, qPrintable(pack.output));
    // The wildcard must match exactly one package, so a leftover or doubled build is caught.
    const QStringList debs = QDir(work.path()).entryList({QStringLiteral("satchel_*.deb")});
    QCOMPARE(debs.size(), 1);
    const QString deb = work.filePath(debs.first());
    // The file name must begin with satchel_, then the build's version, then an underscore.
    QVERIFY(debs.first().startsWith(QStringLiteral("satchel_" SATCHEL_VERSION "_")));

    const CRun depends =
        Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")});
    // Each required runtime package must appear somewhere in the Depends field, matched as a
    // substring.
    for (const char* package :
         {"libqt6widgets6", "libqt6xml6", "libavahi-compat-libdnssd1", "libc6", "qt6-qpa-plugins"})
        QVERIFY2(depends.output.contains(QLatin1String(package)), qPrintable(depends.output));

    const CRun contents = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
    for (const QString& file :
         {QStringLiteral("./usr/bin/satchel"),
          QStringLiteral("./usr/share/applications/%1.desktop").arg(kAppId),
          QStringLiteral("./usr/share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId),
          QStringLiteral("./usr/share/doc/satchel/copyright")})
        QVERIFY2(contents.output.contains(file), qPrintable(file));

    // The packaged program starts and ends cleanly on SIGTERM.
    const QString root = work.filePath(QStringLiteral("root"));
    // Unpacks the package into a private root, so the program runs from the packaged files rather
    // than the build tree.
    QCOMPARE(Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root}).exitCode, 0);
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(root + QStringLiteral("/usr/bin/satchel"), {});
    QVERIFY(program.waitForStarted());
    // A timeout here is the expected result: the program is still running after 1.5 seconds.
    QVERIFY(!program.waitForFinished(1500)); // still running: it started
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(15000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // A normal exit with code 0 shows the program handled SIGTERM itself. Being killed by the
    // signal would count as a crash exit.
    QCOMPARE(program.exitCode(), 0);

    QSKIP_WITHOUT("lintian");
    const CRun lint = Run(QStringLiteral("lintian"),
                          {QStringLiteral("--tag-display-limit"), QStringLiteral("0"), deb});
    qInfo("%s", qPrintable(lint.output));
    // Only lintian errors, the lines beginning with "E:", fail the test. Warnings are merely
    // logged by the qInfo above.
    for (const QString& line : lint.output.split(u'\n'))
        QVERIFY2(!line.startsWith(QStringLiteral("E:")), qPrintable(line));
}

QTEST_MAIN(TestInstall)
#include "test_install.moc"
