/*
 * Checks how file names map to category folders and how device listing entries split into a
 * category and a name. prefix runs FileExtension and CategoryPrefix over names, and
 * folderOutOfRange probes CategoryFolder at and beyond both ends of its index range. listingEntry
 * compares ListingEntry::Parse on the raw bytes with what CFileCatalogue keeps after
 * FillFromDeviceList reads the same entry as text, so the two parsers must agree.
 */
#include "protocol/Codec.h"
#include "protocol/ListingEntry.h"
#include "store/FileCatalogue.h"
#include "store/FileCategory.h"

#include <QTemporaryDir>
#include <QTest>

class TestCategories : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void prefix_data();
    void prefix();
    void folderOutOfRange();
    void listingEntry_data();
    void listingEntry();
};

void TestCategories::prefix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("prefix");
    // Builds a row from UTF-8 literals so that every column is a QString.
    const auto row = [](const char* tag, const char* name, const char* ext, const char* prefix) {
        QTest::newRow(tag) << QString::fromUtf8(name) << QString::fromUtf8(ext)
                           << QString::fromUtf8(prefix);
    };
    row("document", "report.docx", "docx", "Documents/");
    row("header file", "a.h", "h", "Documents/");
    // Extensions are matched without regard to case, though FileExtension returns them as written.
    row("case ignored", "PHOTO.JPG", "JPG", "Images/");
    row("video", "clip.m2v", "m2v", "Video/");
    row("music", "song.M4P", "M4P", "Music/");
    row("mail", "x.mail", "mail", "Email/");
    row("mail upper", "note.MAIL", "MAIL", "Email/");
    // An extension with no category of its own falls to Others/, while a name with no extension at
    // all goes to Folders/.
    row("unlisted", "macro.docm", "docm", "Others/");
    // Only the text after the last dot counts, so the "mail" earlier in the name does not make
    // this an Email file.
    row("last dot wins", "archive.mail.txt", "txt", "Documents/");
    row("no dot", "Makefile", "", "Folders/");
    // A dot at the start or at the end yields no extension, and such names are filed like names
    // without any dot.
    row("leading dot only", ".profile", "", "Folders/");
    row("trailing dot", "name.", "", "Folders/");
    // The dot lies before the last slash, so it belongs to a folder name, and readme has no
    // extension.
    row("dot in folder part", "dir.d/readme", "", "Folders/");
    row("empty", "", "", "Folders/");
}

void TestCategories::prefix()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, prefix);
    QCOMPARE(FileExtension(name), extension);
    QCOMPARE(CategoryPrefix(name), prefix);
}

void TestCategories::folderOutOfRange()
{
    QCOMPARE(CategoryFolder(0), QStringLiteral("Documents/"));
    QCOMPARE(CategoryFolder(6), QStringLiteral("Folders/"));
    // Indices past the last category or below zero give an empty string rather than a folder.
    QCOMPARE(CategoryFolder(7), QString());
    QCOMPARE(CategoryFolder(-1), QString());
}

void TestCategories::listingEntry_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<int>("category");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("document") << QByteArray("Documents/a.pdf") << 0 << QByteArray("a.pdf");
    QTest::newRow("music") << QByteArray("Music/b.mp3") << 2 << QByteArray("b.mp3");
    // Category words must match exactly; an unknown word or a lower-case one gives -1 and no name.
    QTest::newRow("unknown word") << QByteArray("Other/x") << -1 << QByteArray();
    QTest::newRow("other case") << QByteArray("documents/x") << -1 << QByteArray();
    // Leading and doubled slashes are skipped, so empty pieces never become the category or the
    // name.
    QTest::newRow("leading slash") << QByteArray("/Images/c.png") << 3 << QByteArray("c.png");
    // A category word on its own is recognised but gives an empty name.
    QTest::newRow("no name") << QByteArray("Video") << 1 << QByteArray();
    QTest::newRow("doubled slash") << QByteArray("Email//m.mail") << 4 << QByteArray("m.mail");
    // For a Folders entry the name is the first component after the word, here the folder Trip,
    // not the file inside it.
    QTest::newRow("inside a folder") << QByteArray("Folders/Trip/a.jpg") << 6 << QByteArray("Trip");
    QTest::newRow("only slashes") << QByteArray("//") << -1 << QByteArray();
    // Name bytes above 0x7F come back unchanged.
    QTest::newRow("8-bit name") << QByteArray("Others/\x92\xff") << 5 << QByteArray("\x92\xff");
}

void TestCategories::listingEntry()
{
    QFETCH(QByteArray, entry);
    QFETCH(int, category);
    QFETCH(QByteArray, name);
    const ListingEntry::CParsed parsed = ListingEntry::Parse(entry);
    QCOMPARE(parsed.category, category);
    QCOMPARE(parsed.name.toByteArray(), name);

    // The same split as the catalogue makes of the entry as text.
    QTemporaryDir folder;
    CFileCatalogue catalogue(folder.filePath(QStringLiteral("SKData.xml")));
    // The entry reaches the catalogue as text through FromWireName, which deviceNamesRoundTrip
    // shows keeps every byte as one character.
    catalogue.FillFromDeviceList({Codec::FromWireName(entry)});
    // Every category index is checked: the name must appear under its own index and nowhere else,
    // and an entry with category -1 must appear under none.
    for (int index = 0; index < FileCategory::kCount; ++index) {
        QStringList names;
        catalogue.GetCategoryEntries(names, index);
        QCOMPARE(names, index == category ? QStringList{Codec::FromWireName(name)} : QStringList());
    }
}

QTEST_GUILESS_MAIN(TestCategories)
#include "test_categories.moc"
