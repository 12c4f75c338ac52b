// The simulator's answers to every exchange, checked message by message from a desktop played
// by the test over loopback sockets, and checked again in the simulator's own trace.

#include "DeviceSim.h"
#include "FakeDesktop.h"
#include "PatternBytes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The fixed word the simulator accepts when it is started without --password. Without that option,
// any other text is answered "Invalid", as the admission rows check.
const QByteArray kNoPassword = "BE_QZIHZZJA_MUU";

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Always writes "script.txt" in the given folder, so a second call on the same folder replaces the
// first script. The path is returned even when the file could not be opened.
QString WriteScript(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("script.txt"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

} // namespace

// Each row starts its own fake desktop and its own simulator process, so no state carries from one
// row or test to the next.
class TestSimExchanges final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void admission_data();
    void admission();
    void listing_data();
    void listing();
    void fileSend_data();
    void fileSend();
    void folderSend();
    void request_data();
    void request();
};

// An empty nameReply means the default name "Satchel Sim" in its own message after "OK". A reply
// starting with "OK" is heard as one message. Any other reply is heard as a separate message after
// "OK".
void TestSimExchanges::admission_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("verdict");
    QTest::addColumn<QByteArray>("nameReply");

    const QStringList secret{QStringLiteral("--password"), QStringLiteral("secret")};
    QTest::newRow("password matches")
        << secret << QByteArray("secret") << QByteArray("Valid") << QByteArray();
    QTest::newRow("password differs")
        << secret << QByteArray("secreT") << QByteArray("Invalid") << QByteArray();
    QTest::newRow("no password: the fixed word")
        << QStringList() << kNoPassword << QByteArray("Valid") << QByteArray();
    QTest::newRow("no password: any other text")
        << QStringList() << QByteArray("secret") << QByteArray("Invalid") << QByteArray();
    // The argument carries a backslash escape that the simulator turns into one byte, so the
    // desktop must send that raw byte for the password to match.
    QTest::newRow("password with an escaped byte")
        << QStringList{QStringLiteral("--password"), QStringLiteral("caf\\xe9")}
        << QByteArray("caf\xe9") << QByteArray("Valid") << QByteArray();
    // With --verdict, the verdict is replaced by the given word even though the password matches.
    // The row expects "Maybe", which does not count as admitted.
    QTest::newRow("forced verdict")
        << (secret + QStringList{QStringLiteral("--verdict"), QStringLiteral("Maybe")})
        << QByteArray("secret") << QByteArray("Maybe") << QByteArray();
    QTest::newRow("name") << QStringList{QStringLiteral("--name"), QStringLiteral("Pocket")}
                          << kNoPassword << QByteArray("Valid") << QByteArray("Pocket");
    // With --merge-name the device writes "OK" and the name together, so the desktop reads the
    // single message "OKPocket".
    QTest::newRow("name merged with its OK")
        << QStringList{QStringLiteral("--name"), QStringLiteral("Pocket"),
                       QStringLiteral("--merge-name")}
        << kNoPassword << QByteArray("Valid") << QByteArray("OKPocket");
}

void TestSimExchanges::admission()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, verdict);
    QFETCH(QByteArray, nameReply);

    CFakeDesktop desktop;
    // The simulator's own arguments are appended after the ones that point it at the desktop's
    // listening port. If IsListening is false, the process failed to start and ErrorOutput says
    // why.
    CDeviceSim sim(desktop.SimArguments() + arguments);
    QVERIFY2(sim.IsListening(), qPrintable(sim.ErrorOutput()));
    QVERIFY(desktop.AcceptDevice());

    CConversation steps = Admit(password, verdict);
    CConversation traced = steps;
    steps << Say("SendDeviceName");
    // The branch follows nameReply. Empty gives Hear("OK"), Hear("Satchel Sim"). "OKPocket" gives
    // one Hear. "Pocket" gives Hear("OK"), Hear("Pocket").
    if (nameReply.isEmpty())
        steps << Hear("OK") << Hear("Satchel Sim");
    else if (nameReply.startsWith("OK"))
        steps << Hear(nameReply);
    else
        steps << Hear("OK") << Hear(nameReply);
    steps << Say("EndConnection");
    QCOMPARE(CFakeDesktop::Converse(desktop.Command(), steps), QString());

    // The device closes a channel on "EndConnection" and, with no back-channel open, ends.
    QCOMPARE(sim.WaitForExit(10000), 0);
    // Every step leaves one trace line on the command channel, so the device's trace must match
    // the conversation exactly.
    QCOMPARE(sim.TraceLines("cmd"), CFakeDesktop::ExpectedTrace(steps));
    // The "admitted" line is logged only on a "Valid" verdict, so the forced "Maybe" row must not
    // log it.
    QCOMPARE(sim.Lines().contains(QStringLiteral("admitted")), verdict == "Valid");
    QVERIFY(sim.Lines().contains(QStringLiteral("closed cmd")));
}

