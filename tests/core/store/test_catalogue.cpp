/*
 * Exercises CFileCatalogue and the data-folder helpers: where the catalogue file lives, how a
 * saved queue reads back and what the file looks like, how broken or differently encoded files
 * load, what a failed save leaves behind, how a device listing is sorted into seven categories,
 * how mail files are found and deleted, and what a reader sees while another thread fills the
 * listing. Each test runs in a temporary home held by m_home, and init clears the catalogue file
 * and the email folder first, so no test sees what another saved. The small helpers wrap the
 * out-parameter calls so their results can be compared directly.
 */
#include "TempHome.h"
#include "TestFiles.h"
#include "store/DataFolder.h"
#include "store/FileCatalogue.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QStringEncoder>
#include <QTest>
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Succeeds only if every byte was written; a short write counts as failure, so a test that plants
// a file and then checks the load result cannot pass on a truncated file.
bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Starts from an empty list because LoadQueue appends to what the list already holds, as
// loadQueueMailFirst shows; the result is then only what the catalogue loaded.
QStringList Loaded(CFileCatalogue& catalogue)
{
    QStringList queue;
    catalogue.LoadQueue(queue);
    return queue;
}

// A fresh list for the same reason: GetCategoryEntries appends, as setGetRemove shows with its
// leading "earlier" entry.
QStringList Category(const CFileCatalogue& catalogue, int index)
{
    QStringList names;
    catalogue.GetCategoryEntries(names, index);
    return names;
}

// Unlike init, which only removes the email folder, this leaves it present and empty, because the
// mail tests write message files into it before the catalogue looks.
void ResetEmailFolder()
{
    QDir(GetEmailFolder()).removeRecursively();
    QDir().mkpath(GetEmailFolder());
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dataFolder();
    void roundTrip_data();
    void roundTrip();
    void savedForm();
    void loadAnyNames();
    void loadEncodings_data();
    void loadEncodings();
    void loadBroken_data();
    void loadBroken();
    void unstorablePathLeftOut();
    void failedSaveKeepsPreviousFile();
    void deviceList();
    void categoryOutOfRange_data();
    void categoryOutOfRange();
    void setGetRemove();
    void mailFileRule_data();
    void mailFileRule();
    void loadQueueMailFirst();
    void queuedMailSurvivesShutdown();
    void listingWhileReading();
    void init();

private:
    CTempHome m_home;
};

// Runs before every test function, so any test that loads sees only what it wrote itself, whatever
// order the tests run in.
void TestCatalogue::init()
{
    QFile::remove(GetDataFolder() + u"SKData.xml"_s);
    QDir(GetEmailFolder()).removeRecursively();
}

void TestCatalogue::dataFolder()
{
    const QString data = m_home.Documents() + u"/Brindlewood/Satchel/"_s;
    QCOMPARE(GetDataFolder(), data);
    QCOMPARE(GetEmailFolder(), data + u"Email"_s);
    QVERIFY(!QFileInfo::exists(data));

    CFileCatalogue catalogue;
    // Constructing the catalogue creates the data folder, which did not exist a moment before, but
    // leaves the email folder uncreated.
    QVERIFY(QFileInfo(data).isDir());
    QVERIFY(!QFileInfo::exists(GetEmailFolder()));
    QCOMPARE(catalogue.CatalogPath(), data + u"SKData.xml"_s);
    // The categories exist from the start, so the first listing is not lost.
    catalogue.FillFromDeviceList({u"Music/a.mp3"_s});
    // Category 2 takes the Music entries, as deviceList shows in full.
    QCOMPARE(catalogue.CountInCategory(2), 1);

    // The documents folder is asked for on every call, not remembered.
    const QString dirs = m_home.Path() + u"/.config/user-dirs.dirs"_s;
    QVERIFY(WriteFile(dirs, "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"));
    // The data folder follows the XDG documents setting at once, and returns to the default under
    // Documents once the file is removed.
    QCOMPARE(GetDataFolder(), m_home.Path() + u"/Papers/Brindlewood/Satchel/"_s);
    QVERIFY(QFile::remove(dirs));
    QCOMPARE(GetDataFolder(), data);
}

