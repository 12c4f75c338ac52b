/*
 * Feeds CListingReader and CDownloadReader one device message at a time and records how each
 * reader answers it. For listings, ListingLetters turns each answer into a letter, and listing
 * compares the entries the reader kept, walked category by category through Categories(), with the
 * expected list. For downloads, download turns each Step into a line, checks that ExpectsCommand
 * agrees with whether a command or a path is awaited, and compares the lines. An empty message
 * acts as a closed connection, and both readers fail on the 65th unrecognised message in a row.
 */
#include "protocol/DownloadReader.h"
#include "protocol/ListingReader.h"
#include "store/FileCategory.h"

#include <QTest>

// The listing and download readers, fed the device's messages directly: what the desktop does
// with each, and where a device that floods or drips is given up.
class TestReaders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listing_data();
    void listing();
    void download_data();
    void download();
};

using ListingNext = CListingReader::Next;
using DownloadNext = CDownloadReader::Next;

namespace {

// "A" answered, "r" read on, "D" done, "F" failed: one letter per message.
QByteArray ListingLetters(CListingReader& reader, const QList<QByteArray>& messages)
{
    // Every message adds exactly one letter, so letters and messages line up position by position.
    QByteArray letters;
    for (const QByteArray& message : messages) {
        switch (reader.Take(message)) {
        case ListingNext::kAnswer:
            letters += 'A';
            break;
        case ListingNext::kReadOn:
            letters += 'r';
            break;
        case ListingNext::kDone:
            letters += 'D';
            break;
        case ListingNext::kFail:
            letters += 'F';
            break;
        }
    }
    return letters;
}

} // namespace

void TestReaders::listing_data()
{
    QTest::addColumn<QList<QByteArray>>("messages");
    QTest::addColumn<QByteArray>("letters");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("empty listing")
        << QList<QByteArray>{"EndDeviceFiles"} << QByteArray("D") << QStringList();
    // Entries are kept grouped by category in category order, and within a category in the order
    // received; that is why both Documents entries come before Video, and c before b.
    QTest::newRow("entries by category, in order")
        << QList<QByteArray>{"Video/a.mp4", "Documents/c.txt", "Documents/b.txt", "EndDeviceFiles"}
        << QByteArray("AAAD")
        << QStringList{QStringLiteral("Documents/c.txt"), QStringLiteral("Documents/b.txt"),
                       QStringLiteral("Video/a.mp4")};
    // An entry with an unknown category word is still answered but not stored. Leading and doubled
    // slashes are skipped, and only the first component after the word is kept, so
    // "/Music//d.mp3/e" yields d.mp3.
    QTest::newRow("no category word: answered, kept nowhere")
        << QList<QByteArray>{"Other/x", "/Music//d.mp3/e", "EndDeviceFiles"} << QByteArray("AAD")
        << QStringList{QStringLiteral("Music/d.mp3")};
    // A message that is neither an entry nor the end word is not answered; the reader simply reads
    // on.
    QTest::newRow("not an entry is not answered")
        << QList<QByteArray>{"junk", "Music/c.mp3", "EndDeviceFiles"} << QByteArray("rAD")
        << QStringList{QStringLiteral("Music/c.mp3")};
    // The name is kept byte for byte as Latin-1 characters, so byte 0x92 becomes U+0092 rather
    // than a code-page character.
    QTest::newRow("byte for byte")
        << QList<QByteArray>{"Documents/Bob\x92s.txt", "EndDeviceFiles"} << QByteArray("AD")
        << QStringList{QString::fromLatin1("Documents/Bob\x92s.txt")};
    // The end word is matched case-sensitively; the lower-case form counts as a stray and is read
    // past.
    QTest::newRow("the end word in another case is no end")
        << QList<QByteArray>{"enddevicefiles", "EndDeviceFiles"} << QByteArray("rD")
        << QStringList();
    // The empty message ends the listing as a failure, but the entry already taken stays kept.
    QTest::newRow("closed") << QList<QByteArray>{"Video/a.mp4", ""} << QByteArray("AF")
                            << QStringList{QStringLiteral("Video/a.mp4")};
    // 64 strays, the most in a row that the reader will pass over.
    QList<QByteArray> drip(64, "x");
    QTest::newRow("64 strays are passed over")
        << drip + QList<QByteArray>{"EndDeviceFiles"} << QByteArray(64, 'r') + "D" << QStringList();
    // One more stray with no entry in between makes 65 in a row, and the reader fails instead of
    // reading on.
    QTest::newRow("the 65th stray in a row fails")
        << drip + QList<QByteArray>{"x"} << QByteArray(64, 'r') + "F" << QStringList();
    // The count starts over after any real entry, so two runs of 64 with an entry between them
    // still finish.
    QTest::newRow("an entry resets the run of strays")
        << drip + QList<QByteArray>{"Images/p.png"} + drip + QList<QByteArray>{"EndDeviceFiles"}
        << QByteArray(64, 'r') + "A" + QByteArray(64, 'r') + "D"
        << QStringList{QStringLiteral("Images/p.png")};
}