void TestSimExchanges::listing_data()
{
    QTest::addColumn<QByteArray>("script");
    // An empty script lists the store. Otherwise the script's lines are the entries: comment lines
    // starting with "#" and blank lines are skipped, and backslash escapes become bytes, as the
    // expected entries show.
    QTest::addColumn<CConversation>("entries");

    QTest::newRow("from the store")
        << QByteArray()
        << CConversation{Hear("Documents/a.txt"), Say("OK"), Hear("Documents/b.txt"), Say("OK"),
                         Hear("Music/tune.mp3"),  Say("OK"), Hear("Folders/Trip"),    Say("OK")};
    // Entries without a "/" get no answer from the desktop, so the device must not wait.
    QTest::newRow("scripted")
        << QByteArray("# odd entries\nVideo/a\\x01b.mp4\nNoSlashHere\n\nEmail/\\x40m.mail\n")
        << CConversation{Hear("Video/a\x01"
                              "b.mp4"),
                         Say("OK"), Hear("NoSlashHere"), Hear("Email/@m.mail"), Say("OK")};
    // "@close" makes the device close the connection after the desktop's "OK" to the entry before
    // it.
    QTest::newRow("scripted close") << QByteArray("Video/a.mp4\n@close\n")
                                    << CConversation{Hear("Video/a.mp4"), Say("OK"), HearClose()};
}

void TestSimExchanges::listing()
{
    QFETCH(QByteArray, script);
    QFETCH(CConversation, entries);

    QTemporaryDir store;
    // The script goes in its own folder so it never becomes part of the store.
    QTemporaryDir scratch;
    // Entries in category order and by name; empty categories, folders that are no category
    // and names too long for a listing message stay out.
    FillFolder(store.path(), {{QStringLiteral("Music/tune.mp3"), "m"},
                              {QStringLiteral("Documents/b.txt"), "b"},
                              {QStringLiteral("Documents/a.txt"), "a"},
                              {QStringLiteral("Folders/Trip/inner.txt"), "i"},
                              {QStringLiteral("Others/"), {}},
                              {QStringLiteral("Junk/z.txt"), "z"},
                              {QStringLiteral("Images/") + QString(200, u'p'), "p"}});
    QStringList arguments{QStringLiteral("--store"), store.path()};
    if (!script.isEmpty())
        arguments << QStringLiteral("--listing") << WriteScript(scratch, script);

    CFakeDesktop desktop;
    CDeviceSim sim(desktop.SimArguments() + arguments);
    QVERIFY2(sim.IsListening(), qPrintable(sim.ErrorOutput()));
    QVERIFY(desktop.AcceptDevice());

    // The device answers the request with "OK" before its first entry, and each entry containing
    // "/" waits for the desktop's "OK".
    CConversation steps{Say("SendDeviceFiles"), Hear("OK")};
    steps << entries;
    // After a HearClose the device is gone, so the closing exchange is added only when the listing
    // ran to its end.
    if (steps.last().kind != CWireStep::Kind::HearClose) {
        // The desktop's last "OK" and its next command may arrive together.
        steps << Hear("EndDeviceFiles")
              << Say("OK"
                     "EndFiles")
              << Hear("OK");
    }
    QCOMPARE(CFakeDesktop::Converse(desktop.Command(), steps), QString());

    QStringList expected = CFakeDesktop::ExpectedTrace(steps);
    // Converse sends "OKEndFiles" as one write, but the device traces two messages. For example,
    // [..., "> OKEndFiles", "< OK"] becomes [..., "> OK", "> EndFiles", "< OK"]. Inserting at
    // size()-1 puts "> EndFiles" before the final reply.
    if (expected.contains(QStringLiteral("> OKEndFiles"))) {
        expected.replace(expected.indexOf(QStringLiteral("> OKEndFiles")), QStringLiteral("> OK"));
        expected.insert(expected.size() - 1, QStringLiteral("> EndFiles"));
    }
    QCOMPARE(sim.TraceLines("cmd"), expected);
}