// Each row must come back unchanged: order and duplicates kept, characters that mean something in
// XML (including a literal "&amp;" and "]]>") restored as written, and leading, trailing, doubled
// spaces, tabs and line breaks kept rather than trimmed or normalised.
void TestCatalogue::roundTrip_data()
{
    QTest::addColumn<QStringList>("queue");
    QTest::newRow("empty") << QStringList();
    QTest::newRow("order and duplicates")
        << QStringList{u"/home/u/b.txt"_s, u"/home/u/a.txt"_s, u"/home/u/b.txt"_s};
    QTest::newRow("markup characters")
        << QStringList{u"/tmp/a&b.txt"_s, u"/tmp/<x>.pdf"_s, u"/tmp/\"q\" 'a'.doc"_s,
                       u"/tmp/]]>.txt"_s, u"/tmp/&amp;.txt"_s};
    QTest::newRow("non-ASCII") << QStringList{
        u"/tmp/\u00dcn\u00efc\u00f6d\u00e9/\u65e5\u672c.txt"_s, u"/tmp/\U0001F600.png"_s};
    QTest::newRow("spaces") << QStringList{u"/tmp/trailing "_s, u"/tmp/ lead/x"_s,
                                           u"/tmp/tab\there"_s, u"/tmp/two  spaces"_s};
    QTest::newRow("line breaks") << QStringList{u"/tmp/a\nb"_s, u"/tmp/c\r\nd"_s};
}

// A second catalogue does the loading, so the result can only come from the file on disk.
void TestCatalogue::roundTrip()
{
    QFETCH(QStringList, queue);
    CFileCatalogue catalogue;
    QVERIFY(catalogue.SaveQueue(queue));
    CFileCatalogue reopened;
    QCOMPARE(Loaded(reopened), queue);
}

// Pins the file layout: a root element named XML holding one FileName element per entry, in queue
// order, with the path as its text and no attributes; an empty queue still writes the root, with
// no children.
void TestCatalogue::savedForm()
{
    CFileCatalogue catalogue;
    QVERIFY(catalogue.SaveQueue({}));
    QDomDocument empty;
    QVERIFY(empty.setContent(TestFiles::Read(catalogue.CatalogPath())));
    QCOMPARE(empty.documentElement().tagName(), u"XML"_s);
    QVERIFY(!empty.documentElement().hasChildNodes());

    QVERIFY(catalogue.SaveQueue({u"/a"_s, u"/b"_s}));
    QDomDocument two;
    QVERIFY(two.setContent(TestFiles::Read(catalogue.CatalogPath())));
    const QDomElement root = two.documentElement();
    QCOMPARE(root.tagName(), u"XML"_s);
    QCOMPARE(root.childNodes().count(), 2);
    QCOMPARE(root.firstChildElement().tagName(), u"FileName"_s);
    QCOMPARE(root.firstChildElement().text(), u"/a"_s);
    QCOMPARE(root.lastChildElement().tagName(), u"FileName"_s);
    QCOMPARE(root.lastChildElement().text(), u"/b"_s);
    QVERIFY(!root.firstChildElement().hasAttributes());
}

// Loading ignores element names and attributes: of the root's five children, only Item and Other
// give entries, while the comment, the empty element and the element holding only spaces give
// none.
void TestCatalogue::loadAnyNames()
{
    CFileCatalogue catalogue;
    QVERIFY(WriteFile(catalogue.CatalogPath(), "<Queue>\n  <Item>/a</Item>\n  <!-- note -->\n"
                                               "  <Other kind=\"x\">/b</Other>\n  <Empty/>\n"
                                               "  <Blank>   </Blank>\n</Queue>\n"));
    QCOMPARE(Loaded(catalogue), (QStringList{u"/a"_s, u"/b"_s}));
}

// One document in five forms: plain UTF-8, UTF-8 and both UTF-16 byte orders with a byte order
// mark, and UTF-8 behind an XML declaration; each must load to the same non-ASCII path.
void TestCatalogue::loadEncodings_data()
{
    const QString xml = u"<XML><FileName>/tmp/\u00e9t\u00e9 \u65e5.txt</FileName></XML>"_s;
    const auto encode = [&xml](QStringConverter::Encoding encoding) {
        // WriteBom puts the byte order mark before the text, so the UTF-16 rows can only be read
        // by detecting the encoding from that mark.
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        return QByteArray(encoder(xml));
    };
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("UTF-8") << xml.toUtf8();
    QTest::newRow("UTF-8 with mark") << encode(QStringConverter::Utf8);
    QTest::newRow("UTF-16LE with mark") << encode(QStringConverter::Utf16LE);
    QTest::newRow("UTF-16BE with mark") << encode(QStringConverter::Utf16BE);
    QTest::newRow("declaration") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                                               xml.toUtf8());
}

