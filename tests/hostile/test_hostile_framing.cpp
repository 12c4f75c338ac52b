#include "HostileFixture.h"
#include "PatternBytes.h"
#include "TestFiles.h"

#include <QTest>

// How the device's messages are cut into segments. TCP may split a message or join two, and a
// hostile device may send a message that never ends: a word the desktop knows is read whole
// however it is split, joined messages are never taken for something they are not, and no
// message, however long, makes the desktop hold more than its fixed buffers.
class TestHostileFraming : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void download_data();
    void download();
    void listing_data();
    void listing();
    void nameLongerThanItsMessage();
};

namespace {

enum class Expected
{
    kArrives,   // the file (single download) or Folders/a (folder download) arrives
    kNothing,   // the download ends with nothing written and nothing reported
    kLost,      // the transfer fails: the loss is reported, both connections are closed
    kStartsOver // nothing is written; the next exchange finds the link out of step and it
                // starts over
};

// The message sent a byte at a time, each byte its own segment.
QList<QByteArray> Dripped(const QByteArray& message)
{
    QList<QByteArray> lines;
    for (const char c : message)
        lines << CHostileFixture::Message(QByteArrayView(&c, 1)) << "@sleep 3";
    return lines;
}

QList<QByteArray> Repeated(const QList<QByteArray>& lines, int times)
{
    QList<QByteArray> all;
    for (int i = 0; i < times; ++i)
        all += lines;
    return all;
}

} // namespace

void TestHostileFraming::download_data()
{
    QTest::addColumn<QList<QByteArray>>("answer"); // what the device answers "FileReceive" with
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("expected");
    const QList<QByteArray> file = {"@ok", "3", "@ok", "@body 3"};
    const QList<QByteArray> folderFile = {"FileSend", "@ok", "Folders/a", "@ok",
                                          "3",        "@ok", "@body 3"};
    const QList<QByteArray> end = {"EndDirectory", "@ok"};

    QTest::newRow("reply in 1-byte segments")
        << Dripped("FileSend") + file << false << int(Expected::kArrives);
    QTest::newRow("folder words in 1-byte segments")
        << Dripped("DirectorySend") + QList<QByteArray>{"@ok"} + Dripped("FileSend") +
               QList<QByteArray>{"@ok", "Folders/a", "@ok", "3", "@ok", "@body 3"} +
               Dripped("EndDirectory") + QList<QByteArray>{"@ok"}
        << true << int(Expected::kArrives);
    // The device does not wait for "OK" between two messages that then travel together.
    QTest::newRow("a folder word and its path in one segment")
        << QList<QByteArray>{"DirectorySend", "@ok", "DirectoryNameFolders/b", "@ok"} + folderFile +
               end
        << true << int(Expected::kArrives);
    QTest::newRow("the last chunk and the next word in one segment")
        << QList<QByteArray>{"DirectorySend",
                             "@ok",
                             "FileSend",
                             "@ok",
                             "Folders/a",
                             "@ok",
                             "3",
                             "@ok",
                             CHostileFixture::Message(PatternBytes(3) + "EndDirectory"),
                             "@ok",
                             "@ok"}
        << true << int(Expected::kArrives);
    QTest::newRow("the reply and the size in one segment")
        << QList<QByteArray>{"FileSend3", "@ok"} << false << int(Expected::kNothing);
    // A megabyte where a message should be, and then nothing.
    QTest::newRow("1 MB reply with no end")
        << QList<QByteArray>{"@raw 1048576", "@stall"} << false << int(Expected::kStartsOver);
    QTest::newRow("1 MB size text with no end")
        << QList<QByteArray>{"FileSend", "@ok", "@raw 1048576", "@stall"} << false
        << int(Expected::kLost);
    QTest::newRow("1 MB word with no end")
        << QList<QByteArray>{"DirectorySend", "@ok", "@raw 1048576", "@stall"} << true
        << int(Expected::kLost);
    QTest::newRow("1 MB path with no end")
        << QList<QByteArray>{"DirectorySend", "@ok", "FileSend", "@ok", "@raw 1048576", "@stall"}
        << true << int(Expected::kLost);
}