void TestSimExchanges::fileSend_data()
{
    QTest::addColumn<QByteArray>("name");
    // A size of -1 makes the desktop send "-1" as the size, the row where the file could not be
    // read.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("cancelAtChunk");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("storedAt"); // empty: nothing stored

    // Turns the event from Latin-1 and adds one row per call, keeping the table to one line per
    // case.
    const auto row = [](const char* tag, const QByteArray& name, qint64 size, int cancel,
                        const char* event, const QString& storedAt) {
        QTest::newRow(tag) << name << size << cancel << QString::fromLatin1(event) << storedAt;
    };
    row("empty", "Documents/empty.txt", 0, -1, "received", QStringLiteral("Documents/empty.txt"));
    row("short", "Documents/a.txt", 5, -1, "received", QStringLiteral("Documents/a.txt"));
    // 4096 bytes make exactly one full chunk, so SendBody follows it with a continue flag. 5000 is
    // a full chunk, its flag, then a 904-byte short chunk. 8192 is two full chunks.
    row("one full chunk and its flag", "Music/x.mp3", 4096, -1, "received",
        QStringLiteral("Music/x.mp3"));
    row("full chunk, flag, short chunk", "Images/p.png", 5000, -1, "received",
        QStringLiteral("Images/p.png"));
    row("two full chunks", "Video/v.mp4", 8192, -1, "received", QStringLiteral("Video/v.mp4"));
    // The raw name byte is kept as one Latin-1 character in the stored file name.
    row("byte names kept as Latin-1", "Others/caf\xe9.bin", 7, -1, "received",
        QStringLiteral("Others/caf\u00e9.bin"));
    // With cancelAtChunk 0, the first full chunk of the 9000 bytes is followed by "0", ending the
    // body. No file is left in the store.
    row("cancelled after the first chunk", "Video/c.mp4", 9000, 0, "cancelled", QString());
    // The only full chunk of a 4096-byte body gets "0" in place of its continue flag, which still
    // cancels the file.
    row("cancelled after the last full chunk", "Video/d.mp4", 4096, 0, "cancelled", QString());
    // Below the top level a new file is written in place; what is not finished goes again.
    row("inside a folder", "Folders/T/f.bin", 5000, -1, "received",
        QStringLiteral("Folders/T/f.bin"));
    row("cancelled inside a folder", "Folders/T/c.bin", 9000, 0, "cancelled", QString());
    // The store is base/store, so this path resolves to base/escape.txt. It must be refused and
    // must not appear there.
    row("a path out of the store", "Documents/../../escape.txt", 5, -1, "refused", QString());
    row("no category", "Stuff/x.txt", 5, -1, "refused", QString());
    row("the file could not be read", "Documents/gone.txt", -1, -1, "", QString());
}