void TestCatalogue::loadEncodings()
{
    QFETCH(QByteArray, content);
    CFileCatalogue catalogue;
    QVERIFY(WriteFile(catalogue.CatalogPath(), content));
    QCOMPARE(Loaded(catalogue), QStringList{u"/tmp/\u00e9t\u00e9 \u65e5.txt"_s});
}

// With exists false no file is written at all; the other rows plant an empty file, XML cut off
// before the root closes or inside a tag, and plain text. Each must load as an empty queue, not a
// partial one: the "not closed" row holds a complete FileName element and still yields nothing.
void TestCatalogue::loadBroken_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("not closed") << QByteArray("<XML><FileName>/a</FileName>") << true;
    QTest::newRow("cut in a tag") << QByteArray("<XML><FileName>/a</FileName><File") << true;
    QTest::newRow("text only") << QByteArray("/a\n/b\n") << true;
}

void TestCatalogue::loadBroken()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    CFileCatalogue catalogue;
    if (exists)
        QVERIFY(WriteFile(catalogue.CatalogPath(), content));
    QCOMPARE(Loaded(catalogue), QStringList());
}

void TestCatalogue::unstorablePathLeftOut()
{
    // File names may hold control characters that XML cannot carry; such an entry must not
    // cost the rest of the queue.
    CFileCatalogue catalogue;
    // An unpaired high surrogate cannot be written as XML text either; both odd entries are left
    // out, the save still reports success, and /a and /b keep their order.
    const QString bell = u"/bell"_s + QChar(7) + u".txt"_s;
    const QString loneSurrogate = u"/lone"_s + QChar(0xD800);
    QVERIFY(catalogue.SaveQueue({u"/a"_s, bell, loneSurrogate, u"/b"_s}));
    QCOMPARE(Loaded(catalogue), (QStringList{u"/a"_s, u"/b"_s}));
}

void TestCatalogue::failedSaveKeepsPreviousFile()
{
    CFileCatalogue catalogue;
    QVERIFY(catalogue.SaveQueue({u"/old/one"_s, u"/old/two"_s}));
    const QByteArray before = TestFiles::Read(catalogue.CatalogPath());

    // A full disk: writes beyond 4 KiB fail (the signal that would end the process is ignored
    // so that the write reports the error instead).
    QStringList large;
    // A thousand entries of about fifty characters, plus their tags, come to tens of kilobytes,
    // far past the 4096-byte limit set below, so the save must run into it.
    for (int i = 0; i < 1000; ++i)
        large.append(u"/new/%1/a rather long folder name to fill the disk"_s.arg(i));
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered, so putting back the old value afterwards needs no privilege.
    small.rlim_cur = 4096;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = catalogue.SaveQueue(large);
    // Limit and handler are put back before any check, since a failing QVERIFY returns from the
    // function and would leave the rest of the run capped at 4 KiB.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!saved);
    // The file is byte for byte what the earlier save wrote, and nothing else is left beside it in
    // the data folder, so a failed save leaves neither a partial catalogue nor a stray file.
    QCOMPARE(TestFiles::Read(catalogue.CatalogPath()), before);
    QCOMPARE(QDir(GetDataFolder()).entryList(QDir::Files), QStringList{u"SKData.xml"_s});
    QCOMPARE(Loaded(catalogue), (QStringList{u"/old/one"_s, u"/old/two"_s}));

    // A path that cannot be a file at all.
    CFileCatalogue inFolder(GetDataFolder() + u"folder.xml"_s);
    // A directory at the catalogue path makes the save fail; afterwards it must still be a
    // directory, and rmdir succeeds only because it is still empty.
    QVERIFY(QDir().mkpath(inFolder.CatalogPath()));
    QVERIFY(!inFolder.SaveQueue({u"/x"_s}));
    QVERIFY(QFileInfo(inFolder.CatalogPath()).isDir());
    QVERIFY(QDir().rmdir(inFolder.CatalogPath()));
}

