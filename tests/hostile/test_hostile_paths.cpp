/*
 * Runs downloads against a scripted device and checks that hostile paths never change anything
 * outside the destination folder. Each case admits a device with a script through CHostileFixture,
 * starts a download, then compares the destination's snapshot with its state before plus the
 * entries expected to be kept. AddPathRows feeds both folder-download slots, and FolderDownload
 * follows the hostile item with a good file, so a refusal that lost track of the stream would show
 * up as a missing "Folders/after". Every case ends by checking the refusal notices, that both
 * connections stay open, and that a further exchange still works.
 */
#include "HostileFixture.h"
#include "protocol/Codec.h"

#include <QTest>

// Downloads whose paths try to leave the chosen folder, or to write where they should not:
// whatever the device names, nothing changes outside the folder, a refused item is read in full
// and skipped, the user is told, and the link goes on as before.
class TestHostilePaths : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Both folder slots share the same rows; FolderDownload chooses whether keptAsFile or
    // keptAsFolder applies.
    void fileInFolderDownload_data() { AddPathRows(); }
    void fileInFolderDownload() { FolderDownload(false); }
    void folderInFolderDownload_data() { AddPathRows(); }
    void folderInFolderDownload() { FolderDownload(true); }
    void singleFileName_data();
    void singleFileName();
    void linkPlantedMidDownload();

private:
    static void AddPathRows();
    static void FolderDownload(bool asFolder);
};

namespace {

// The entries a path leaves below dest when it is kept: its folders, and a file or a folder.
QStringList EntriesOf(const QString& path, bool asFolder, qint64 fileSize)
{
    // For example, "a/b" as a 4-byte file gives "a d" and "a/b f 4"; as a folder it gives "a d"
    // and "a/b d".
    QStringList entries;
    const QStringList parts = path.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Each entry is the path cut after its i+1 first components, so every parent folder is
        // listed before what it holds.
        const QString sub = parts.mid(0, i + 1).join(u'/');
        const bool last = i == parts.size() - 1;
        entries.append(sub + (last && !asFolder ? QStringLiteral(" f %1").arg(fileSize)
                                                : QStringLiteral(" d")));
    }
    return entries;
}

} // namespace

void TestHostilePaths::AddPathRows()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("keptAsFile");
    QTest::addColumn<bool>("keptAsFolder");
    // A refused row has both columns false, whichever way the path is sent.
    const auto refused = [](const char* name, const QByteArray& path) {
        QTest::newRow(name) << path << false << false;
    };
    refused("up and out", "../x");
    refused("down then up and out", "a/../../x");
    refused("parent", "..");
    refused("down then parent", "a/..");
    refused("absolute", "/etc/x");
    refused("drive and backslash", "C:\\x");
    refused("drive-relative", "C:x");
    refused("network share", "\\\\srv\\s\\x");
    refused("backslashes up and out", "..\\..\\x");
    refused("NUL byte", QByteArray("a\0b", 3));
    // The literal is split because "\x01b" would be read as one hex escape, since b is a hex
    // digit; the same holds for "\x81b" below.
    refused("control byte", "a\x01"
                            "b");
    refused("line feed", "a\nb");
    refused("C1 control from the code page", "a\x81"
                                             "b");
    refused("current folder", ".");
    refused("current folder inside", "a/./x");
    refused("empty component", "a//x");
    refused("trailing slash", "a/");
    refused("300-byte component", "Folders/" + QByteArray(300, 'x'));
    refused("200 nested folders", QByteArray("d/").repeated(200) + "x");
    refused("through a planted link to a folder", "link/x");
    // A 255-byte component is kept, while the 300-byte one above is refused.
    QTest::newRow("255-byte component") << "Folders/" + QByteArray(255, 'x') << true << true;
    // Kept with its parents made on the way, even though no DirectoryName announced
    // "Folders/never".
    QTest::newRow("under a folder not announced") << QByteArray("Folders/never/x") << true << true;
    // A file replaces the link itself (never writing through it); a folder cannot be made there.
    QTest::newRow("over a planted link to a file") << QByteArray("flink") << true << false;
}

void TestHostilePaths::FolderDownload(bool asFolder)
{
    QFETCH(QByteArray, path);
    QFETCH(bool, keptAsFile);
    QFETCH(bool, keptAsFolder);
    const bool kept = asFolder ? keptAsFolder : keptAsFile;

    CHostileFixture fixture;
    // A file item carries a 4-byte body that must be read even when refused; a folder item has no
    // body.
    QList<QByteArray> script = {"DirectorySend", "@ok"};
    if (asFolder)
        script << "DirectoryName"
               << "@ok" << CHostileFixture::Message(path) << "@ok";
    else
        script << "FileSend"
               << "@ok" << CHostileFixture::Message(path) << "@ok"
               << "4"
               << "@ok"
               << "@body 4";
    // A good file after it shows that the exchange stayed in step.
    script << "FileSend"
           << "@ok"
           << "Folders/after"
           << "@ok"
           << "3"
           << "@ok"
           << "@body 3"
           << "EndDirectory"
           << "@ok";
    QVERIFY(fixture.Admit(script));
    QVERIFY(fixture.Download(QStringLiteral("Folders/anything")));

    // The raw bytes are decoded the same way for the expected entries and for the text of the
    // refusal notice.
    const QString relative = Codec::FromAnsi(path);
    QStringList expected;
    if (kept)
        expected = EntriesOf(relative, asFolder, 4);
    // The good file's entries are merged without duplicates: a kept path such as "Folders/never/x"
    // already brings "Folders d".
    for (const QString& entry : EntriesOf(QStringLiteral("Folders/after"), false, 3)) {
        if (!expected.contains(entry))
            expected.append(entry);
    }
    QCOMPARE(fixture.Snapshot(), fixture.BeforePlus(expected));
    // A refusal produces exactly one notice, naming the decoded path.
    QCOMPARE(fixture.Notices().Lines(QStringLiteral("refused")),
             kept ? QStringList() : QStringList{QStringLiteral("refused ") + relative});
    QCOMPARE(fixture.Notices().Lines(QStringLiteral("linkError")), QStringList());
    // The destination is offered for exploring even when the only hostile item was refused.
    QVERIFY(fixture.Notices().Lines().contains(QStringLiteral("explore ") + fixture.Destination()));
    QVERIFY(fixture.BothOpen());
    QVERIFY(fixture.NextExchangeWorks(true));
}