void TestSimExchanges::fileSend()
{
    QFETCH(QByteArray, name);
    QFETCH(qint64, size);
    QFETCH(int, cancelAtChunk);
    QFETCH(QString, event);
    QFETCH(QString, storedAt);

    QTemporaryDir base;
    // The store is placed one level below the temporary folder so a path climbing two levels lands
    // in a folder the test can still inspect.
    const QString store = base.filePath(QStringLiteral("store"));
    // The folders that the rows' names point into exist before the simulator starts.
    QDir().mkpath(store + QStringLiteral("/Documents"));
    QDir().mkpath(store + QStringLiteral("/Folders/T"));
    CFakeDesktop desktop;
    CDeviceSim sim(desktop.SimArguments() + QStringList{QStringLiteral("--store"), store});
    QVERIFY2(sim.IsListening(), qPrintable(sim.ErrorOutput()));
    QVERIFY(desktop.AcceptDevice());

    // A negative size is clamped to an empty body. The unreadable row never sends it.
    const QByteArray body = PatternBytes(qMax<qint64>(size, 0), 3);
    CConversation steps{Say("FileSend"), Hear("OK"), Say(name), Hear("OK")};
    if (size < 0)
        steps << Say("-1") << Hear("OK");
    else
        steps << SendBody(body, cancelAtChunk);
    // The exchange must have ended exactly where the desktop thinks it did.
    steps << Say("EndFiles") << Hear("OK");
    QCOMPARE(CFakeDesktop::Converse(desktop.Command(), steps), QString());
    QCOMPARE(sim.TraceLines("cmd"), CFakeDesktop::ExpectedTrace(steps));

    if (!event.isEmpty())
        QVERIFY(!sim.WaitForLine(event + u' ' + QString::fromLatin1(CDeviceSim::Escape(name)))
                     .isNull());
    if (storedAt.isEmpty()) {
        // Nothing was kept, neither in the store nor beside it.
        QStringList left;
        // Only files count, hidden ones included, so a partly written file left by a cancel would
        // be found. The two precreated folders are not files and are ignored.
        QDirIterator it(store, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            left.append(it.next());
        QCOMPARE(left, QStringList());
        QVERIFY(!QFile::exists(base.filePath(QStringLiteral("escape.txt"))));
    } else {
        // The file read back must equal every byte sent, including the empty one.
        QCOMPARE(ReadFile(store + u'/' + storedAt), body);
    }
}

// Each folder is announced with DirectoryName and its path before the files inside it.
// EndDirectory ends the tree, and the later listing shows only "Folders/A", the top folder.
void TestSimExchanges::folderSend()
{
    QTemporaryDir store;
    CFakeDesktop desktop;
    CDeviceSim sim(desktop.SimArguments() + QStringList{QStringLiteral("--store"), store.path()});
    QVERIFY2(sim.IsListening(), qPrintable(sim.ErrorOutput()));
    QVERIFY(desktop.AcceptDevice());

    const QByteArray x = PatternBytes(3, 1);
    // 4097 bytes are one full chunk, its continue flag, then a one-byte chunk.
    const QByteArray y = PatternBytes(4097, 2);
    CConversation steps{Say("DirectorySend"), Hear("OK"), Say("DirectoryName"), Hear("OK"),
                        Say("Folders/A"),     Hear("OK"), Say("FileSend"),      Hear("OK"),
                        Say("Folders/A/x"),   Hear("OK")};
    steps << SendBody(x);
    steps << Say("DirectoryName") << Hear("OK") << Say("Folders/A/B") << Hear("OK")
          << Say("FileSend") << Hear("OK") << Say("Folders/A/B/y") << Hear("OK");
    steps << SendBody(y);
    steps << Say("DirectoryName") << Hear("OK") << Say("Folders/A/Empty") << Hear("OK")
          << Say("EndDirectory") << Hear("OK") << Say("SendDeviceFiles") << Hear("OK")
          << Hear("Folders/A") << Say("OK") << Hear("EndDeviceFiles") << Say("OK")
          << Say("EndFiles") << Hear("OK");
    QCOMPARE(CFakeDesktop::Converse(desktop.Command(), steps), QString());
    QCOMPARE(sim.TraceLines("cmd"), CFakeDesktop::ExpectedTrace(steps));

    QCOMPARE(ReadFile(store.filePath(QStringLiteral("Folders/A/x"))), x);
    QCOMPARE(ReadFile(store.filePath(QStringLiteral("Folders/A/B/y"))), y);
    // A folder announced with no files is still created.
    QVERIFY(QFileInfo(store.filePath(QStringLiteral("Folders/A/Empty"))).isDir());
}

void TestSimExchanges::request_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("script"); // --download-script, when not empty
    QTest::addColumn<CConversation>("exchange");
    QTest::addColumn<QStringList>("goneAfter"); // store paths deleted by the exchange
    QTest::addColumn<QStringList>("keptAfter"); // store paths that must still be there

    // These use the same PatternBytes arguments as the files request() writes, so ReceiveBody
    // expects exactly the stored bytes.
    const QByteArray report = PatternBytes(5000, 5);
    const QByteArray notes = PatternBytes(4096, 6);
    const QByteArray contacts = "Name,Phone\nAda,555-0100\n";
    const QStringList none;

    // The device acknowledges the path, then announces FileSend and waits for the desktop's "OK"
    // before sending the size and chunks.
    CConversation file{Say("FileReceive"), Hear("OK"),       Say("Documents/report.txt"),
                       Hear("OK"),         Hear("FileSend"), Say("OK")};
    file << ReceiveBody(report);
    QTest::newRow("download a file") << none << QByteArray() << file << none << none;

    CConversation empty{Say("FileReceive"), Hear("OK"),       Say("Documents/empty.txt"),
                        Hear("OK"),         Hear("FileSend"), Say("OK")};
    empty << ReceiveBody({});
    QTest::newRow("download an empty file") << none << QByteArray() << empty << none << none;

    // The folder first, then its files, then each sub-folder the same way.
    CConversation tree{Say("FileReceive"),
                       Hear("OK"),
                       Say("Folders/Trip"),
                       Hear("OK"),
                       Hear("DirectorySend"),
                       Say("OK"),
                       Hear("DirectoryName"),
                       Say("OK"),
                       Hear("Folders/Trip"),
                       Say("OK"),
                       Hear("FileSend"),
                       Say("OK"),
                       Hear("Folders/Trip/notes.txt"),
                       Say("OK")};
    tree << ReceiveBody(notes);
    // The sub-folder follows the parent's own files and is announced the same way, with its full
    // path.
    tree << Hear("DirectoryName") << Say("OK") << Hear("Folders/Trip/Day 2") << Say("OK")
         << Hear("FileSend") << Say("OK") << Hear("Folders/Trip/Day 2/p.jpg") << Say("OK");
    tree << ReceiveBody("jpg");
    tree << Hear("EndDirectory") << Say("OK");
    QTest::newRow("download a folder tree") << none << QByteArray() << tree << none << none;

    // A missing file, a path leaving the store and a bare category name are all answered
    // "NotFound". The file beside the store must survive.
    for (const QByteArray& path :
         {QByteArray("Documents/missing.txt"), QByteArray("Documents/../../outside.txt"),
          QByteArray("Documents")}) {
        QTest::addRow("download %s", path.constData())
            << none << QByteArray()
            << CConversation{Say("FileReceive"), Hear("OK"),       Say(path),
                             Hear("OK"),         Hear("NotFound"), Say("OK")}
            << none << QStringList{QStringLiteral("../outside.txt")};
    }

    // The script replaces the device's answer whatever path is asked. "@ok" lines take the
    // desktop's "OK", and "@body 5000" sends 5000 pattern bytes as chunks, so the path need not
    // exist.
    QTest::newRow("download script")
        << none << QByteArray("FileSend\n@ok\n5000\n@ok\n@body 5000\n")
        << (CConversation{Say("FileReceive"), Hear("OK"), Say("Documents/whatever"), Hear("OK"),
                          Hear("FileSend"), Say("OK")}
            << ReceiveBody(PatternBytes(5000)))
        << none << none;
    // "@close" ends the connection right after the desktop's "OK".
    QTest::newRow("download script that closes")
        << none << QByteArray("DirectorySend\n@ok\n@close\n")
        << CConversation{Say("FileReceive"),    Hear("OK"), Say("Folders/Trip"), Hear("OK"),
                         Hear("DirectorySend"), Say("OK"),  HearClose()}
        << none << none;

    const auto del = [](const QByteArray& path, const QByteArray& verdict) {
        return CConversation{Say("FileDelete"), Hear("OK"), Say(path), Hear(verdict)};
    };
    QTest::newRow("delete a file") << none << QByteArray() << del("Documents/report.txt", "OK")
                                   << QStringList{QStringLiteral("Documents/report.txt")}
                                   << QStringList{QStringLiteral("Documents/empty.txt")};
    // Deleting a folder removes its whole tree but keeps the category folder above it.
    QTest::newRow("delete a folder tree")
        << none << QByteArray() << del("Folders/Trip", "OK")
        << QStringList{QStringLiteral("Folders/Trip")} << QStringList{QStringLiteral("Folders")};
    QTest::newRow("delete a missing item")
        << none << QByteArray() << del("Music/none.mp3", "NotFound") << none << none;
    // Two levels up from Documents leaves the store, so the device answers "NotFound" and
    // outside.txt stays.
    QTest::newRow("delete out of the store")
        << none << QByteArray() << del("Documents/../../outside.txt", "NotFound") << none
        << QStringList{QStringLiteral("../outside.txt")};
    // With --delete-verdict the device answers the given word, and the file stays in place.
    QTest::newRow("delete with a forced verdict")
        << QStringList{QStringLiteral("--delete-verdict"), QStringLiteral("Busy")} << QByteArray()
        << del("Documents/report.txt", "Busy") << none
        << QStringList{QStringLiteral("Documents/report.txt")};

    CConversation withContacts{Say("SendContacts"), Hear("OK")};
    withContacts << ReceiveBody(contacts);
    // "@" stands for the address-book file that the test writes beside the store.
    QTest::newRow("contacts") << QStringList{QStringLiteral("--contacts"), QStringLiteral("@")}
                              << QByteArray() << withContacts << none << none;
    // Without --contacts the device sends the size "0" and no chunks, so the desktop's "OK" ends
    // the exchange.
    QTest::newRow("no contacts") << none << QByteArray()
                                 << CConversation{Say("SendContacts"), Hear("OK"), Hear("0"),
                                                  Say("OK")}
                                 << none << none;
}