void TestCatalogue::deviceList()
{
    CFileCatalogue catalogue;
    catalogue.FillFromDeviceList({u"Folders/Old"_s});
    catalogue.FillFromDeviceList({u"Documents/a.pdf"_s, u"Music/b.mp3"_s, u"Other/x"_s,
                                  u"/Images/c.png"_s, u"Video"_s, u"Folders/Trip/a.jpg"_s,
                                  u"documents/lower.pdf"_s, u"Documents//doubled.txt"_s, u"/"_s,
                                  u""_s, u"Email/m.mail"_s, u"Others/o.bin"_s});
    // Entries are sorted by their first path segment, case-sensitively: Documents, Video, Music,
    // Images, Email, Others and Folders go to categories 0 to 6. A leading slash and a doubled
    // slash are skipped over, a bare "Video" gives one empty name in category 1, and "Other",
    // lower-case "documents", "/" and the empty string land nowhere.
    QCOMPARE(Category(catalogue, 0), (QStringList{u"a.pdf"_s, u"doubled.txt"_s}));
    QCOMPARE(Category(catalogue, 1), QStringList{QString()});
    QCOMPARE(Category(catalogue, 2), QStringList{u"b.mp3"_s});
    QCOMPARE(Category(catalogue, 3), QStringList{u"c.png"_s});
    QCOMPARE(Category(catalogue, 4), QStringList{u"m.mail"_s});
    QCOMPARE(Category(catalogue, 5), QStringList{u"o.bin"_s});
    // The earlier listing is gone; only the top-level name of a nested path counts.
    QCOMPARE(Category(catalogue, 6), QStringList{u"Trip"_s});

    // Seven categories, indices 0 to 6, must all be empty after clearing.
    catalogue.ClearCategories();
    for (int i = 0; i < 7; ++i)
        QCOMPARE(catalogue.CountInCategory(i), 0);
}

// Indices just above, just below and far outside 0 to 6.
void TestCatalogue::categoryOutOfRange_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("7") << 7;
    QTest::newRow("-1") << -1;
    QTest::newRow("large") << 1000;
}

void TestCatalogue::categoryOutOfRange()
{
    QFETCH(int, index);
    CFileCatalogue catalogue;
    catalogue.FillFromDeviceList({u"Documents/a.pdf"_s});
    // For an index outside 0 to 6, CountInCategory and SetCategoryEntries both return 7,
    // RemoveEntry fails, GetCategoryEntries leaves the list as it was, and category 0 keeps its
    // entry, so a bad index changes nothing.
    QCOMPARE(catalogue.CountInCategory(index), 7);
    QCOMPARE(catalogue.SetCategoryEntries({u"x"_s}, index), 7);
    QVERIFY(!catalogue.RemoveEntry(index, u"a.pdf"_s));
    QStringList names{u"kept"_s};
    catalogue.GetCategoryEntries(names, index);
    QCOMPARE(names, QStringList{u"kept"_s});
    QCOMPARE(Category(catalogue, 0), QStringList{u"a.pdf"_s});
}

void TestCatalogue::setGetRemove()
{
    CFileCatalogue catalogue;
    // The returned value is 3 here, and all three entries are stored, the duplicate "a" included.
    QCOMPARE(catalogue.SetCategoryEntries({u"a"_s, u"b"_s, u"a"_s}, 3), 3);
    QStringList names{u"earlier"_s};
    catalogue.GetCategoryEntries(names, 3);
    QCOMPARE(names, (QStringList{u"earlier"_s, u"a"_s, u"b"_s, u"a"_s}));

    // The device confirmed one deletion: one entry goes, its namesake stays.
    QVERIFY(catalogue.RemoveEntry(3, u"a"_s));
    QCOMPARE(Category(catalogue, 3), (QStringList{u"b"_s, u"a"_s}));
    QVERIFY(!catalogue.RemoveEntry(3, u"B"_s));
    QCOMPARE(catalogue.CountInCategory(3), 2);
}

// A file counts as mail when its name ends in ".mail" in any case with at least one character
// before that dot; ".mail" alone, a further or longer extension, no dot and a trailing dot do not.
void TestCatalogue::mailFileRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isMail");
    QTest::newRow("lower") << u"x.mail"_s << true;
    QTest::newRow("upper") << u"note.MAIL"_s << true;
    QTest::newRow("hidden with a name") << u".draft.mail"_s << true;
    QTest::newRow("dot first only") << u".mail"_s << false;
    QTest::newRow("further extension") << u"archive.mail.txt"_s << false;
    QTest::newRow("longer extension") << u"a.mails"_s << false;
    QTest::newRow("no dot") << u"mail"_s << false;
    QTest::newRow("trailing dot") << u"a.mail."_s << false;
}