void TestHostilePaths::singleFileName_data()
{
    // The local name of a single file is the part of the device path after the category word,
    // which came from the device's own listing.
    QTest::addColumn<QString>("devicePath");
    QTest::addColumn<QString>("kept"); // the file's name in dest; empty when refused
    const auto row = [](const char* name, const QString& devicePath, const QString& kept) {
        QTest::newRow(name) << devicePath << kept;
    };
    row("plain", QStringLiteral("Documents/a.txt"), QStringLiteral("a.txt"));
    row("parent", QStringLiteral("Documents/.."), QString());
    row("up and out", QStringLiteral("Documents/../x"), QString());
    // Only the first component after the category word names the file, so the rest of the path is
    // never used.
    row("only the first part counts", QStringLiteral("Documents/a/../../x"), QStringLiteral("a"));
    row("current folder", QStringLiteral("Documents/."), QString());
    row("empty name", QStringLiteral("Documents/"), QString());
    row("no category word", QStringLiteral("/etc/x"), QString());
    row("drive and backslash", QStringLiteral("Documents/C:\\x"), QString());
    row("drive-relative", QStringLiteral("Documents/C:x"), QString());
    row("network share", QStringLiteral("Documents/\\\\srv\\s\\x"), QString());
    row("backslashes up and out", QStringLiteral("Documents/..\\..\\x"), QString());
    row("NUL", QStringLiteral("Documents/a") + QChar(0) + u'b', QString());
    row("control character", QStringLiteral("Documents/a\x1b[2Jb"), QString());
    row("300-byte name", QStringLiteral("Documents/") + QString(300, u'x'), QString());
    row("over a planted link to a folder", QStringLiteral("Documents/link"),
        QStringLiteral("link"));
    row("over a planted link to a file", QStringLiteral("Documents/flink"),
        QStringLiteral("flink"));
}

void TestHostilePaths::singleFileName()
{
    QFETCH(QString, devicePath);
    QFETCH(QString, kept);
    CHostileFixture fixture;
    // The device sends a 4-byte body whatever the name; the link must still work afterwards, so a
    // refused body is read in full.
    QVERIFY(fixture.Admit({"FileSend", "@ok", "4", "@ok", "@body 4"}));
    QVERIFY(fixture.Download(devicePath));

    QCOMPARE(fixture.Snapshot(),
             fixture.BeforePlus(kept.isEmpty() ? QStringList()
                                               : QStringList{kept + QStringLiteral(" f 4")}));
    // A refused name yields one refusal notice; a kept name yields none.
    QCOMPARE(fixture.Notices().Lines(QStringLiteral("refused")).size(), kept.isEmpty() ? 1 : 0);
    QCOMPARE(fixture.Notices().Lines(QStringLiteral("linkError")), QStringList());
    QVERIFY(fixture.BothOpen());
    QVERIFY(fixture.NextExchangeWorks(true));
}

void TestHostilePaths::linkPlantedMidDownload()
{
    // The folder the device announced is swapped for a link to the outside while the device
    // pauses; its next file must not follow it.
    CHostileFixture fixture;
    // The 500 ms pause after the folder is announced leaves time to swap it before its file
    // arrives.
    QVERIFY(fixture.Admit({"DirectorySend", "@ok", "DirectoryName", "@ok", "Folders/t", "@ok",
                           "@sleep 500", "FileSend", "@ok", "Folders/t/x", "@ok", "4", "@ok",
                           "@body 4", "EndDirectory", "@ok"}));
    // StartRequest is used rather than Download so the test can act while the request is still
    // running.
    QVERIFY(fixture.Session().StartRequest(kRequestDownload, QStringLiteral("Folders/t"),
                                           fixture.Destination()));
    const QString folder = fixture.Destination() + QStringLiteral("/Folders/t");
    // The swap can only happen once the announced folder exists on disk.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder).isDir(), CHostileFixture::kRequestWaitMs);
    QVERIFY(QDir(folder).removeRecursively());
    // The relative target is resolved from Destination/Folders, the link's own directory.
    QVERIFY(QFile::link(QStringLiteral("../../outside"), folder));
    QVERIFY(fixture.Notices().WaitFor(QStringLiteral("requestDone"), 1,
                                      std::chrono::milliseconds(CHostileFixture::kRequestWaitMs)));

    // The link is left as it is and nothing appears through it; its file is refused under its
    // device path.
    QCOMPARE(fixture.Snapshot(),
             fixture.BeforePlus({QStringLiteral("Folders d"),
                                 QStringLiteral("Folders/t l -> ") + fixture.Outside()}));
    QCOMPARE(fixture.Notices().Lines(QStringLiteral("refused")),
             QStringList{QStringLiteral("refused Folders/t/x")});
    QVERIFY(fixture.BothOpen());
    QVERIFY(fixture.NextExchangeWorks(true));
}

QTEST_GUILESS_MAIN(TestHostilePaths)
#include "test_hostile_paths.moc"