// Requests run on the back-channel, after the password, as the desktop sends them.
void TestSimExchanges::request()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, script);
    QFETCH(CConversation, exchange);
    QFETCH(QStringList, goneAfter);
    QFETCH(QStringList, keptAfter);

    QTemporaryDir base;
    const QString store = base.filePath(QStringLiteral("store"));
    // Beside the store sit outside.txt, for the paths that try to leave the store, and
    // contacts.csv, for the "@" argument.
    FillFolder(base.path(),
               {{QStringLiteral("store/Documents/report.txt"), PatternBytes(5000, 5)},
                {QStringLiteral("store/Documents/empty.txt"), {}},
                {QStringLiteral("store/Folders/Trip/notes.txt"), PatternBytes(4096, 6)},
                {QStringLiteral("store/Folders/Trip/Day 2/p.jpg"), "jpg"},
                {QStringLiteral("outside.txt"), "keep"},
                {QStringLiteral("contacts.csv"), "Name,Phone\nAda,555-0100\n"}});
    // Replaces every "@" in the arguments; only the contacts row uses one.
    arguments.replaceInStrings(QStringLiteral("@"), base.filePath(QStringLiteral("contacts.csv")));
    arguments << QStringLiteral("--store") << store;
    if (!script.isEmpty())
        arguments << QStringLiteral("--download-script") << WriteScript(base, script);

    CFakeDesktop desktop;
    CDeviceSim sim(desktop.SimArguments() + arguments);
    QVERIFY2(sim.IsListening(), qPrintable(sim.ErrorOutput()));
    QVERIFY(desktop.AcceptDevice());
    // The command channel must be admitted before the back-channel is opened. Waiting for
    // "accepted " ensures the device has taken the connection before the desktop speaks on it.
    QCOMPARE(CFakeDesktop::Converse(desktop.Command(), Admit(kNoPassword, "Valid")), QString());
    QVERIFY(desktop.ConnectBack(sim.Port()));
    QVERIFY(!sim.WaitForLine(QStringLiteral("accepted ")).isNull());

    // The back-channel asks for the password again before any request.
    CConversation steps = Admit(kNoPassword, "Valid");
    steps << exchange;
    QCOMPARE(CFakeDesktop::Converse(desktop.Back(), steps), QString());
    // The desktop may speak last; the device traces that message once it has read it.
    QTRY_COMPARE_WITH_TIMEOUT(sim.TraceLines("back"), CFakeDesktop::ExpectedTrace(steps), 10000);

    for (const QString& path : goneAfter)
        QVERIFY2(!QFileInfo::exists(store + u'/' + path), qPrintable(path));
    for (const QString& path : keptAfter)
        QVERIFY2(QFileInfo::exists(store + u'/' + path), qPrintable(path));
    if (!goneAfter.isEmpty())
        QVERIFY(!sim.WaitForLine(QStringLiteral("deleted ") + goneAfter.first()).isNull());
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSimExchanges)
#include "test_sim_exchanges.moc"