void TestCatalogue::mailFileRule()
{
    QFETCH(QString, name);
    QFETCH(bool, isMail);
    // A fresh folder for each row holds just the one file and a folder, so the listing is either
    // that file's full path or nothing.
    ResetEmailFolder();
    const QString path = GetEmailFolder() + u'/' + name;
    QVERIFY(WriteFile(path, "mailto:a@b"));
    // A folder is never a message, whatever its name.
    QVERIFY(QDir().mkpath(GetEmailFolder() + u"/folder.mail"_s));

    CFileCatalogue catalogue;
    QStringList names;
    catalogue.ListMailFiles(names);
    QCOMPARE(names, isMail ? QStringList{path} : QStringList());
}

void TestCatalogue::loadQueueMailFirst()
{
    ResetEmailFolder();
    const QString a = GetEmailFolder() + u"/a.mail"_s;
    const QString b = GetEmailFolder() + u"/b.mail"_s;
    QVERIFY(WriteFile(b, "mailto:b"));
    QVERIFY(WriteFile(a, "mailto:a"));
    const QString cwd = QDir::currentPath();

    CFileCatalogue catalogue;
    QVERIFY(catalogue.SaveQueue({u"/x"_s, a, u"/y"_s}));
    // LoadQueue puts every mail file in the email folder first, a before b although b was written
    // first, then the saved entries in order without the mail file the saved queue already held,
    // so each message appears once.
    QCOMPARE(Loaded(catalogue), (QStringList{a, b, u"/x"_s, u"/y"_s}));
    // Appends to what the list holds already.
    QStringList queue{u"/before"_s};
    catalogue.LoadQueue(queue);
    QCOMPARE(queue.first(), u"/before"_s);
    // Four loaded entries after "/before" make five.
    QCOMPARE(queue.size(), 5);

    catalogue.DeleteMailFiles();
    QVERIFY(!QFile::exists(a));
    QVERIFY(!QFile::exists(b));
    // Deleting the mail files must leave the working directory where it was.
    QCOMPARE(QDir::currentPath(), cwd);
}

void TestCatalogue::queuedMailSurvivesShutdown()
{
    ResetEmailFolder();
    const QString sent = GetEmailFolder() + u"/sent.mail"_s;
    const QString waiting = GetEmailFolder() + u"/waiting.mail"_s;
    const QString other = GetEmailFolder() + u"/notes.txt"_s;
    QVERIFY(WriteFile(sent, "mailto:s"));
    QVERIFY(WriteFile(waiting, "mailto:w"));
    QVERIFY(WriteFile(other, "x"));

    // Shutdown with one message still waiting for the device.
    const QStringList queue{u"/home/u/report.pdf"_s, GetEmailFolder() + u"//waiting.mail"_s};
    {
        CFileCatalogue catalogue;
        QVERIFY(catalogue.SaveQueue(queue));
        // Given the queue, DeleteMailFiles removes only .mail files it does not name; the queued
        // path has a doubled slash and still protects waiting.mail, and notes.txt, not being mail,
        // is kept.
        catalogue.DeleteMailFiles(queue);
    }
    QVERIFY(!QFile::exists(sent));
    QVERIFY(QFile::exists(waiting));
    QVERIFY(QFile::exists(other));

    // The next start queues it again, once.
    CFileCatalogue restarted;
    QCOMPARE(Loaded(restarted), (QStringList{waiting, u"/home/u/report.pdf"_s}));
}

// Category 0 may only ever show 0, 1 or 200 entries: 1 from the small listing, 200 from the large
// and 0 before the first fill; any other count means a listing was read while part filled.
void TestCatalogue::listingWhileReading()
{
    // The listing arrives on a link thread while the device pane reads the categories.
    CFileCatalogue catalogue;
    const QStringList small{u"Documents/a"_s, u"Music/b"_s};
    QStringList large;
    for (int i = 0; i < 200; ++i)
        large.append(u"Documents/f%1"_s.arg(i));
    std::atomic<bool> stop{false};
    std::thread listing([&] {
        for (int i = 0; i < 2000 && !stop; ++i)
            catalogue.FillFromDeviceList(i % 2 ? small : large);
    });
    for (int i = 0; i < 2000; ++i) {
        const int count = int(Category(catalogue, 0).size());
        if (count != 0 && count != 1 && count != 200) {
            // The writer thread is stopped and joined before QFAIL returns, since destroying a
            // std::thread that is still joinable calls std::terminate.
            stop = true;
            listing.join();
            QFAIL(qPrintable(u"a listing was seen half-filled: %1 entries"_s.arg(count)));
        }
        // Reads another category too, so reads of a second kind also run against the writes.
        catalogue.CountInCategory(2);
    }
    listing.join();
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