void TestHostileFraming::download()
{
    QFETCH(QList<QByteArray>, answer);
    QFETCH(bool, folder);
    QFETCH(int, expected);
    CHostileFixture fixture;
    QVERIFY(fixture.Admit(answer));
    QVERIFY(fixture.Download(folder ? QStringLiteral("Folders/x") : QStringLiteral("Documents/a")));

    const QStringList arrived =
        folder ? QStringList{QStringLiteral("Folders d"), QStringLiteral("Folders/a f 3")}
               : QStringList{QStringLiteral("a f 3")};
    QCOMPARE(
        fixture.Snapshot(),
        fixture.BeforePlus(Expected(expected) == Expected::kArrives ? arrived : QStringList()));
    QCOMPARE(fixture.Notices().Lines(QStringLiteral("refused")), QStringList());
    QCOMPARE(fixture.Notices().Lines().last(), QStringLiteral("requestDone"));
    switch (Expected(expected)) {
    case Expected::kArrives:
    case Expected::kNothing:
        QCOMPARE(fixture.Notices().Lines(QStringLiteral("linkError")), QStringList());
        QVERIFY(fixture.BothOpen());
        QVERIFY(fixture.NextExchangeWorks(true));
        break;
    case Expected::kLost:
        QCOMPARE(fixture.Notices().Lines(QStringLiteral("linkError")),
                 QStringList{QStringLiteral("linkError 0")});
        QVERIFY(fixture.BothClosed());
        QVERIFY(fixture.NextExchangeWorks(false));
        break;
    case Expected::kStartsOver:
        QVERIFY(fixture.BothOpen());
        // The delete finds the rest of the megabyte waiting: not an answer to anything it asked.
        QVERIFY(fixture.Request(kRequestDelete, QStringLiteral("Documents/d.txt")));
        QCOMPARE(fixture.Notices().Lines(QStringLiteral("deleted")), QStringList());
        QVERIFY(fixture.BothClosed());
        QVERIFY(fixture.NextExchangeWorks(false));
        break;
    }
}

void TestHostileFraming::listing_data()
{
    // The listing the device gives at admission, step by step (a line holding "/" waits for
    // "OK"; "EndDeviceFiles" follows unless the script ends the connection).
    QTest::addColumn<QList<QByteArray>>("listing");
    QTest::addColumn<int>("documents"); // entries in the Documents list afterwards
    QTest::addColumn<bool>("complete"); // the listing ended normally
    QTest::newRow("plain") << QList<QByteArray>{"Documents/a", "Documents/b"} << 2 << true;
    // An entry has no length of its own: its pieces are taken for what they look like (the
    // piece "/" names no category), none is kept, and the listing ends in step.
    QTest::newRow("entry in 1-byte segments")
        << QList<QByteArray>{"Documents/a"} + Dripped("Documents/b") << 1 << true;
    // Without a "/" nothing is answered, and a long run of such pieces is a device dripping
    // junk: the listing is given up.
    QTest::newRow("endless pieces without a slash")
        << Repeated({"junk", "@sleep 2"}, 100) << 0 << false;
    QTest::newRow("1 MB entry with no end")
        << QList<QByteArray>{"Documents/a", "@raw 1048576", "@stall"} << 0 << false;
    QTest::newRow("unknown category and odd names")
        << QList<QByteArray>{"Bogus/a", "Documents/..", "Documents/",
                             CHostileFixture::Message(QByteArray("Documents/a\0b", 13))}
        << 3 << true;
}

void TestHostileFraming::listing()
{
    QFETCH(QList<QByteArray>, listing);
    QFETCH(int, documents);
    QFETCH(bool, complete);
    CHostileFixture fixture;
    const QStringList arguments = {QStringLiteral("--listing"),
                                   fixture.WriteScript(QStringLiteral("listing.txt"), listing)};
    if (complete) {
        QVERIFY(fixture.Admit({}, arguments));
        QCOMPARE(fixture.Session().Catalogue().CountInCategory(0), documents);
        QVERIFY(fixture.Notices().Header().startsWith(QStringLiteral("Connected to")));
        QVERIFY(fixture.BothOpen());
        QVERIFY(fixture.NextExchangeWorks(true));
        return;
    }
    // The device would give the same listing again: it stays away, and another one comes.
    QVERIFY(fixture.Start({}, arguments, false));
    QVERIFY(fixture.BothClosed());
    QCOMPARE(fixture.Session().Catalogue().CountInCategory(0), 0);
    QCOMPARE(fixture.Notices().Header(), QString());
    QVERIFY(fixture.Notices().Lines(QStringLiteral("linkError")).isEmpty());
    auto next =
        fixture.Link().StartDevice({QStringLiteral("--store"), fixture.Store()}, "127.0.0.3");
    QVERIFY(CLinkFixture::WaitForPassEnd(*next));
    QCOMPARE(fixture.Session().Catalogue().CountInCategory(0), 1);
}

void TestHostileFraming::nameLongerThanItsMessage()
{
    // The name's first 199 bytes are its message; the rest must not be read as the listing.
    CHostileFixture fixture;
    QVERIFY(fixture.Admit({}, {QStringLiteral("--name"), QString(300, u'n')}));
    QCOMPARE(fixture.Notices().Header(),
             QStringLiteral("Connected to \"") + QString(199, u'n') + u'"');
    QCOMPARE(fixture.Session().Catalogue().CountInCategory(0), 1);
    QVERIFY(fixture.BothOpen());
    QVERIFY(fixture.NextExchangeWorks(true));
}

QTEST_GUILESS_MAIN(TestHostileFraming)
#include "test_hostile_framing.moc"
