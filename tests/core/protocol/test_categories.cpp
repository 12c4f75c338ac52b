#include "store/FileCategory.h"

#include <QTest>

class TestCategories : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void prefix_data();
    void prefix();
    void folderOutOfRange();
};

void TestCategories::prefix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("prefix");
    const auto row = [](const char* tag, const char* name, const char* ext, const char* prefix) {
        QTest::newRow(tag) << QString::fromUtf8(name) << QString::fromUtf8(ext)
                           << QString::fromUtf8(prefix);
    };
    row("document", "report.docx", "docx", "Documents/");
    row("header file", "a.h", "h", "Documents/");
    row("case ignored", "PHOTO.JPG", "JPG", "Images/");
    row("video", "clip.m2v", "m2v", "Video/");
    row("music", "song.M4P", "M4P", "Music/");
    row("mail", "x.mail", "mail", "Email/");
    row("mail upper", "note.MAIL", "MAIL", "Email/");
    row("unlisted", "macro.docm", "docm", "Others/");
    row("last dot wins", "archive.mail.txt", "txt", "Documents/");
    row("no dot", "Makefile", "", "Folders/");
    row("leading dot only", ".profile", "", "Folders/");
    row("trailing dot", "name.", "", "Folders/");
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
    QCOMPARE(CategoryFolder(7), QString());
    QCOMPARE(CategoryFolder(-1), QString());
}

QTEST_GUILESS_MAIN(TestCategories)
#include "test_categories.moc"
