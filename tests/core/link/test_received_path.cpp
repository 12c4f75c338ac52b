/*
 * Checks CheckReceivedPath, which takes a relative path sent by a device and either returns its
 * components or refuses it. check_data lists each path with the components expected, using an
 * empty list to mean refusal, and check compares the returned optional with each row. The accepted
 * rows show slash as the only separator. The refused rows cover climbing out, absolute and drive
 * forms, backslashes, empty components, control characters, and limits on component length and
 * depth.
 */
#include "protocol/ReceivedPath.h"

#include <QTest>

class TestReceivedPath : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void check_data();
    void check();
};

void TestReceivedPath::check_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("components"); // empty: refused

    // ok and refused each add one row; refused always pairs its path with an empty list, which
    // check reads as an expected refusal.
    const auto ok = [](const char* tag, const char* path, QStringList parts) {
        QTest::newRow(tag) << QString::fromUtf8(path) << parts;
    };
    const auto refused = [](const char* tag, const QString& path) {
        QTest::newRow(tag) << path << QStringList();
    };
    ok("file", "a.txt", {QStringLiteral("a.txt")});
    ok("folder path", "Folders/Trip/a.jpg",
       {QStringLiteral("Folders"), QStringLiteral("Trip"), QStringLiteral("a.jpg")});
    // Only a component that is exactly "." or ".." is refused; dots inside or at the start of a
    // longer name are kept.
    ok("dots inside a name", "a..b/..c", {QStringLiteral("a..b"), QStringLiteral("..c")});
    // A colon further into the name is kept, unlike the drive forms refused below.
    ok("colon later in a name", "10:30 notes", {QStringLiteral("10:30 notes")});
    refused("empty", QString());
    refused("parent", QStringLiteral(".."));
    refused("current", QStringLiteral("."));
    refused("climbs out", QStringLiteral("../x"));
    refused("climbs out later", QStringLiteral("a/../../x"));
    refused("ends in parent", QStringLiteral("a/.."));
    refused("absolute", QStringLiteral("/etc/x"));
    refused("drive and backslash", QStringLiteral("C:\\x"));
    refused("drive relative", QStringLiteral("C:x"));
    refused("unc", QStringLiteral("\\\\srv\\s\\x"));
    refused("backslash parents", QStringLiteral("..\\..\\x"));
    // A backslash is refused anywhere in the path, not only where it would start one.
    refused("backslash inside", QStringLiteral("a\\..\\x"));
    refused("empty component", QStringLiteral("a//b"));
    // A trailing slash leaves an empty last component, which is refused just like "a//b".
    refused("trailing slash", QStringLiteral("a/"));
    refused("nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    refused("control", QStringLiteral("a\nb"));
    refused("delete", QStringLiteral("a") + QChar(0x7f));
    // Found by fuzzing: the C1 controls passed, among them what the undefined code-page
    // bytes become (0x81 reads as U+0081) and the next-line character U+0085.
    refused("c1 control from the code page", QStringLiteral("Folders/a") + QChar(0x81));
    // U+0085 is a C1 control as well, refused like the ASCII controls above.
    refused("next line", QStringLiteral("a") + QChar(0x85) + QStringLiteral("b"));
    // Printable characters outside ASCII, here é and €, pass unchanged.
    ok("code-page letters", "Music/Caf\u00e9 \u20ac.mp3",
       {QStringLiteral("Music"), QString::fromUtf8("Caf\u00e9 \u20ac.mp3")});
    // 255 characters is the longest component accepted; 300 is refused.
    refused("long component", QString(300, u'x'));
    QTest::newRow("longest component") << QString(255, u'x') << QStringList{QString(255, u'x')};
    // Found by fuzzing: the length was measured as UTF-8 text, where an unpaired surrogate
    // is one byte, but the file name holds three for it.
    refused("long once encoded", QString(100, QChar(0xdada)));
    // 200 one-letter components joined by slashes: every part is short, so only a depth limit can
    // refuse this path.
    refused("too deep", QStringList(200, QStringLiteral("d")).join(u'/'));
}

void TestReceivedPath::check()
{
    QFETCH(QString, path);
    QFETCH(QStringList, components);
    const auto result = CheckReceivedPath(path);
    // An empty expected list means refusal, so no accepted row can expect an empty list.
    if (components.isEmpty()) {
        QVERIFY(!result.has_value());
    } else {
        QVERIFY(result.has_value());
        QCOMPARE(*result, components);
    }
}

QTEST_GUILESS_MAIN(TestReceivedPath)
#include "test_received_path.moc"