void TestReaders::listing()
{
    QFETCH(QList<QByteArray>, messages);
    QFETCH(QByteArray, letters);
    QFETCH(QStringList, entries);
    CListingReader reader;
    QCOMPARE(ListingLetters(reader, messages), letters);
    // The categories flattened in their order, each name behind its category word.
    QStringList kept;
    // CategoryWord maps each index back to the word that prefixed the entry, so the rebuilt
    // strings can be compared with the messages sent.
    for (int category = 0; category < reader.Categories().size(); ++category) {
        for (const QString& name : reader.Categories().at(category))
            kept.append(FileCategory::CategoryWord(category) + u'/' + name);
    }
    QCOMPARE(kept, entries);
}

void TestReaders::download_data()
{
    QTest::addColumn<QList<QByteArray>>("messages");
    // One line per message: what comes next, and the path for folders and files.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("empty folder") << QList<QByteArray>{"DirectoryName", "Folders/T", "EndDirectory"}
                                  << QStringList{QStringLiteral("path"),
                                                 QStringLiteral("folder Folders/T"),
                                                 QStringLiteral("done")};
    QTest::newRow("file after folder")
        << QList<QByteArray>{"DirectoryName", "Folders/T", "FileSend", "Folders/T/a.txt",
                             "EndDirectory"}
        << QStringList{QStringLiteral("path"), QStringLiteral("folder Folders/T"),
                       QStringLiteral("path"), QStringLiteral("file Folders/T/a.txt"),
                       QStringLiteral("done")};
    // After FileSend the next message is always taken as a path, even when it equals a command
    // word.
    QTest::newRow("a command word as a path is a path")
        << QList<QByteArray>{"FileSend", "EndDirectory", "EndDirectory"}
        << QStringList{QStringLiteral("path"), QStringLiteral("file EndDirectory"),
                       QStringLiteral("done")};
    // An unknown command is passed over, and the reader waits for another command.
    QTest::newRow("unknown word skipped")
        << QList<QByteArray>{"Whatever", "EndDirectory"}
        << QStringList{QStringLiteral("command"), QStringLiteral("done")};
    // Path bytes are read as one character each, so 0xE9 becomes é.
    QTest::newRow("code page path")
        << QList<QByteArray>{"FileSend", "Folders/caf\xe9.txt"}
        << QStringList{QStringLiteral("path"), QString::fromUtf8("file Folders/caf\u00e9.txt")};
    // An empty message where a path was due fails the download.
    QTest::newRow("closed while a path was due")
        << QList<QByteArray>{"DirectoryName", ""}
        << QStringList{QStringLiteral("path"), QStringLiteral("fail")};
    // 64 unknown words in a row are skipped, and the 65th fails, the same limit as for listings.
    QStringList skipped(64, QStringLiteral("command"));
    QTest::newRow("the 65th unknown word in a row fails")
        << QList<QByteArray>(65, "Whatever") << skipped + QStringList{QStringLiteral("fail")};
}

void TestReaders::download()
{
    QFETCH(QList<QByteArray>, messages);
    QFETCH(QStringList, steps);
    CDownloadReader reader;
    QStringList seen;
    for (const QByteArray& message : messages) {
        const CDownloadReader::Step step = reader.Take(message);
        switch (step.next) {
        case DownloadNext::kReadCommand:
            seen << QStringLiteral("command");
            // The two read steps are checked against ExpectsCommand, so the reader's own state
            // agrees with the step it returned.
            QVERIFY(reader.ExpectsCommand());
            break;
        case DownloadNext::kReadPath:
            seen << QStringLiteral("path");
            QVERIFY(!reader.ExpectsCommand());
            break;
        case DownloadNext::kMakeFolder:
            seen << QStringLiteral("folder ") + step.path;
            break;
        case DownloadNext::kReceiveFile:
            seen << QStringLiteral("file ") + step.path;
            break;
        case DownloadNext::kDone:
            seen << QStringLiteral("done");
            break;
        case DownloadNext::kFail:
            seen << QStringLiteral("fail");
            break;
        }
    }
    QCOMPARE(seen, steps);
}

QTEST_GUILESS_MAIN(TestReaders)
#include "test_readers.moc"
